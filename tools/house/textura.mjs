// Pim Textura: a blackletter of minims, written with a broad nib 135 wide at 40 degrees.
//
// Every lower-case letter is built from the minim: a hairline head rising into
// the x-height line (-73,469 to 0,520), a straight stem, and a diamond foot
// (0,73 to 73,0) where the nib turns on the baseline. Stems stand 239 apart
// inside a letter; bowls are the same minims closed by a thin top and a thin
// bottom, so o is a hexagon and every round letter shares its corners. Points
// are short diamond strokes, never dots. Letters sit at fixed advances, their
// strokes moved right by 87.

const head = (x, top = 520) => `P ${x - 73},${top - 51} L ${x},${top}`;

export const GLYPHS = {
  a: { strokes: ['P 0,447 L 73,520 L 239,491 L 239,73 L 312,0', 'P 239,292 L 0,240 L 0,29 L 166,0 L 239,44'] },
  b: { strokes: [`${head(0, 780)} L 0,29`, 'P 0,447 L 73,520 L 239,491 L 239,73 L 166,0 L 0,29'] },
  c: { strokes: ['P 205,424 L 205,491 L 73,520 L 0,447 L 0,29 L 166,0 L 221,46'] },
  d: { strokes: ['P 239,491 L 73,520 L 0,447 L 0,29 L 166,0 L 239,40', `${head(239, 780)} L 239,73 L 312,0`] },
  e: { strokes: ['P 0,447 L 0,29 L 166,0 L 235,46', 'P 0,447 L 73,520 L 239,491 L 239,330 L 0,252'] },
  f: { strokes: ['P 180,742 L 180,780 L 73,780 L 0,707 L 0,0', 'P -62,520 L 170,520'] },
  g: { strokes: ['P 239,491 L 73,520 L 0,447 L 0,73 L 73,0 L 239,29', `${head(239)} L 239,-213 L 166,-286 L 0,-257 L -40,-214`] },
  h: { strokes: [`${head(0, 780)} L 0,73 L 73,0`, 'P 0,447 L 73,520 L 239,491 L 239,73 L 312,0'] },
  i: { strokes: [`${head(0)} L 0,73 L 73,0`, 'P 0,697 L 58,755'] },
  j: { strokes: [`${head(0)} L 0,-213 L -73,-286 L -150,-262`, 'P 0,697 L 58,755'] },
  k: { strokes: [`${head(0, 780)} L 0,73 L 73,0`, 'P 0,300 L 190,470 L 190,392 L 24,290 L 226,73 L 295,0'] },
  l: { strokes: [`${head(0, 780)} L 0,73 L 73,0`] },
  m: {
    strokes: [
      `${head(0)} L 0,73 L 73,0`,
      'P 0,447 L 73,520 L 239,491 L 239,73 L 312,0',
      'P 239,447 L 312,520 L 478,491 L 478,73 L 551,0',
    ],
  },
  n: { strokes: [`${head(0)} L 0,73 L 73,0`, 'P 0,447 L 73,520 L 239,491 L 239,73 L 312,0'] },
  o: { strokes: ['P 0,447 L 73,520 L 239,491 L 239,73 L 166,0 L 0,29 L 0,447'] },
  p: { strokes: [`${head(0)} L 0,-286`, 'P 0,447 L 73,520 L 239,491 L 239,73 L 166,0 L 0,29'] },
  q: { strokes: ['P 239,491 L 73,520 L 0,447 L 0,73 L 73,0 L 239,29', `${head(239)} L 239,-286`] },
  r: { strokes: [`${head(0)} L 0,73 L 73,0`, 'P 0,447 L 73,520 L 170,491 L 170,424'] },
  s: { strokes: ['P 205,424 L 205,491 L 73,520 L 0,447 L 0,320 L 205,206 L 205,73 L 132,0 L 0,29 L 0,88'] },
  t: { strokes: ['P 0,640 L 0,73 L 73,0 L 150,34', 'P -62,520 L 170,520'] },
  u: { strokes: [`${head(0)} L 0,73 L 73,0 L 239,29`, `${head(239)} L 239,73 L 312,0`] },
  v: { strokes: [`${head(0)} L 0,100 L 110,0 L 239,100`, `${head(239)} L 239,100`] },
  w: {
    strokes: [
      `${head(0)} L 0,100 L 110,0 L 239,100`,
      `${head(239)} L 239,100 L 349,0 L 478,100`,
      `${head(478)} L 478,100`,
    ],
  },
  x: { strokes: ['P -50,490 L 20,520 L 222,0 L 292,26', 'P 262,520 L -30,0'] },
  y: { strokes: [`${head(0)} L 0,100 L 110,0 L 239,100`, `${head(239)} L 239,-213 L 166,-286 L 0,-257 L -40,-214`] },
  z: { strokes: ['P 0,470 L 73,520 L 239,491 L 0,29 L 166,0 L 239,46'] },
  T: {
    strokes: [
      'P 0,1250 L 96,1390 L 430,1350 L 760,1420 L 880,1466',
      'P 397,1310 L 470,1366 L 470,73 L 543,0',
      'P 250,1340 L 150,1220 L 150,960 L 230,860',
    ],
  },
  '.': { strokes: ['P -24,73 L 24,15'] },
  ',': { strokes: ['P -24,73 L 24,15 L 12,-40 L -58,-138'] },
  '-': { strokes: ['P 0,262 L 112,262'] },
  "'": { strokes: ['P 0,780 L 0,600'] },
  '’': { strokes: ['P 14,780 L 14,690 L -44,588'] },
  '!': { strokes: ['P -73,729 L 0,780 L 0,250', 'P -24,73 L 24,15'] },
  '?': { strokes: ['P 0,707 L 73,780 L 239,751 L 239,560 L 100,432 L 100,290', 'P 76,73 L 124,15'] },
};

export const ADV = {
  a: 406, b: 406, c: 346, d: 418, e: 370, f: 286, g: 406, h: 406, i: 166, j: 166, k: 382, l: 166, m: 645,
  n: 406, o: 370, p: 406, q: 406, r: 322, s: 334, t: 286, u: 406, v: 406, w: 645, x: 394, y: 406, z: 358,
  T: 983, '.': 178, ',': 178, '-': 286, "'": 154, '’': 154, '!': 178, '?': 358,
};

export const OX = 87;
