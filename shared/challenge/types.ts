// The challenge runner's interface on the page's window.

/** A challenge as the daily bank gives it. */
export interface Challenge {
  kind: string;
  text: string;
  font: string;
  sec: number;
  title?: string;
  how?: string;
  stems?: number;
  history?: string;
}

export interface RunOptions {
  /** the chosen tier's key; the master's slot always plays at Master */
  tier?: string;
  /** asks the page to repaint after a finished run */
  onDone?: () => void;
  /** the day's number, for the seeded starting shifts and the sentences */
  daily?: number;
}

/** The runner as it is made; the page publishes it as window.PimChallengeRunner. */
export interface ChallengeRunner {
  /** opens the sheet and runs the challenge; false when it cannot start */
  open(challenge: Challenge, slot: string, options?: RunOptions): boolean;
}
