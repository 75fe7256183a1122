// The game host every arcade game plays in, and `PimArcade`, its interface object.
import type { PimTypeFontsApi, TypeFont } from '../typefonts/types';

export type GameKey = 'rain' | 'sprint' | 'echo' | 'ladder' | 'alphabet' | 'beat';

export interface GameMeta {
  /** title */
  t: string;
  /** how it plays */
  how: string;
  /** the third figure's name */
  k3: string;
  /** the third figure's start value */
  v3?: string | number;
}

/** One event of a run. */
export interface RunEvent {
  type: string;
  /** milliseconds since the start */
  t: number;
  [data: string]: unknown;
}

/** The record of a run, made when it starts and handed to the statistics when it ends. */
export interface RunRecord {
  start: number;
  keys: number;
  back: number;
  h: number;
  events: RunEvent[];
}

/** A running game's handlers. */
export interface GameHandlers {
  /** the text box's whole value after every input event, and the event */
  input?(value: string, e: Event): void;
  enter?(e: KeyboardEvent): void;
  /** every key down; true swallows the key */
  key?(e: KeyboardEvent): boolean | void;
  redraw?(): void;
  stop?(): void;
  pointer?(e: PointerEvent): void;
}

/** The host interface handed to a game. */
export interface GameApi {
  root: HTMLElement;
  play: HTMLElement;
  stage: HTMLElement;
  box: HTMLInputElement;
  typed: HTMLElement;
  /** text written in the chosen type font */
  W(text: string): string;
  esc(text: string): string;
  rnd<T>(list: readonly T[]): T;
  still: MediaQueryList | null;
  words: string[];
  now(): number;
  readonly game: string;
  setScore(score: number | string): void;
  setV3(v: number | string): void;
  rec(type: string, data?: Record<string, unknown>): void;
  showTyped(text: string, wrong?: boolean): void;
  set(handlers: GameHandlers): void;
  live(): boolean;
  /** registers a timeout or interval (its id) so that ending the run clears it */
  timer(id: number): number;
  /** asks for an animation frame that ending the run cancels */
  frame(fn: (t: number) => void): number;
  over(score: number, label: string, lower?: boolean): void;
  best(key?: string): number;
  readonly font: TypeFont | null;
  fonts: PimTypeFontsApi | null;
  shake(): void;
  ouch(): void;
  card(title: string, text: string, button: string): void;
  stop(): void;
  start(): void;
}

export interface GameDefinition {
  meta: GameMeta;
  start(api: GameApi): void;
  /** a game under a built-in key plays instead of it only while this holds */
  when?(): boolean;
  /** played by pointer: on a coarse pointer the text box is not focused */
  pointer?: boolean;
}

/** `PimArcade`, on the arcade page. */
export interface PimArcadeApi {
  register(key: string, def: GameDefinition): void;
  /** whether a game plays under that key now (built in, or registered) */
  has(key: string): boolean;
  readonly api: GameApi;
  select(key: string): void;
  readonly current: string;
  readonly GAMES: Readonly<Record<GameKey, GameMeta>>;
}
