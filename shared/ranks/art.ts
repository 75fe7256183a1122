// The belts and seals as standalone SVG markup. Ink is `currentColor`; paper is
// the class "rk-paper" (fills) or "rk-paper-line" (strokes), which pages colour
// from the lights, with a plain fill as a fallback so a file on its own still
// reads. The seal's letter is drawn from Pim Display's strokes, so no font has
// to load. Labels are escaped: the markup never carries outside text raw.
import type { StrokeFont } from '../house/types';
import { strokePoints } from '../house/lookup';
import { RANKS, SEALS } from './tables';
import type { BeltOptions, Rank, Seal, SealArtOptions } from './types';

/** Paper where the page gives no colour of its own. */
export const PAPER_FALLBACK = '#fffdf9';

const esc = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const cls = (base: string, extra?: string): string => {
  const more = typeof extra === 'string' ? extra.replace(/[^\w -]/g, '').trim() : '';
  return more ? `${base} ${more}` : base;
};

// Every inline drawing on one page needs ids of its own for its patterns and clips.
let serial = 0;
const nextId = (): string => `rk${(++serial).toString(36)}`;

// ---- the belt: one brush stroke tied in a knot ----

/** The band's left and right halves, the knot and the two falling tails, in a 380 by 104 box. */
export const BELT_PATHS = {
  bandLeft: 'M9 41C38 31 104 27 176 29L179 55C118 57 52 61 13 62C5 57 4 47 9 41Z',
  bandRight: 'M203 29C262 26 326 28 368 35C376 43 376 55 370 61C330 59 264 56 204 55Z',
  knot: 'M171 25C183 16 203 16 213 25C222 35 220 52 209 60C197 67 180 65 172 57C163 47 163 34 171 25Z',
  tailLeft: 'M177 57C169 70 156 84 139 97L151 102C167 90 181 76 191 62Z',
  tailRight: 'M197 62C207 76 219 90 233 100L245 95C231 83 217 70 208 58Z',
} as const;

const BELT_PARTS: Array<[keyof typeof BELT_PATHS, string]> = [
  ['bandLeft', 'rk-band rk-band-l'], ['bandRight', 'rk-band rk-band-r'], ['tailLeft', 'rk-tail rk-tail-l'], ['tailRight', 'rk-tail rk-tail-r'], ['knot', 'rk-knot'],
];

function hatch(id: string, gap: number, width: number): string {
  return `<pattern id="${id}" patternUnits="userSpaceOnUse" width="${gap}" height="${gap}" patternTransform="rotate(-38)">` +
    `<line x1="${gap / 2}" y1="0" x2="${gap / 2}" y2="${gap}" stroke="currentColor" stroke-width="${width}"/></pattern>`;
}

export function rankOf(r: Rank | string | null | undefined): Rank | null {
  if (r && typeof r === 'object' && typeof (r as Rank).id === 'string') return RANKS.find((x) => x.id === (r as Rank).id) ?? null;
  return RANKS.find((x) => x.id === r) ?? null;
}

/** The belt of a rank (or rank id) as SVG markup; empty text for an unknown rank. */
export function beltSvg(r: Rank | string, options: BeltOptions = {}): string {
  const rank = rankOf(r);
  if (!rank) return '';
  const id = nextId();
  const defs: string[] = [];
  const body: string[] = [];
  const part = (d: string, c: string, attrs: string): string => `<path class="${c}" d="${d}" ${attrs}/>`;
  const outline = 'stroke="currentColor" stroke-width="2.4" stroke-linejoin="round"';
  for (const [key, c] of BELT_PARTS) {
    const d = BELT_PATHS[key];
    if (rank.fill === 'none') {
      body.push(part(d, c, 'fill="none" stroke="currentColor" stroke-width="2" stroke-dasharray="3 6" stroke-linecap="round" stroke-linejoin="round"'));
    } else if (rank.fill === 'outline') {
      body.push(part(d, `${c} rk-paper`, `fill="${PAPER_FALLBACK}" ${outline}`));
    } else if (rank.fill === 'hatch' || rank.fill === 'dense') {
      body.push(`<g class="${c}"><path class="rk-paper" d="${d}" fill="${PAPER_FALLBACK}"/><path d="${d}" fill="url(#${id}h)" ${outline}/></g>`);
    } else {
      body.push(part(d, c, `fill="currentColor" ${outline}`));
    }
  }
  if (rank.fill === 'hatch') defs.push(hatch(`${id}h`, 9, 1.6));
  if (rank.fill === 'dense') defs.push(hatch(`${id}h`, 4.5, 2));
  if (rank.fill === 'solid' && rank.degree) {
    // A paper stripe across the tip for each degree, kept on the band.
    defs.push(`<clipPath id="${id}c"><path d="${BELT_PATHS.bandRight}"/></clipPath>`);
    const stripes: string[] = [];
    for (let i = 0; i < rank.degree; i++) {
      stripes.push(`<rect class="rk-paper" x="${318 - 13 * i}" y="20" width="5" height="48" fill="${PAPER_FALLBACK}"/>`);
    }
    body.push(`<g class="rk-stripes" clip-path="url(#${id}c)">${stripes.join('')}</g>`);
  }
  const label = esc(rank.name);
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 380 104" role="img" aria-label="${label}" class="${esc(cls('rk-belt', options.cls))}" data-fill="${rank.fill}">` +
    `<title>${label}</title>${defs.length ? `<defs>${defs.join('')}</defs>` : ''}${body.join('')}</svg>`;
}

