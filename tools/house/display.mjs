// Pim Display: the house skeleton, written with one round pen 104 units wide.
//
// Centre lines stop half a pen (52) short of the lines the ink reaches:
//   ascender 760 -> 708, cap 710 -> 658, x-height 520 -> 468, baseline 0 -> 52,
//   descender -230 -> -178. Round shapes overshoot by 12 (480 and 40 at x-height).
// Geometric and friendly: bowls are ellipses tangent to straight stems, arches
// spring from the stem, diagonals meet in points. Stems stand 380 apart in n, h,
// u; bowls are 380 wide (a, b, d, g, p, q), o and e a touch wider at 412.
// Strokes are listed in writing order and run in the direction they were written.

export const LINES = { asc: 708, cap: 658, x: 468, base: 52, desc: -178, over: 12 };

const bowl = '190,260';       // centre of the x-height bowl (a b d g p q)
const bowlR = '190,220';      // its radii: 40 to 480 high, 0 to 380 wide
const arch = '190,290';       // centre of the n/h/m arch
const archR = '190,190';

export const GLYPHS = {
  a: {
    points: { bowl: [190, 260], stemTop: [380, 468], stemFoot: [380, 52] },
    strokes: [`E bowl ${bowlR} 0 360`, 'P stemTop L stemFoot'],
  },
  b: {
    points: { top: [0, 708], foot: [0, 52], bowl: [190, 260] },
    strokes: ['P top L foot', `E bowl ${bowlR} 180 -180`],
  },
  c: {
    points: { c: [200, 260] },
    strokes: ['E c 200,220 42 318'],
  },
  d: {
    points: { bowl: [190, 260], top: [380, 708], foot: [380, 52] },
    strokes: [`E bowl ${bowlR} 0 360`, 'P top L foot'],
  },
  e: {
    points: { barStart: [0, 260], barEnd: [412, 260], c: [206, 260] },
    strokes: ['P barStart L barEnd E c 206,220 0 322'],
  },
  f: {
    points: { hook: [300, 668], crown: [205, 712], stemTurn: [110, 620], foot: [110, 52], barL: [0, 468], barR: [250, 468] },
    strokes: ['P hook C 270,700 240,712 crown C 145,712 110,680 stemTurn L foot', 'P barL L barR'],
  },
  g: {
    points: { bowl: [190, 260], stemTop: [380, 468], turn: [380, -60], bottom: [200, -190], tail: [28, -142] },
    strokes: [`E bowl ${bowlR} 0 360`, 'P stemTop L turn C 380,-145 305,-190 bottom C 125,-190 65,-170 tail'],
  },
  h: {
    points: { top: [0, 708], foot: [0, 52], arch: [190, 290], rightFoot: [380, 52] },
    strokes: ['P top L foot', `E arch ${archR} 180 0 L rightFoot`],
  },
  i: {
    points: { top: [0, 468], foot: [0, 52], dot: [0, 688] },
    strokes: ['P top L foot', 'D dot'],
  },
  j: {
    points: { top: [150, 468], turn: [150, -70], bottom: [60, -190], tail: [0, -176], dot: [150, 688] },
    strokes: ['P top L turn C 150,-150 110,-190 bottom C 35,-190 15,-186 tail', 'D dot'],
  },
  k: {
    points: { top: [0, 708], foot: [0, 52], armTop: [330, 468], armMeet: [0, 200], legStart: [118, 292], legFoot: [360, 52] },
    strokes: ['P top L foot', 'P armTop L armMeet', 'P legStart L legFoot'],
  },
  l: {
    points: { top: [0, 708], foot: [0, 52] },
    strokes: ['P top L foot'],
  },
  m: {
    points: { top: [0, 468], foot: [0, 52], arch1: [155, 300], arch2: [465, 300], midFoot: [310, 52], rightFoot: [620, 52] },
    strokes: ['P top L foot', 'E arch1 155,180 180 0 L midFoot', 'E arch2 155,180 180 0 L rightFoot'],
  },
  n: {
    points: { top: [0, 468], foot: [0, 52], arch: [190, 290], rightFoot: [380, 52] },
    strokes: ['P top L foot', `E arch ${archR} 180 0 L rightFoot`],
  },
  o: {
    points: { c: [206, 260] },
    strokes: ['E c 206,220 90 450'],
  },
  p: {
    points: { top: [0, 468], foot: [0, -178], bowl: [190, 260] },
    strokes: ['P top L foot', `E bowl ${bowlR} 180 -180`],
  },
  q: {
    points: { bowl: [190, 260], top: [380, 468], foot: [380, -178] },
    strokes: [`E bowl ${bowlR} 0 360`, 'P top L foot'],
  },
  r: {
    points: { top: [0, 468], foot: [0, 52], arch: [190, 290] },
    strokes: ['P top L foot', 'E arch 190,190 180 68'],
  },
  s: {
    points: { start: [322, 418], top: [170, 480], upperLeft: [22, 365], spine: [170, 262], lowerRight: [332, 150], bottom: [165, 40], end: [6, 102] },
    strokes: ['P start C 292,460 235,480 top C 85,480 22,430 upperLeft C 22,300 90,280 spine C 262,243 332,218 lowerRight C 332,80 262,40 bottom C 90,40 32,66 end'],
  },
  t: {
    points: { top: [116, 648], foot: [116, 52], barL: [0, 468], barR: [248, 468] },
    strokes: ['P top L foot', 'P barL L barR'],
  },
  u: {
    points: { top: [0, 468], turn: [0, 250], c: [190, 250], rightTop: [380, 468], rightFoot: [380, 52] },
    strokes: ['P top L turn E c 190,210 180 360 L rightTop', 'P rightTop L rightFoot'],
  },
  v: {
    points: { left: [0, 468], point: [200, 52], right: [400, 468] },
    strokes: ['P left L point L right'],
  },
  w: {
    points: { left: [0, 468], v1: [160, 52], mid: [320, 468], v2: [480, 52], right: [640, 468] },
    strokes: ['P left L v1 L mid L v2 L right'],
  },
  x: {
    points: { tl: [0, 468], br: [404, 52], tr: [404, 468], bl: [0, 52] },
    strokes: ['P tl L br', 'P tr L bl'],
  },
  y: {
    points: { left: [0, 468], meet: [205, 52], right: [410, 468], tail: [90, -178] },
    strokes: ['P left L meet', 'P right L tail'],
  },
  z: {
    points: { tl: [16, 468], tr: [384, 468], bl: [0, 52], br: [400, 52] },
    strokes: ['P tl L tr L bl L br'],
  },

  '0': {
    points: { c: [210, 355] },
    strokes: ['E c 210,315 90 450'],
  },
  '1': {
    points: { flag: [20, 540], top: [200, 658], foot: [200, 52] },
    strokes: ['P flag L top L foot'],
  },
  '2': {
    points: { start: [22, 518], top: [200, 670], right: [372, 508], bend: [272, 330], foot: [8, 52], end: [404, 52] },
    strokes: ['P start C 32,610 105,670 top C 300,670 372,602 right C 372,432 330,385 bend L foot L end'],
  },
  '3': {
    points: { start: [28, 596], top: [188, 670], upperRight: [350, 538], waist: [172, 398], lowerRight: [384, 224], bottom: [190, 40], end: [10, 112] },
    strokes: ['P start C 62,644 122,670 top C 285,670 350,612 upperRight C 350,455 282,398 waist C 305,398 384,330 lowerRight C 384,112 298,40 bottom C 112,40 48,70 end'],
  },
  '4': {
    points: { apex: [300, 658], corner: [0, 200], barEnd: [424, 200], foot: [300, 52] },
    strokes: ['P apex L corner L barEnd', 'P apex L foot'],
  },
  '5': {
    points: { start: [356, 658], corner: [66, 658], drop: [44, 392], shoulder: [208, 446], right: [388, 246], bottom: [196, 40], end: [14, 112] },
    strokes: ['P start L corner L drop C 92,430 150,446 shoulder C 314,446 388,366 right C 388,122 302,40 bottom C 118,40 52,70 end'],
  },
  '6': {
    points: { start: [332, 636], top: [212, 670], c: [204, 246] },
    strokes: ['P start C 294,660 254,670 top C 86,670 14,520 14,246 E c 190,206 180 540'],
  },
  '7': {
    points: { tl: [12, 658], tr: [438, 658], foot: [132, 52] },
    strokes: ['P tl L tr L foot'],
  },
  '8': {
    points: { waist: [202, 358], upper: [202, 514], lower: [202, 199] },
    strokes: ['E upper 158,156 -90 -450 E lower 192,159 90 450'],
  },
  '9': {
    points: { c: [198, 466], right: [388, 466], bottom: [190, 40], end: [48, 88] },
    strokes: ['E c 190,204 0 360 C 388,200 318,40 bottom C 132,40 84,58 end'],
  },

  '.': { points: { dot: [0, 52] }, strokes: ['D dot'] },
  ',': {
    points: { dot: [0, 52], from: [26, 40], tail: [-36, -132] },
    strokes: ['D dot', 'P from L tail'],
  },
  "'": { points: { top: [0, 708], foot: [0, 520] }, strokes: ['P top L foot'] },
  '’': { points: { top: [10, 708], foot: [-38, 536] }, strokes: ['P top Q 16,606 foot'] },
  '‘': { points: { top: [10, 708], foot: [-38, 536] }, strokes: ['P top Q -44,640 foot'] },
  '"': {
    points: { top1: [0, 708], foot1: [0, 520], top2: [150, 708], foot2: [150, 520] },
    strokes: ['P top1 L foot1', 'P top2 L foot2'],
  },
  '“': {
    points: { top1: [10, 708], foot1: [-38, 536], top2: [160, 708], foot2: [112, 536] },
    strokes: ['P top1 Q -44,640 foot1', 'P top2 Q 106,640 foot2'],
  },
  '”': {
    points: { top1: [10, 708], foot1: [-38, 536], top2: [160, 708], foot2: [112, 536] },
    strokes: ['P top1 Q 16,606 foot1', 'P top2 Q 166,606 foot2'],
  },
  '-': { points: { l: [0, 262], r: [220, 262] }, strokes: ['P l L r'] },
  '?': {
    points: { start: [12, 548], top: [180, 670], right: [344, 532], bend: [226, 378], stemFoot: [176, 250], dot: [176, 52] },
    strokes: ['P start C 26,626 96,670 top C 272,670 344,610 right C 344,454 286,416 bend C 190,356 176,330 176,290 L stemFoot', 'D dot'],
  },
  '!': {
    points: { top: [0, 658], foot: [0, 250], dot: [0, 52] },
    strokes: ['P top L foot', 'D dot'],
  },
  ':': { points: { low: [0, 52], high: [0, 420] }, strokes: ['D low', 'D high'] },
  ';': {
    points: { low: [0, 52], from: [26, 40], tail: [-36, -132], high: [0, 420] },
    strokes: ['D low', 'P from L tail', 'D high'],
  },
  '/': { points: { top: [300, 708], foot: [0, -80] }, strokes: ['P top L foot'] },
  '(': {
    points: { top: [176, 720], mid: [0, 280], foot: [176, -160] },
    strokes: ['P top C 58,606 0,460 mid C 0,100 58,-46 foot'],
  },
  ')': {
    points: { top: [0, 720], mid: [176, 280], foot: [0, -160] },
    strokes: ['P top C 118,606 176,460 mid C 176,100 118,-46 foot'],
  },
  $: {
    points: { start: [352, 590], top: [192, 670], upperLeft: [30, 540], spine: [196, 398], lowerRight: [372, 232], bottom: [188, 40], end: [8, 116], barTop: [192, 770], barFoot: [192, -60] },
    strokes: ['P start C 316,642 262,670 top C 94,670 30,614 upperLeft C 30,458 102,424 spine C 302,370 372,330 lowerRight C 372,124 292,40 bottom C 108,40 44,72 end', 'P barTop L barFoot'],
  },
  '%': {
    points: { upper: [96, 548], slashTop: [410, 658], slashFoot: [90, 52], lower: [404, 162] },
    strokes: ['E upper 96,110 90 450', 'P slashTop L slashFoot', 'E lower 96,110 90 450'],
  },
};

/** Side bearings that replace the font's 30 on both sides. */
export const SB = { j: [-64, 30], f: [30, -6] };
