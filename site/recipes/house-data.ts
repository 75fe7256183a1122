// The house recipes as the data script publishes them, read in a sandbox so
// that tests and tools see the script's own output without a page.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import type { Recipe } from './types';

export function houseRecipes(): { recipes: Recipe[]; version: number } {
  const box: Record<string, unknown> = {};
  vm.runInNewContext(readFileSync(new URL('./house.js', import.meta.url), 'utf8'), { globalThis: box, window: box });
  return { recipes: box.PIM_RECIPES as Recipe[], version: box.PIM_RECIPES_VERSION as number };
}
