// Page entry of the studio shell: starts once the engine has published `KERNWELL`.
import type { KernwellApi } from '../engine/types';
import { startShell } from './shell';
import './lesson';
import { startLessons } from './lessons';

const w = window as unknown as { KERNWELL?: KernwellApi };
if (w.KERNWELL) startShell(w.KERNWELL);
else document.addEventListener('kernwell:ready', () => { if (w.KERNWELL) startShell(w.KERNWELL); }, { once: true });
startLessons();
