// The coach, on every site page and in the studio.
import { startCoach } from './coach';

function start(): void {
  try {
    startCoach();
  } catch {
    /* the page runs without him */
  }
}
if (document.body) start();
else document.addEventListener('DOMContentLoaded', start, { once: true });
