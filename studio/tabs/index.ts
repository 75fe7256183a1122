// Page entry of the studio tabs: starts once the engine is on the page.
import './tabs.css';
import { startStudioTabs } from './tabs';

function start(): void {
  if (window.KERNWELL) startStudioTabs(window.KERNWELL);
  else document.addEventListener('kernwell:ready', () => window.KERNWELL && startStudioTabs(window.KERNWELL), { once: true });
}
start();
