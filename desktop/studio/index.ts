// The studio's desktop layer, served as one classic script (/app/studio.js)
// with its styles (/app/studio.css): the page bridge adds both to the studio
// page in the application. It starts once the engine has published `KERNWELL`,
// and does nothing with an engine that lacks what it works through.
import type { KernwellApi } from '../../studio/engine/types';
import { startDesk } from './desk';
import { startTabs, tabShell } from './tabs';
import './desk.css';

function start(K: KernwellApi | undefined): void {
  if (!K || typeof K.replaceGlyph !== 'function' || typeof K.hand !== 'function' || typeof K.setTool !== 'function') return;
  if (window.PimDesk) return;
  startDesk(K);
  const tabs = tabShell();
  if (tabs) startTabs(K, tabs);
}

if (window.KERNWELL) start(window.KERNWELL);
else document.addEventListener('kernwell:ready', () => start(window.KERNWELL), { once: true });
