// The site header's state over scrolling, kept apart from the page so that a
// sequence of scroll positions can be checked on its own.

export interface HeaderState {
  /** the last scroll position seen */
  y: number;
  /** the direction of the current run: 1 down, -1 up, 0 none yet */
  dir: number;
  /** how far the current run has gone in one direction */
  run: number;
  /** within 4 pixels of the top: the header loses its rule */
  flat: boolean;
  /** slid away */
  away: boolean;
}

export const FLAT_WITHIN = 4;
export const AWAY_BELOW = 96;
export const AWAY_AFTER = 28;
export const BACK_AFTER = 12;

export function headerStart(y = 0): HeaderState {
  return { y, dir: 0, run: 0, flat: y <= FLAT_WITHIN, away: false };
}

/**
 * The state after the page scrolled to `y`. `stays` holds the header in place
 * (its menu sheet is open, a fine pointer hovers it, it holds the focus shown
 * as such, or a pinned story or stage is near the top).
 */
export function headerStep(s: HeaderState, y: number, stays = false): HeaderState {
  const dy = y - s.y;
  let { dir, run, away } = s;
  if (dy !== 0) {
    const d = dy > 0 ? 1 : -1;
    if (d !== dir) { dir = d; run = 0; }
    run += Math.abs(dy);
  }
  if (stays || y <= AWAY_BELOW) away = false;
  else if (dir === 1 && run > AWAY_AFTER) away = true;
  else if (dir === -1 && run > BACK_AFTER) away = false;
  return { y, dir, run, flat: y <= FLAT_WITHIN, away };
}