// ---- the seal: a hand-pressed square stamp ----

/**
 * A square of rounded corners, inset from the 100 by 100 box, whose sides bow a
 * little by fixed amounts, so that it is never quite square.
 */
export function stampPath(inset: number, radius: number): string {
  const a = 6 + inset;
  const b = 94 - inset;
  const r = Math.max(1, radius);
  // How far each side bows out (+) or in (-): top, right, bottom, left.
  const bow = [-1.2, 0.9, 1.4, -0.8];
  const tilt = [0.6, -0.5, 0.4, -0.7];
  const f = (n: number): string => String(Math.round(n * 100) / 100);
  const mid = (a + b) / 2;
  return [
    `M${f(a + r)} ${f(a + tilt[0])}`,
    `Q${f(mid)} ${f(a + bow[0])} ${f(b - r)} ${f(a - tilt[0])}`,
    `Q${f(b)} ${f(a)} ${f(b + tilt[1])} ${f(a + r)}`,
    `Q${f(b + bow[1])} ${f(mid)} ${f(b - tilt[1])} ${f(b - r)}`,
    `Q${f(b)} ${f(b)} ${f(b - r)} ${f(b + tilt[2])}`,
    `Q${f(mid)} ${f(b + bow[2])} ${f(a + r)} ${f(b - tilt[2])}`,
    `Q${f(a)} ${f(b)} ${f(a + tilt[3])} ${f(b - r)}`,
    `Q${f(a - bow[3])} ${f(mid)} ${f(a - tilt[3])} ${f(a + r)}`,
    `Q${f(a)} ${f(a)} ${f(a + r)} ${f(a + tilt[0])}Z`,
  ].join('');
}

export const STAMP_RADIUS = 14;

export function sealOf(s: Seal | string | null | undefined): Seal | null {
  if (s && typeof s === 'object' && typeof (s as Seal).id === 'string') return SEALS.find((x) => x.id === (s as Seal).id) ?? null;
  return SEALS.find((x) => x.id === s) ?? null;
}

/** The pen's path of a letter from a stroke font, at `size` units, centred on x 50 with its baseline at y 66. */
export function letterPath(font: StrokeFont | null | undefined, ch: string, size = 52): { d: string; width: number } | null {
  const strokes = font && font.glyphs && Object.prototype.hasOwnProperty.call(font.glyphs, ch) ? font.glyphs[ch] : null;
  if (!font || !Array.isArray(strokes) || !strokes.length) return null;
  const k = size / 1000;
  const lines = strokes.map(strokePoints).filter((p) => p.length);
  let lo = Infinity;
  let hi = -Infinity;
  for (const pts of lines) for (const [x] of pts) { lo = Math.min(lo, x); hi = Math.max(hi, x); }
  const cx = (lo + hi) / 2;
  const f = (n: number): string => String(Math.round(n * 100) / 100);
  const d = lines.map((pts) => {
    const [x0, y0] = pts[0];
    const head = `M${f(50 + (x0 - cx) * k)} ${f(66 - y0 * k)}`;
    if (pts.length === 1) return head + 'h0.01';
    return head + pts.slice(1).map(([x, y]) => `L${f(50 + (x - cx) * k)} ${f(66 - y * k)}`).join('');
  }).join('');
  return { d, width: font.nib * k };
}

/** The seal (or seal id) as SVG markup; empty text for an unknown seal. */
export function sealSvg(s: Seal | string, options: SealArtOptions = {}, font: StrokeFont | null = null): string {
  const seal = sealOf(s);
  if (!seal) return '';
  const earned = options.earned === true;
  const tier = Math.max(1, Math.min(seal.tiers.length, Math.floor(Number(options.tier) || 1)));
  const label = esc(`${seal.name}, ${earned ? 'earned' : 'not yet'}`);
  const parts: string[] = [];
  const edge = stampPath(0, STAMP_RADIUS);
  if (earned) {
    parts.push(`<path class="rk-stamp" d="${edge}" fill="currentColor"/>`);
    for (let i = 1; i < Math.min(tier, 4); i++) {
      parts.push(`<path class="rk-ring rk-paper-line" d="${stampPath(5 * i, STAMP_RADIUS - 3 * i)}" fill="none" stroke="${PAPER_FALLBACK}" stroke-width="1.4"/>`);
    }
  } else {
    parts.push(`<path class="rk-stamp" d="${edge}" fill="none" stroke="currentColor" stroke-width="2" stroke-dasharray="4 5" stroke-linecap="round"/>`);
  }
  const letter = letterPath(font, seal.mark);
  if (letter) {
    const ink = earned ? `class="rk-mark rk-paper-line" stroke="${PAPER_FALLBACK}"` : 'class="rk-mark" stroke="currentColor" opacity="0.38"';
    parts.push(`<path ${ink} d="${letter.d}" fill="none" stroke-width="${Math.round(letter.width * 100) / 100}" stroke-linecap="round" stroke-linejoin="round"/>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" role="img" aria-label="${label}" class="${esc(cls('rk-seal', options.cls))}" data-earned="${earned}" data-tier="${earned ? tier : 0}">` +
    `<title>${label}</title>${parts.join('')}</svg>`;
}
