// The Interaction page: the motion engine, the house stroke fonts and the
// word interactions, one word per kind.
import '../../shared/motion/index';
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import './index';

document.documentElement.dataset.page = 'interaction';

function start(): void {
  const I = window.PimInteract;
  if (!I) return;
  for (const el of document.querySelectorAll<HTMLElement>('[data-interact]')) {
    I.attach(el, el.dataset.interact ?? '', { input: el.dataset.input ?? null });
  }
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
