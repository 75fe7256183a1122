// The public motion library as one script: the house stroke fonts, the motion
// engine (the page's own when it has one, so that one counter names every SVG
// on the page), the recipes with the house book, the word interactions, and
// `kernwell`, which arms the page's words when the document is ready.
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../recipes/house.js';
import { installMotion } from '../../shared/motion/engine';
import { PimRecipes } from '../recipes/recipes';
import { PimInteract } from '../interact/interact';
import { createLibrary } from './library';

(function start(win: Window) {
  if (win.kernwell) return;
  const M = installMotion(win);
  if (!win.PimRecipes) win.PimRecipes = PimRecipes;
  if (!win.PimInteract) win.PimInteract = PimInteract;
  const version = typeof win.PIM_RECIPES_VERSION === 'number' ? win.PIM_RECIPES_VERSION : 1;
  const kernwell = createLibrary({ win, M, R: win.PimRecipes ?? null, I: win.PimInteract ?? null, house: win.PIM_RECIPES ?? [], version });
  win.kernwell = kernwell;
  const go = () => kernwell.scan(document);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', go, { once: true });
  else go();
})(window);
