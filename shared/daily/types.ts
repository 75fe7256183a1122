// The daily practice's bank, study set and interfaces.
import type { Slot, TierKey } from './record';

export interface DailyTier {
  name: string;
  /** the score to pass, in % */
  target: number;
  /** the factor on a challenge's seconds */
  time: number;
  /** how the template shows */
  guide: 'on' | 'fade' | 'flash';
  about: string;
}

/** question text, four choices (the first is right), why */
export type DailyQuestion = readonly [string, readonly [string, string, string, string], string];

export interface DailyChallenge {
  kind: 'trace' | 'space' | 'minims';
  /** the letters to draw or to space */
  text: string;
  /** a house font's key */
  font: 'display' | 'nib' | 'textura';
  /** seconds allowed before the tier's factor */
  sec: number;
  title: string;
  how: string;
  /** minims: how many upright strokes make the text */
  stems?: number;
  /** the master's challenges: a sentence of history */
  history?: string;
}

export interface DailyGoal {
  id: 'hand' | 'blackletter' | 'brand' | 'motion' | 'sell';
  name: string;
  about: string;
}

/** window.PIM_DAILY */
export interface DailyBank {
  epoch: string;
  tiers: Record<TierKey, DailyTier>;
  quiz: { type: readonly DailyQuestion[]; motion: readonly DailyQuestion[]; history: readonly DailyQuestion[] };
  challenges: {
    quick: readonly DailyChallenge[];
    steady: readonly DailyChallenge[];
    long: readonly DailyChallenge[];
    master: readonly DailyChallenge[];
    personal: Record<DailyGoal['id'], DailyChallenge>;
  };
  goals: readonly DailyGoal[];
  zen: { sec: number; words: readonly string[] };
}

export interface StudyTerm {
  id: string;
  term: string;
  /** its group */
  g: 'Typography' | 'Motion' | 'History' | 'Challenges';
  def: string;
  /** the ids of the questions it teaches */
  q: readonly string[];
}

/** window.PIM_STUDY */
export interface StudySet {
  groups: readonly StudyTerm['g'][];
  terms: readonly StudyTerm[];
}

/** window.PimDaily */
export interface PimDailyApi {
  /** starts a challenge in the challenge runner */
  run(challenge: DailyChallenge, slot: Slot): void;
  bank: DailyBank;
  /** whether a date (YYYY-MM-DD) counts toward the streak */
  counted(date: string): boolean;
  /** the consecutive counted days up to today (or yesterday while today does not count) */
  streak(): number;
  /** today's date, YYYY-MM-DD */
  today: string;
  /** the daily number */
  no: number;
}

export interface ChallengeRunOptions {
  /** the tier to play at (Master for the master's slot) */
  tier: TierKey;
  /** called after a finished try has been saved: the page repaints its cards and ring */
  onDone?: () => void;
}

/** window.PimChallengeRunner: runs one challenge in its sheet */
export interface PimChallengeRunnerApi {
  open(challenge: DailyChallenge, slot: Slot, options: ChallengeRunOptions): void;
}

/** window.PimDailyPicture */
export interface PimDailyPictureApi {
  /** the 1200 by 630 share picture's SVG markup for a day; null without PimCard */
  svg(): string | null;
  /** draws the picture and saves or shares it */
  make(): Promise<void>;
}
