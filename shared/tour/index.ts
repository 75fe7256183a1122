// Page entry of the lessons. Imported before anything reads the studio's keys:
// a practice copy left behind by a closed window is put back here, first.
import './tour.css';
import { settleAtStart, storageOf } from './backup';
import { LESSONS, ORDER, lessonOf } from './lessons';
import { ledgerApi } from './ledger';
import { MSG_NOT_STARTED, START_MS, runLesson, setAside, stopPractice, withoutTour, type Run } from './runner';
import { practiceRunning } from './state';
import type { PimToursApi } from './types';

function tourParam(): string | null {
  try {
    return new URLSearchParams(window.location.search).get('tour');
  } catch {
    return null;
  }
}

const lesson = lessonOf(tourParam());
settleAtStart(storageOf(window), lesson ? lesson.id : null);

let run: Run | null = null;

const tours: PimToursApi = {
  list: LESSONS,
  order: ORDER,
  get: lessonOf,
  href(id) {
    const l = lessonOf(id);
    if (!l) return '';
    const [path, hash] = l.page.split('#');
    return '/' + path + (path.includes('?') ? '&' : '?') + 'tour=' + encodeURIComponent(l.id) + (hash ? '#' + hash : '');
  },
  stop: () => practiceRunning(window) && stopPractice(window, run),
};
window.PimLedger = ledgerApi(() => storageOf(window));
window.PimTours = tours;
if (lesson) window.PIM_TOUR = lesson.id;

async function begin(): Promise<void> {
  if (!lesson) return;
  if (lesson.practice) {
    let ok = false;
    try {
      ok = await setAside(window, lesson);
    } catch {
      ok = false;
    }
    if (!ok) {
      delete window.PIM_TOUR;
      const K = window.KERNWELL;
      if (K) K.toast(MSG_NOT_STARTED, 8000);
      try {
        window.history.replaceState(window.history.state, '', withoutTour(window.location.href));
      } catch {
        /* the address keeps the lesson */
      }
      return;
    }
  }
  setTimeout(() => {
    if (window.PIM_TOUR === lesson.id) run = runLesson(window, lesson);
  }, START_MS);
}

if (lesson) {
  if (document.readyState === 'complete') void begin();
  else window.addEventListener('load', () => void begin(), { once: true });
}
