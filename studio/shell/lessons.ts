// The studio's lessons, offered from its rail (and, in the application, from the
// step menus): each studio lesson as a link that runs it on a practice copy.
import type { PimLedgerApi, PimToursApi } from '../../shared/tour/types';

type LessonWindow = Window & { PimTours?: PimToursApi; PimLedger?: PimLedgerApi };

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

/** Fills the lessons sheet from the lessons on the page; false when there are none. */
export function fillLessons(list: HTMLElement, win: LessonWindow = window as LessonWindow): boolean {
  const tours = win.PimTours;
  const studio = tours ? tours.list.filter((l) => l.practice) : [];
  list.replaceChildren(...studio.map((l) => {
    const li = el('li', 'lesson-row');
    const a = el('a', 'lesson-link');
    a.href = tours!.href(l.id);
    a.dataset.lesson = l.id;
    a.append(el('span', 'lesson-t', l.title));
    let done = false;
    try {
      done = !!win.PimLedger?.has(l.id);
    } catch {
      done = false;
    }
    a.append(el('span', 'lesson-n muted', l.steps.length + ' steps' + (done ? ' · done' : '')));
    li.append(a);
    return li;
  }));
  return studio.length > 0;
}

/** Wires the rail's Lessons button to its sheet. */
export function startLessons(doc: Document = document): void {
  const btn = doc.getElementById('lessonsBtn');
  const sheet = doc.getElementById('lessonSheet') as HTMLDialogElement | null;
  const list = doc.getElementById('lessonList');
  if (!btn || !sheet || !list) return;
  btn.addEventListener('click', () => {
    if (!fillLessons(list)) return;
    try {
      sheet.showModal();
    } catch {
      sheet.setAttribute('open', '');
    }
  });
}
