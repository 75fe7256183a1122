// Types of the recipes module: recipes (data that says how each letter moves),
// their problems, shadows and answer rules, and the interface object the
// module publishes on the page's window as `PimRecipes`.

/** The channels a key may set, in channel order. */
export type Channel = 'x' | 'y' | 'r' | 's' | 'o' | 'w' | 'z' | 'rx' | 'ry';
export type EaseName = 'smooth' | 'snappy' | 'springy' | 'linear';
export type OrderName = 'forward' | 'reverse' | 'center' | 'edges';
export type Kind = 'motion' | 'interaction';
export type Shade = 'light' | 'mid' | 'dark';
export type Moves = 'with' | 'later' | 'still';

/** One keyframe: its time within one letter's animation and any channels (a channel left out is at rest). */
export interface RecipeKey extends Partial<Record<Channel, number>> {
  t: number;
}

/** A shadow as a recipe or a page writes it: every field optional. */
export interface ShadowInput {
  font?: string;
  x?: number;
  y?: number;
  z?: number;
  shade?: Shade;
  moves?: Moves;
  lag?: number;
}

/** A shadow with its defaults filled in. */
export interface Shadow {
  font: string;
  x: number;
  y: number;
  z: number;
  shade: Shade;
  moves: Moves;
  /** Milliseconds; 0 unless it moves "later". */
  lag: number;
}

export interface Recipe {
  id: string;
  name: string;
  by?: string;
  kind: Kind;
  on: string;
  duration: number;
  stagger: number;
  ease: EaseName;
  order: OrderName;
  keys: RecipeKey[];
  body?: number;
  view?: number;
  shadow?: ShadowInput;
}

export interface Problem {
  code: string;
  msg: string;
}

export type Verdict = 'same' | 'too close' | 'near' | 'new';

/** A library recipe measured against a submission. */
export interface Nearest {
  id: string;
  name: string;
  distance: number;
  verdict: Verdict;
  recipe: Recipe;
}

export interface CheckResult {
  ok: boolean;
  problems: Problem[];
  /** The five nearest recipes of the library, nearest first. */
  nearest: Nearest[];
}

/** A library for `check`: recipes, or entries holding one as `recipe` or `r`, as a list or by id. */
export type RecipeLibrary = ReadonlyArray<unknown> | Readonly<Record<string, unknown>>;

export interface FingerprintOptions {
  mirror?: boolean;
  reverse?: boolean;
}

export interface PlayOptions {
  /** Each letter's index for its rank (its place among the letters that play); the position in `letters` by default. */
  indexes?: ArrayLike<number>;
  /** How many letters the ranks are taken among; the number of letters by default. */
  count?: number;
  /** Milliseconds added to every letter's delay. */
  delay?: number;
  /** The animations' id; "pim-recipe" by default. */
  id?: string;
}

export type Who = 'all' | 'near' | 'one';
export type Often = 'always' | 'once';

/** One answer: when this happens, play that. */
export interface Rule {
  when: string;
  play: string;
  who: Who;
  often: Often;
}

export interface ParsedRules {
  rules: Rule[];
  /** Each problem, as a sentence. */
  problems: string[];
  /** One of the older interaction kinds, for the word interactions, when the text is just that. */
  legacy?: string;
}

/** The ids a library has: a list or set of ids or of recipes, a book by id, or a test. */
export type KnownIds = Iterable<string | { id?: unknown }> | Readonly<Record<string, unknown>> | ((id: string) => boolean);
/** A recipe's name by its id: a function, or a book by id (of names or of recipes). */
export type NameOf = ((id: string) => string | undefined | null) | Readonly<Record<string, unknown>>;

export interface PimRulesApi {
  parse(text: unknown, known?: KnownIds): ParsedRules;
  text(rules: readonly Rule[]): string;
  say(rule: Rule, nameOf?: NameOf): string;
  whenSay(when: string): string;
  /** Each event's keyboard way, for events that have one. */
  KEYWAY: Readonly<Record<string, string>>;
  /** The older single-word interaction kinds. */
  LEGACY: readonly string[];
  WHO: readonly Who[];
  OFTEN: readonly Often[];
  /** At most this many rules on one word. */
  MAX: number;
  /** The named events and how each reads ("it's pressed"), in order; keys and periods come on top. */
  WHEN: Readonly<Record<string, string>>;
}

/** A closed range [lowest, highest]. */
export type Range = readonly [number, number];

export interface RecipeLimits {
  /** A recipe written as JSON is under this many characters. */
  chars: number;
  keys: Range;
  /** The least gap between two keys' times. */
  gap: number;
  duration: Range;
  stagger: Range;
  body: Range;
  view: Range;
  /** The view when a recipe gives none, in em. */
  viewRest: number;
  /** Milliseconds a twelve-letter word may take, shadow's lag included. */
  total: number;
  /** Percent of its time a letter may face away. */
  away: number;
  /** Percent of the time letters are visible at least. */
  fade: number;
  /** Flashes a second at most. */
  flash: number;
  shadow: { x: Range; y: Range; z: Range; lag: Range };
}

export interface PimRecipesApi {
  validate(recipe: unknown): Problem[];
  fingerprint(recipe: Recipe, options?: FingerprintOptions): Float64Array;
  distance(a: Recipe, b: Recipe): number;
  verdict(distance: number): Verdict;
  check(recipe: unknown, library?: RecipeLibrary): CheckResult;
  signature(recipe: Recipe): string;
  play(element: Element | null, recipe: Recipe, letters: ArrayLike<Element> | Iterable<Element>, options?: PlayOptions): Animation[];
  value(recipe: Recipe, u: number, channel: Channel): number;
  rank(order: string, i: number, n: number): number;
  is3d(recipe: Recipe): boolean;
  /** How much a letter faces the reader at u: cos(rx) × cos(ry). */
  facing(recipe: Recipe, u: number): number;
  shadow(input: unknown): Shadow | { problems: string[] };
  /** Each shade's opacity. */
  SHADE: Readonly<Record<Shade, number>>;
  /** Each channel's value at rest. */
  REST: Readonly<Record<Channel, number>>;
  /** The shadow's style when nothing is said: its defaults. */
  STYLE: Readonly<Shadow>;
  CHANNELS_3D: readonly Channel[];
  rules: PimRulesApi;
  LIMIT: Readonly<RecipeLimits>;
  /** Each channel's bounds. */
  BOUND: Readonly<Record<Channel, Range>>;
  CHANNELS: readonly Channel[];
  EASES: readonly EaseName[];
  ORDERS: readonly OrderName[];
  /** What each kind starts on. */
  ON: Readonly<Record<Kind, readonly string[]>>;
  RESERVED: readonly string[];
  THRESHOLDS: Readonly<{ same: number; close: number; near: number }>;
}
