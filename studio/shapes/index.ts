// Page entry of the shapes tool: starts once the engine has published `KERNWELL`.
import type { KernwellApi } from '../engine/types';
import { startShapes } from './shapes';
import './shapes.css';

function start(K: KernwellApi): void {
  window.PimShapes = startShapes(K);
}

const w = window as unknown as { KERNWELL?: KernwellApi };
if (w.KERNWELL) start(w.KERNWELL);
else document.addEventListener('kernwell:ready', () => { if (w.KERNWELL) start(w.KERNWELL); }, { once: true });
