// The arcade's statistics and effects: what a game declares to
// `PimGameStats.define`, and the two interface objects. Games kept in their own
// files declare against these shapes.
import type { RunEvent, RunRecord } from '../site/arcade/types';

/** A run's measures: the common ones and each game's own (numbers, a letter, a yes or no, or none). */
export type Measures = Record<string, number | string | boolean | null> & {
  score: number;
  keys: number;
  back: number;
  /** the time of the last event in milliseconds, at least 1 */
  dur: number;
};

/** A stored run: its measures, when it ended and the type font's name. */
export type StoredRun = Measures & { at: number; font: string };

/** One of the four numbers shown after a run. */
export interface StatTile {
  /** the measure it shows */
  key: string;
  label: string;
  unit?: string;
  /** lower is better */
  lower?: boolean;
}

/** The size of a run picture. */
export interface PictureSize {
  W: number;
  H: number;
}

/** Lists the run's events of one type, in order. */
export type EventsOf = (type: string) => RunEvent[];

/** What a game declares to the statistics. */
export interface GameStatsDeclaration {
  /** the game's name, as the result title and the share pictures write it */
  name: string;
  /** the four tiles */
  tiles: readonly StatTile[];
  /** the game's own measures, from the run, the score and its events of a type */
  measures(run: RunRecord, score: number, of: EventsOf): Record<string, number | string | boolean | null>;
  /** the picture of the run: inner markup for `frame`, drawn at the size given */
  picture?(m: Measures, of: EventsOf, size: PictureSize): string;
  /** the line under the picture */
  caption?: string;
  /** the stickers the run earns */
  stickers?(m: Measures): readonly string[];
  /** lower scores are better */
  lower?: boolean;
  /** how a score is written ("12.3 s"); the number as it is when absent */
  write?(score: number): string;
  /** the unit the share pictures set under the score ("points" when absent) */
  unit?(m: Measures): string;
  /** the number the share pictures set with that unit, written (the score as written when absent) */
  shared?(m: Measures): string;
}

/** `PimGameStats`, on the arcade page. */
export interface PimGameStatsApi {
  define(key: string, declaration: GameStatsDeclaration): void;
  /** the game's stored runs, oldest first */
  history(key: string): StoredRun[];
  /** measures and stores a run, flags its stickers and shows the results; answers the measures */
  finish(key: string, score: number, run: RunRecord | null, info?: { best?: boolean; font?: string }): Measures | null;
  /** draws the board of best runs for a game */
  board(key: string): void;
  /** wraps a run picture's inner markup in an SVG of the current picture size */
  frame(inner: string, label: string): string;
  /** gives the last run a picture of its own for the tall share image (inner markup at a size) */
  tall(inner: string, size: PictureSize): void;
  /** the current picture size */
  readonly V: PictureSize;
  esc(text: string): string;
  /** hides the results */
  hide(): void;
}

/** `PimFX`, on the arcade page. */
export interface PimFXApi {
  /** counts down over a host element; resolves when "go" shows */
  countdown(host: HTMLElement, options?: { from?: number; beat?: number; go?: string }): Promise<void>;
  /** shows a number, rolling each changed digit when it keeps its length */
  odometer(el: HTMLElement, n: number): void;
  /** writes a text on as one SVG line: its outline traces on, then it fills */
  writeOn(el: HTMLElement, text: string, cls?: string): void;
  /** letters fly apart at a seam; nothing with reduced motion */
  burst(host: HTMLElement, html: string, x: number, y: number, seam?: number): void;
  /** a line of letters ripples once; nothing with reduced motion */
  wave(el: HTMLElement): void;
  /** the reduced-motion query */
  still: MediaQueryList | null;
}
