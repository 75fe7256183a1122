// The practice calendar's interface.

export interface PracticeStats {
  /** days with minutes */
  days: number;
  /** such days within the last 365 days, today included */
  year: number;
  /** all minutes */
  minutes: number;
  /** the run of consecutive days ending today (or yesterday while today has none) */
  current: number;
  longest: number;
}

export interface CalendarOptions {
  /** date → minutes; the stored practice when absent */
  days?: Record<string, unknown> | Map<string, unknown> | null;
  /** the line under the calendar before a square is chosen */
  hint?: string;
}

/** window.PimPractice */
export interface PimPracticeApi {
  /** date (YYYY-MM-DD) → minutes, from the stored practice calendar and the older list of days */
  days(): Record<string, number>;
  stats(days?: Record<string, unknown> | Map<string, unknown> | null): PracticeStats;
  calendar(element: HTMLElement, options?: CalendarOptions): { redraw(): void };
  /** 0 without minutes, 1 below 5, 2 below 15, 3 below 40, 4 from 40 */
  level(minutes: unknown): number;
  /** a date as YYYY-MM-DD in local time */
  iso(date: Date | number): string;
}
