// Lessons: a guided walk through a page with a spotlight and a card.

/** What a step waits for before the lesson moves on. */
export type StepWait =
  | { click: true | string }
  | { input: true }
  | { event: string }
  | { flag: string }
  | { check: (win: Window) => boolean };

export interface LessonStep {
  /** the element to light */
  sel: string;
  title: string;
  text: string;
  /** absent: a reading step */
  wait?: StepWait;
}

export interface Lesson {
  id: string;
  title: string;
  /** the page's address, relative to the site's root */
  page: string;
  /** a studio lesson on a practice copy of the person's font */
  practice: boolean;
  /** a sticker flag raised on finishing, besides "lesson-" and the id */
  flag?: string;
  steps: LessonStep[];
}

/** One ledger entry. */
export interface LedgerEntry {
  at: number;
  t: string;
  steps: number;
  ms: number;
  n: number;
}

export interface PimLedgerApi {
  all(): Record<string, LedgerEntry>;
  has(id: string): boolean;
}

export interface PimToursApi {
  /** every lesson, in order */
  list: readonly Lesson[];
  order: readonly string[];
  get(id: string): Lesson | undefined;
  /** the address that opens a lesson */
  href(id: string): string;
  /** the running practice lesson ends in place: the person's keys put back and loaded, no reload; false when none runs */
  stop(): boolean;
}

/** "kernwell:tour-backup" */
export interface TourBackup {
  id: string;
  at: number;
  keys: Record<string, string | null>;
}
