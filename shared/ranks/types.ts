// Ranks and seals: the tables, the record kept on this computer, and the art.

export type RankId = 'initiate' | 'white' | 'green' | 'brown' | 'black1' | 'black2' | 'black3' | 'black4' | 'black5';
export type BeltFill = 'none' | 'outline' | 'hatch' | 'dense' | 'solid';

export interface Rank {
  id: RankId;
  name: string;
  /** 1 to 5 for the black belt's degrees */
  degree?: number;
  fill: BeltFill;
  /** the short line */
  short: string;
  /** what it takes, one sentence an item */
  takes: readonly string[];
}

export type SealId = 'master' | 'steady' | 'published' | 'polyglot' | 'motion' | 'liked' | 'shared' | 'sold' | 'spoken' | 'challenge';

export interface Seal {
  id: SealId;
  name: string;
  /** the letter on the stamp */
  mark: string;
  by: 'craft' | 'people';
  rule: string;
  /** the counts at which the seal deepens */
  tiers: readonly number[];
}

/** The record "kernwell:rank": rank id → the time first marked, `alphabet`, and `seals` (seal id → count). */
export interface RankRecord {
  [key: string]: unknown;
  seals?: Record<string, number>;
}

export interface BeltOptions {
  cls?: string;
}

export interface SealArtOptions {
  earned?: boolean;
  /** the number of tiers reached (1 for the first) */
  tier?: number;
  cls?: string;
}

/** window.PimRanks */
export interface PimRanksApi {
  readonly RANKS: readonly Rank[];
  readonly SEALS: readonly Seal[];
  readonly HONEST: readonly string[];
  /** the record as stored now (an empty object when there is none) */
  readonly local: RankRecord;
  /** stores now under the id unless it has a time; true when it stored */
  mark(id: string, extra?: Record<string, unknown>): boolean;
  /** adds n (default 1) to the seal's count; answers the new count */
  seal(id: string, n?: number): number;
  current(record?: RankRecord | null): Rank;
  next(record?: RankRecord | null): Rank | null;
  belt(rank: Rank | string, options?: BeltOptions): string;
  sealArt(seal: Seal | string, options?: SealArtOptions): string;
}
