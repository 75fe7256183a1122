// The public motion library as one script: Pim Display's strokes, the motion
// engine (the page's own when it has one, so that one counter names every SVG
// on the page), the recipes with the house book, and `kernwell`, which arms
// the page's words when the document is ready. The other house fonts' strokes
// and the word interactions come as parts, fetched on first use (parts.ts).
import '../../shared/house/glyphs.js';
import '../recipes/house.js';
import { installMotion } from '../../shared/motion/engine';
import { PimRecipes } from '../recipes/recipes';
import { createLibrary } from './library';
import { loadPart, partsFrom } from './parts';
import { housePart } from './fonts';

(function start(win: Window) {
  if (win.kernwell) return;
  partsFrom(document.currentScript);
  const M = installMotion(win);
  if (!win.PimRecipes) win.PimRecipes = PimRecipes;
  housePart((key) => loadPart(key, () => !!M.houseSource(key)));
  const interact = () => loadPart('interact', () => !!win.PimInteract).then(() => win.PimInteract ?? null);
  const version = typeof win.PIM_RECIPES_VERSION === 'number' ? win.PIM_RECIPES_VERSION : 1;
  const kernwell = createLibrary({ win, M, R: win.PimRecipes ?? null, I: interact, house: win.PIM_RECIPES ?? [], version });
  win.kernwell = kernwell;
  const go = () => kernwell.scan(document);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', go, { once: true });
  else go();
})(window);
