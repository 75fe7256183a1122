// Page entry of the stroke-order playback in the "Make it move" sheet.
import './playback.css';
import { startPlayback } from './playback';

if (window.KERNWELL) startPlayback(window.KERNWELL);
else document.addEventListener('kernwell:ready', () => window.KERNWELL && startPlayback(window.KERNWELL), { once: true });
