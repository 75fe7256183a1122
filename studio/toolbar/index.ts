// Page entry of the drawing toolbar: starts once the engine has published `KERNWELL`.
import type { KernwellApi } from '../engine/types';
import { startToolbar } from './toolbar';
import './toolbar.css';

const w = window as unknown as { KERNWELL?: KernwellApi };
if (w.KERNWELL) startToolbar(w.KERNWELL);
else document.addEventListener('kernwell:ready', () => { if (w.KERNWELL) startToolbar(w.KERNWELL); }, { once: true });
