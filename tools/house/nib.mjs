// Pim Nib: the Pim Display skeleton swept with a broad nib 122 wide at 30 degrees.
//
// The nib stands 61 × sin 30 ≈ 31 units above and below its centre line, so the
// centre lines that stopped 52 short of the x-height, baseline, ascender and
// descender with the round pen stop 31 short here: every height at or above the
// x-height line moves up 21, every height at or below the baseline moves down 21,
// and what lies between is stretched to fit. Widths stay: the nib reaches 53
// sideways, as the round pen reached 52. Dots are drops of ink (118 across) and
// are placed for the drop, not the pen.

import { GLYPHS as DISPLAY } from './display.mjs';

export function nibY(y) {
  if (y >= 468) return y + 21;
  if (y <= 52) return y - 21;
  return 31 + ((y - 52) * 458) / 416;
}

export const nibPoint = ([x, y]) => [x, nibY(y)];

/** Letters whose dots and punctuation are redrawn for drops; every other letter is the display skeleton. */
export const OVERRIDES = {
  i: { points: { top: [0, 468], foot: [0, 52] }, strokes: ['P top L foot', ['d', 0, 657]], mapped: true },
  j: {
    points: DISPLAY.j.points,
    strokes: [DISPLAY.j.strokes[0], ['d', 150, 657]],
    mapped: true,
  },
  '!': { points: { top: [0, 658], foot: [0, 260] }, strokes: ['P top L foot', ['d', 0, 59]], mapped: true },
  '?': { points: DISPLAY['?'].points, strokes: [DISPLAY['?'].strokes[0], ['d', 176, 59]], mapped: true },
  '.': { strokes: [['d', 0, 59]] },
  ',': { strokes: [['d', 0, 59], [28, 40, -40, -140]] },
  ':': { strokes: [['d', 0, 59], ['d', 0, 439]] },
  ';': { strokes: [['d', 0, 59], [28, 40, -40, -140], ['d', 0, 439]] },
};

export const SB = { f: [34, -34], t: [34, -4], r: [34, -14], j: [-24, 34], '/': [0, 0] };
