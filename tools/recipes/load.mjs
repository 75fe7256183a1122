// Loads the recipes module and the house recipes in plain Node. The module is
// written in TypeScript for the site; here it is bundled in memory with the
// site's own bundler (no loader, nothing written to disk) and imported.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const ENTRY = join(ROOT, 'site/recipes/recipes.ts');
const HOUSE = join(ROOT, 'site/recipes/house.js');

/** The recipes module (what pages publish as PimRecipes). */
export async function loadRecipes() {
  const { build } = await import('vite');
  const out = await build({
    configFile: false,
    root: ROOT,
    logLevel: 'silent',
    build: { write: false, minify: false, emptyOutDir: false, lib: { entry: ENTRY, formats: ['es'], fileName: 'recipes' } },
  });
  const chunk = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk');
  const mod = await import('data:text/javascript;base64,' + Buffer.from(chunk.code).toString('base64'));
  return mod.PimRecipes;
}

/** The house recipes and their version, read from the data script without touching this process's globals. */
export function loadHouse() {
  const sandbox = {};
  vm.runInNewContext(readFileSync(HOUSE, 'utf8'), { globalThis: sandbox, window: sandbox });
  return { recipes: JSON.parse(JSON.stringify(sandbox.PIM_RECIPES)), version: sandbox.PIM_RECIPES_VERSION };
}
