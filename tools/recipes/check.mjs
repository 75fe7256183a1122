#!/usr/bin/env node
// Checks motion recipes with the market's own rules, against the house book.
//
//   node tools/recipes/check.mjs                 the house recipes, each against the others
//   node tools/recipes/check.mjs a.json b.json   recipe files (one recipe, or a list of them)
//
// Prints each recipe's problems and the recipes nearest to it with their
// verdicts, and exits 1 when any recipe fails (2 when it was asked wrongly).

import { readFileSync, statSync } from 'node:fs';
import { basename } from 'node:path';
import { loadHouse, loadRecipes } from './load.mjs';

/** Far above any recipe (which must be under 1500 characters as JSON), low enough to read at once. */
const MAX_FILE = 256 * 1024;
const USAGE = 'Usage: node tools/recipes/check.mjs [recipe.json ...]';

/** The recipes of one file, or the reason it has none. */
function readRecipes(path) {
  let size;
  try {
    size = statSync(path).size;
  } catch (e) {
    return { error: `can't be read (${e.code ?? e.message}).` };
  }
  if (size > MAX_FILE) return { error: `is ${size} bytes, too large to hold recipes (at most ${MAX_FILE}).` };
  let data;
  try {
    data = JSON.parse(readFileSync(path, 'utf8'));
  } catch (e) {
    return { error: `isn't valid JSON (${e.message}).` };
  }
  return { recipes: Array.isArray(data) ? data : [data] };
}

const label = (recipe, fallback) =>
  recipe && typeof recipe === 'object' && typeof recipe.id === 'string' && recipe.id ? recipe.id.slice(0, 32) : fallback;

function report(R, recipe, book, where) {
  const result = R.check(recipe, book);
  console.log(`${result.ok ? 'ok  ' : 'FAIL'} ${where}`);
  for (const p of result.problems) console.log(`     [${p.code}] ${p.msg}`);
  if (result.nearest.length) {
    console.log(`     nearest: ${result.nearest.map((n) => `${n.id} ${n.distance.toFixed(3)} ${n.verdict}`).join(', ')}`);
  }
  return result.ok;
}

async function main(args) {
  if (args.includes('--help') || args.includes('-h')) {
    console.log(USAGE);
    return 0;
  }
  const unknown = args.find((a) => a.startsWith('-'));
  if (unknown) {
    console.error(`Unknown option ${unknown}.\n${USAGE}`);
    return 2;
  }

  const R = await loadRecipes();
  const house = loadHouse();
  const book = house.recipes.filter((r) => R.validate(r).length === 0);
  let failed = 0;

  if (!args.length) {
    console.log(`House recipes, version ${house.version}: ${house.recipes.length}`);
    for (const recipe of house.recipes) if (!report(R, recipe, book, recipe.id)) failed++;
  } else {
    for (const path of args) {
      const read = readRecipes(path);
      if (read.error) {
        console.log(`FAIL ${path}\n     ${basename(path)} ${read.error}`);
        failed++;
        continue;
      }
      read.recipes.forEach((recipe, i) => {
        const where = `${path}${read.recipes.length > 1 ? ` #${i + 1}` : ''} (${label(recipe, 'no id')})`;
        if (!report(R, recipe, book, where)) failed++;
      });
    }
  }
  console.log(failed ? `${failed} failed.` : 'Every recipe passes.');
  return failed ? 1 : 0;
}

main(process.argv.slice(2)).then(
  (code) => process.exit(code),
  (e) => {
    console.error(e?.stack ?? String(e));
    process.exit(2);
  },
);
