// Whether a practice lesson runs on this page: its working project is a copy,
// and nothing may keep it in the person's library.

/** Set by the lesson runner while a practice lesson runs on the page. */
export const PRACTICE_FLAG = '__kernwellPractice';

export function practiceRunning(win: Window = window): boolean {
  try {
    return (win as unknown as Record<string, unknown>)[PRACTICE_FLAG] === true;
  } catch {
    return false;
  }
}

export function setPractice(on: boolean, win: Window = window): void {
  (win as unknown as Record<string, unknown>)[PRACTICE_FLAG] = on;
}
