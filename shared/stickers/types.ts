// The stickers: the list, its rules over the facts, and the interfaces.

/** Facts that are counts. */
export type CountFact = 'days' | 'streak' | 'longDay' | 'zens' | 'seals' | 'drawn' | 'kerns' | 'ligs' | 'styles' | 'spaced' | 'motions' | 'earned';
/** Facts that hold or not. */
export type TruthFact = 'zen' | 'master' | 'alphabet' | 'capitals' | 'lower' | 'figures' | 'punct' | 'beyond' | 'italic' | 'nameDrawn' | 'named' | 'designer';

export interface Facts extends Record<CountFact, number>, Record<TruthFact, boolean> {
  /** the flags object */
  f: Record<string, unknown>;
  /** the current rank's id */
  rank: string;
}

/** A rule over the facts. */
export type Rule =
  | { flag: readonly string[] }
  | { count: string; at: number }
  | { fact: CountFact; at: number }
  | { is: TruthFact }
  | { group: string; keys: readonly string[] }
  | { groupSize: string; at: number }
  | { rank: 'belt' | 'black' }
  | { any: readonly Rule[] };

export interface Sticker {
  key: string;
  title: string;
  /** how it is earned */
  how: string;
  /** rarity rank: 1 common to 5 rarest */
  rare: number;
  rule: Rule;
}

/** window.PimStickers */
export interface PimStickersApi {
  readonly LIST: readonly Sticker[];
  /** sticker key → the time it was earned (ms) */
  readonly earned: Readonly<Record<string, number>>;
  /** earns every sticker whose rule now holds; answers the keys newly earned */
  check(quiet?: boolean): string[];
  /** marks a moment (now, unless already marked) or sets a flag to a value; true when the stored flag changed */
  flag(name: string, value?: unknown): boolean;
  /** adds `by` (default 1) to a counting flag; answers the new count */
  bump(name: string, by?: number): number;
  /** sets a key of a flag object to now unless set; true when it was new */
  mark(group: string, key: string): boolean;
  /** the facts as they are now; null when they cannot be worked out */
  facts(): Facts | null;
}

/** window.PimStickerSync */
export interface PimStickerSyncApi {
  /** the account's copy of the earned stickers; resolves with nothing without a signed-in account */
  sync(): Promise<void>;
  /** how many people hold each sticker; resolves with nothing without the accounts service */
  counts(): Promise<{ at: number; m: Record<string, number>; people: number } | undefined>;
}

/** window.PimStickerView, the sticker viewer, when a page has it */
export interface PimStickerViewApi {
  open(key: string): void;
}

/**
 * The attributes that place the collection on a page: the sticker book (not
 * inside someone else's profile, the element marked `data-profile-other`), the
 * brand page's list, the lessons ledger, and invite buttons.
 */
export const STICKER_ATTRS = {
  book: 'data-sbook',
  brand: 'data-stk-brand',
  ledger: 'data-stk-ledger',
  invite: 'data-stk-invite',
  otherProfile: 'data-profile-other',
} as const;

/** The book's orders. */
export type BookSort = 'new' | 'rare' | 'az';
