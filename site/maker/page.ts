// The motion maker's page: the motion engine and the recipes module, then the
// public library (/kernwell.js, loaded after this script so that it shares
// this page's engine). Without any of them the page does nothing.
import '../../shared/motion/index';
import '../recipes/index';
import { SITE } from '../../shared/motion-files/names';
import { startMaker } from './maker';

document.documentElement.dataset.page = 'make';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function start(): void {
  const { kernwell: K, PimRecipes: R, PimMotion: M } = window;
  const root = document.getElementById('mk');
  if (!K || !R || !M || !root || typeof K.mount !== 'function' || typeof K.ready !== 'function' || typeof K.recipes !== 'function' || !K.rules) return;
  const maker = startMaker({ K, R, M, store: storage(), site: SITE, root });
  (window as Window & { PimMaker?: typeof maker }).PimMaker = maker;
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
