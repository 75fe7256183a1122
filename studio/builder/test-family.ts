// A small drawn family for the builder's and the package's checks and benchmark:
// two weights, upright and italic, kerning, an fi ligature, an ss01 alternate and
// accented letters composed from their parts.
import { newProject } from '../../shared/library/project';
import type { FontProject, GlyphRecord } from '../../shared/library/types';
import type { Contour } from '../glyphs/types';

const cp = (s: string): number => s.codePointAt(0) as number;
const pen = (...runs: number[][][]): GlyphRecord => ({ hand: runs.map((pts) => ({ tool: 'pen', size: 80, pts })) });
const ring = (cx: number, cy: number, rx: number, ry: number, n = 18): number[][] => {
  const out: number[][] = [];
  for (let i = 0; i <= n; i++) out.push([cx + rx * Math.cos((2 * Math.PI * i) / n), cy + ry * Math.sin((2 * Math.PI * i) / n)]);
  return out;
};

export const FAMILY_GLYPHS: Record<string, GlyphRecord> = {
  [cp('A')]: pen([[0, 0], [200, 700]], [[200, 700], [400, 0]], [[90, 260], [310, 260]]),
  [cp('V')]: pen([[0, 700], [200, 0]], [[200, 0], [400, 700]]),
  [cp('H')]: pen([[0, 0], [0, 700]], [[400, 0], [400, 700]], [[0, 350], [400, 350]]),
  [cp('O')]: pen(ring(250, 350, 230, 340)),
  [cp('f')]: pen([[60, 0], [60, 600], [100, 680], [200, 710], [260, 690]], [[0, 460], [200, 460]]),
  [cp('i')]: pen([[40, 0], [40, 470]], [[40, 640]]),
  [cp('n')]: pen([[0, 0], [0, 480]], [[0, 380], [100, 470], [250, 480], [320, 400], [320, 0]]),
  [cp('o')]: pen(ring(230, 240, 210, 240)),
  [cp('e')]: pen([[20, 250], [400, 250], [380, 380], [230, 480], [60, 400], [20, 240], [80, 60], [230, 0], [380, 60]]),
  [cp('-')]: pen([[0, 260], [220, 260]]),
  [cp('`')]: pen([[0, 700], [90, 600]]),
  [cp('´')]: pen([[0, 600], [90, 700]]),
};

/** The family's project: four styles, about a dozen drawn letters and what they compose. */
export function familyProject(name = 'Test Hand'): FontProject {
  const p = newProject();
  p.name = name;
  p.designer = 'Ada Example';
  p.copyright = 'Copyright 2024 Ada Example';
  p.sets = {};
  p.extra = 'AVHOfinoe-`´éÀÁè';
  p.glyphs = JSON.parse(JSON.stringify(FAMILY_GLYPHS)) as Record<string, GlyphRecord>;
  p.kern = [{ a: cp('A'), b: cp('V'), v: -80 }, { a: cp('V'), b: cp('A'), v: -70 }, { a: cp('Á'), b: cp('V'), v: -20 }];
  p.kernFam = true;
  p.ligs = [{ id: 'fi', seq: [cp('f'), cp('i')], g: pen([[60, 0], [60, 600], [100, 680], [200, 710], [300, 700]], [[0, 460], [300, 460]], [[300, 0], [300, 470]]) }];
  p.alts = [
    { id: 'o2', cp: cp('o'), g: pen([[0, 0], [400, 0], [400, 480], [0, 480], [0, 0]]) },
    { id: 'o3', cp: cp('o'), g: pen([[0, 0], [100, 100]]) },
  ];
  p.fam = { base: 400, weights: [400, 700], italic: true, slant: 12, delta: {} };
  p.fmt = { ttf: true, web: true, ufo: true, hint: true };
  return p;
}

/** A glyph with real curves (cubics and quadratics), for checks that curves survive every format. */
export const CURVED: Contour[] = [
  {
    x: 250, y: 0,
    segs: [
      { t: 'C', c1x: 390, c1y: 0, c2x: 480, c2y: 160, x: 480, y: 350 },
      { t: 'C', c1x: 480, c1y: 540, c2x: 390, c2y: 700, x: 250, y: 700 },
      { t: 'Q', cx: 20, cy: 700, x: 20, y: 350 },
      { t: 'Q', cx: 20, cy: 0, x: 250, y: 0 },
    ],
  },
  {
    x: 250, y: 100,
    segs: [
      { t: 'Q', cx: 120, cy: 100, x: 120, y: 350 },
      { t: 'Q', cx: 120, cy: 600, x: 250, y: 600 },
      { t: 'C', c1x: 330, c1y: 600, c2x: 380, c2y: 480, x: 380, y: 350 },
      { t: 'C', c1x: 380, c1y: 220, c2x: 330, c2y: 100, x: 250, y: 100 },
    ],
  },
];
