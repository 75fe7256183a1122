// The picture of light: a face as regions (each with its lightness, part,
// depth and, for hair and cloth, a direction to follow) and as lines and round
// marks (the outline, eyes, brows, nose, mouth, glasses and details), all in
// face units (u across, v down, 0 to 100).
import type { Expression, Face, Part } from './types';

export interface Region {
  part: Part;
  /** how far forward: body 0, back hair 1, neck 2, ears 3, head 4, beard 5, front hair 6, lenses 6.5, coverings 7, hats 8 */
  depth: number;
  /** the ink wanted, 0 to 1 */
  ink: number;
  skin: boolean;
  /** textured regions are drawn in characters that follow (th, k) */
  tex: boolean;
  th: number;
  k: number;
}
export interface Line { pts: Array<[number, number]>; part: Part; d: number; depth: number; ch?: string }
export interface Dot { u: number; v: number; r: number; part: Part; d: number; depth: number; ch?: string }
export interface Scene { at(u: number, v: number): Region | null; lines: Line[]; dots: Dot[]; eyes: Array<[number, number]>; mouth: [number, number] }

export const SKIN_L = [0.93, 0.85, 0.77, 0.68, 0.59, 0.5, 0.41];
export const HAIR_L = [0.06, 0.16, 0.27, 0.38, 0.6, 0.5, 0.8];
export const COVER_L = [0.1, 0.24, 0.32, 0.45, 0.66, 0.55, 0.86];
export const HAIR_NAMES = ['Bald', 'Buzz', 'Short', 'Side part', 'Waves', 'Curls', 'Coils', 'Afro', 'Puffs', 'High top', 'Cornrows', 'Locs', 'Braids', 'Bun',
  'Ponytail', 'Pixie', 'Bob', 'Long', 'Long waves', 'Mohawk', 'Receding', 'Head wrap', 'Hijab', 'Turban'];
export const COVERING = 21;
const HAT_L = 0.24;

type Tex = 'flow' | 'wave' | 'curl' | 'coil' | 'rows' | 'locs' | 'braid' | 'buzz' | 'spike' | 'down' | 'dwave' | 'fold' | 'drape' | 'twist';
/** Direction (radians, 0 across, π/2 down) and strength of a texture at a point. */
function texture(t: Tex, u: number, v: number): [number, number] {
  const flow = Math.atan2(v - 18, u - 50);
  switch (t) {
    case 'flow': return [flow, 0.7];
    case 'wave': return [flow + 0.5 * Math.sin(v * 0.6), 0.7];
    case 'curl': return [u * 0.9 + v * 0.7, 0.45];
    case 'coil': return [u * 1.7 + v * 1.3, 0.3];
    case 'rows': return [Math.PI / 2, 0.9];
    case 'locs': return [Math.PI / 2, 0.85];
    case 'braid': return [Math.floor(v / 3) % 2 ? Math.PI / 4 : -Math.PI / 4, 0.8];
    case 'buzz': return [0, 0];
    case 'spike': return [Math.atan2(v - 50, u - 50), 0.9];
    case 'down': return [Math.PI / 2, 0.8];
    case 'dwave': return [Math.PI / 2 + 0.5 * Math.sin(v * 0.5), 0.8];
    case 'fold': return [0.15 * Math.sin(v * 0.8), 0.6];
    case 'drape': return [Math.PI / 2 + (u - 50) * 0.012, 0.5];
    case 'twist': return [Math.floor((v + u * 0.3) / 4) % 2 ? 0.5 : -0.5, 0.7];
  }
}

/** Each hair style: volume over the head, the hairline, how far down the sides, how far down the back, texture. */
const STYLES: Array<[vol: number, line: number, side: number, back: number, tex: Tex]> = [
  [0, 0, 0, 0, 'buzz'], [0.8, 33, 45, 0, 'buzz'], [2.5, 34, 48, 0, 'flow'], [3, 35, 48, 0, 'flow'], [3.5, 34, 52, 0, 'wave'],
  [5, 33, 55, 0, 'curl'], [5, 33, 50, 0, 'coil'], [12, 32, 56, 0, 'coil'], [2, 33, 45, 0, 'coil'], [1, 33, 46, 0, 'coil'],
  [1.5, 33, 46, 0, 'rows'], [3, 34, 60, 88, 'locs'], [2.5, 34, 60, 90, 'braid'], [2, 34, 46, 0, 'flow'], [2, 34, 46, 0, 'flow'],
  [2, 36, 47, 0, 'spike'], [3.5, 35, 64, 66, 'down'], [3, 34, 70, 92, 'down'], [4, 34, 70, 92, 'dwave'], [0, 0, 0, 0, 'spike'],
  [1.5, 40, 50, 0, 'flow'], [7, 36, 0, 0, 'fold'], [8, 0, 0, 0, 'drape'], [9, 38, 0, 0, 'twist'],
];

const inEllipse = (u: number, v: number, cu: number, cv: number, ru: number, rv: number): boolean => ((u - cu) / ru) ** 2 + ((v - cv) / rv) ** 2 <= 1;
const circle = (cu: number, cv: number, r: number, n = 16): Array<[number, number]> =>
  Array.from({ length: n + 1 }, (_, i) => [cu + r * Math.cos((i / n) * 2 * Math.PI), cv + r * Math.sin((i / n) * 2 * Math.PI)]);
/** An arc from (u0, v) to (u1, v) bulging by h (up when negative). */
const arc = (u0: number, u1: number, v: number, h: number, tipL = 0, tipR = 0, n = 8): Array<[number, number]> =>
  Array.from({ length: n + 1 }, (_, i) => {
    const t = i / n;
    return [u0 + (u1 - u0) * t, v + h * Math.sin(Math.PI * t) + tipL * (1 - t) ** 2 + tipR * t * t];
  });

/** The scene of a face with a passing expression. */
export function scene(f: Face, ex: Expression = {}): Scene {
  const a = 21 + 2.5 * f.face, b = 27;
  const Ls = SKIN_L[f.shade - 1];
  const low = f.det === 1;
  const cover = f.hair >= COVERING;
  const Lh = (cover ? COVER_L : HAIR_L)[f.hairc];
  const [vol, hairline, side, back, tex] = STYLES[f.hair];
  const hairInk = (cover ? 0.7 : 0.94) * (1 - Lh);
  const beardInk = 0.45 * (1 - HAIR_L[f.hairc]);
  const hs = ex.hairShift ?? 0, hl = ex.hairLift ?? 0, lift = ex.lift ?? 0;
  const skinInk = (L: number): number => (low ? 0 : (1 - L) * 0.46);
  const rot = f.tilt * 0.1;
  const cosr = Math.cos(rot), sinr = Math.sin(rot);
  /** face units → the upright face (turned back by the tilt about the neck) */
  const upright = (u: number, v: number): [number, number] => {
    const du = u - 50, dv = v - 75;
    return [50 + du * cosr + dv * sinr, 75 - du * sinr + dv * cosr];
  };
  const turn = (u: number, v: number): [number, number] => {
    const du = u - 50, dv = v - 75;
    return [50 + du * cosr - dv * sinr, 75 + du * sinr + dv * cosr];
  };
  const headW = (v: number): number => {
    const q = (v - 50) / b;
    return v > 50 ? a * (1 - 0.2 * q * q) : a;
  };
  /** where a point is in the egg: 0 the centre, 1 its edge, above 1 outside */
  const egg = (u: number, v: number, grow = 0): number => Math.hypot((u - 50) / (headW(v) + grow), (v - 50) / (b + grow));
  const reg = (part: Part, depth: number, ink: number, skin: boolean, tx?: Tex, u = 0, v = 0): Region => {
    const [th, k] = tx ? texture(tx, u, v) : [0, 0];
    return { part, depth, ink, skin, tex: !!tx && k > 0, th, k };
  };

  const hairAt = (u0: number, v0: number): Region | null => {
    if (f.hair === 0) return null;
    const u = u0 - hs, v = v0 + hl;
    const front = (ok: boolean): Region | null => (ok ? reg('hair', cover ? 7 : 6, hairInk, false, tex, u, v) : null);
    const dx = Math.abs(u - 50);
    const e = egg(u, v, vol);
    switch (f.hair) {
      case 8: if (inEllipse(u, v, 29, 24, 9, 9) || inEllipse(u, v, 71, 24, 9, 9)) return front(true); break;
      case 9: if (dx <= a + 1 && v >= 6 && v <= 36 && !(egg(u, v) < 1 && v > hairline)) return front(true); break;
      case 13: if (inEllipse(u, v, 50, 15, 8, 7)) return front(true); break;
      case 19: return front(dx <= 5 && v >= 12 && egg(u, v, 5) <= 1 && v < 40);
      case 21: return front((e <= 1 && v < hairline) || inEllipse(u, v, 50, 17, 7, 6));
      case 22: {
        const outer = inEllipse(u, v, 50, 56, a + 9, 42) || (v > 70 && dx < a + 16 && v < 100 && inEllipse(u, v, 50, 100, a + 22, 34));
        const open = inEllipse(u, v, 50, 57, a - 2.5, 22);
        return front(outer && !open);
      }
      case 23: return front(e <= 1 && v < hairline);
    }
    if (f.hair === 14 && u > 70 && u < 79 && v > 38 && v < 78 && egg(u, v) > 1) return reg('hair', 1, hairInk, false, 'down', u, v);
    if (back && dx <= a + vol + 2 && v >= 40 && v <= back && egg(u, v) > 1) return reg('hair', 1, hairInk, false, tex, u, v);
    if (e > 1) return null;
    if (f.hair === 20 && dx < a * 0.55) return null;
    // Above the hairline on the head, or beside the face down to the sides' length.
    const sideLine = side - (dx < a * 0.75 ? side - hairline : 0);
    if (v < hairline - (f.hair === 3 ? (u > 56 ? 2 : -1) : 0) || (v < sideLine && egg(u, v) > 0.86)) return front(true);
    return null;
  };
  const hatAt = (u0: number, v0: number): Region | null => {
    if (!f.hat) return null;
    const u = u0 - (ex.hatShift ?? 0), v = v0 + (ex.hatLift ?? 0);
    const dx = Math.abs(u - 50);
    const r = (): Region => reg('hat', 8, 0.94 * (1 - HAT_L), false, f.hat === 2 ? 'rows' : 'fold', u, v);
    switch (f.hat) {
      case 1: if ((egg(u, v, 3) <= 1 && v < 29) || (v >= 27 && v <= 30.5 && u > 50 - a - 2 && u < 50 + a + 12)) return r(); break;
      case 2: if (egg(u, v, 3) <= 1 && v < 33) return r(); break;
      case 3: if ((dx <= a * 0.72 && v >= 0 && v <= 24) || (dx <= a + 6 && v >= 21.5 && v <= 25)) return r(); break;
      case 4: if (dx <= a + 0.5 && v >= 16 && v <= 30 && inEllipse(u, v, 50, 30, a + 0.5, 16)) return r(); break;
      case 5: if (inEllipse(u, v, 50, 25, 8, 3.5) && v < 25.5) return r(); break;
    }
    return null;
  };
  const beardAt = (u0: number, v: number): Region | null => {
    if (!f.beard || (cover && f.hair === 22)) return null;
    const u = u0 - (ex.beardShift ?? 0);
    const inHead = egg(u, v) <= 1;
    const mouthGap = Math.abs(u - 50) < 6.5 && Math.abs(v - 65.5) < 1.6;
    const mus = inEllipse(u, v, 50, 62.4, 8, 1.7);
    const r = (scale = 1): Region => reg('beard', 5, beardInk * scale, false);
    switch (f.beard) {
      case 1: return inHead && v > 60 && !mouthGap ? r(0.45) : null;
      case 2: return mus ? r() : null;
      case 3: return mus || (inEllipse(u, v, 50, 72, 6.5, 6) && !mouthGap && inHead) ? r() : null;
      case 4: return (inHead && v > 58 && (v > 63 || Math.abs(u - 50) > 9) && !mouthGap) || mus ? r() : null;
      case 5: return inHead && v > 54 && egg(u, v) > 0.84 ? r() : null;
      case 6: return (inHead && v > 58 && !mouthGap && (v > 63 || Math.abs(u - 50) > 9)) || mus || inEllipse(u, v, 50, 80, a * 0.66, 14) ? r() : null;
    }
    return null;
  };
  const at = (u0: number, v0: number): Region | null => {
    const [u, v] = upright(u0, v0);
    let best: Region | null = null;
    const take = (r: Region | null): void => { if (r && (!best || r.depth > best.depth)) best = r; };
    take(hatAt(u, v));
    take(hairAt(u, v));
    take(beardAt(u, v));
    if (f.glass === 3) for (const s of [-1, 1]) if (inEllipse(u, v + lift, 50 + s * (8.5 + 1.8 * f.gap), 50, 5, 3.6)) take(reg('glass', 6.5, 0.8, false));
    if (egg(u, v) <= 1) {
      const r = egg(u, v);
      const L = Ls - 0.05 * ((u - 50) / a) - 0.04 * Math.max(0, (v - 50) / b) - 0.07 * r ** 4;
      take(reg('face', 4, skinInk(L), true));
    }
    if (f.ears && !cover) for (const s of [-1, 1]) if (inEllipse(u, v, 50 + s * (a + 1), 52, 3, 5.5)) take(reg('face', 3, skinInk(Ls - 0.06), true));
    if (Math.abs(u - 50) <= a * 0.45 && v >= 66 && v <= 90) take(reg('face', 2, skinInk(Ls - 0.1 * (1 - (v - 66) / 24)), true));
    if (inEllipse(u, v, 50, 114, 46, 30)) take(reg('face', 0, (1 - 0.72) * 0.46, false));
    return best;
  };

  // Lines and round marks, in the upright face, then turned with it.
  const lines: Line[] = [];
  const dots: Dot[] = [];
  const L = (pts: Array<[number, number]>, part: Part, d: number, depth: number, ch?: string): void => { lines.push({ pts, part, d, depth, ch }); };
  const D = (u: number, v: number, r: number, part: Part, d: number, depth: number, ch?: string): void => { dots.push({ u, v, r, part, d, depth, ch }); };
  // The outline of the head.
  L(Array.from({ length: 49 }, (_, i) => {
    const t = (i / 48) * 2 * Math.PI;
    const v = 50 + b * Math.sin(t);
    return [50 + headW(v) * Math.cos(t), v] as [number, number];
  }), 'face', 0.5, 4.5);
  const eo = 8.5 + 1.8 * f.gap;
  const eyes: Array<[number, number]> = [[50 - eo, 50], [50 + eo, 50]];
  const [lu, lv] = ex.look ?? [0, 0];
  for (const [i, [cx, cy]] of eyes.entries()) {
    const out = i === 0 ? -1 : 1;
    if (ex.eyeChar) { const chs = Array.from(ex.eyeChar); D(cx, cy, 1.2, 'eyes', 1, 4.6, chs[Math.min(i, chs.length - 1)]); continue; }
    if (ex.blink) { L(arc(cx - 3.4, cx + 3.4, cy, 0.6), 'eyes', 0.9, 4.6); continue; }
    const pupil = (r = 1.3): void => D(cx + lu * 1.4, cy + lv * 0.8, r, 'eyes', 1, 4.6);
    const lids = (w: number, h: number, lo: number, tip = 0): void => {
      L(arc(cx - w, cx + w, cy, -h, out < 0 ? -tip : 0, out > 0 ? -tip : 0), 'eyes', 0.75, 4.6);
      if (lo) L(arc(cx - w, cx + w, cy, lo, out < 0 ? -tip : 0, out > 0 ? -tip : 0), 'eyes', 0.45, 4.6);
    };
    switch (f.eyes) {
      case 0: lids(3.2, 2.2, 1.6); pupil(); break;
      case 1: pupil(1.4); break;
      case 2: lids(4, 2.8, 2.2); pupil(); break;
      case 3: lids(4, 1.8, 1.2); pupil(); break;
      case 4: lids(3.5, 1, 0.6); pupil(1); break;
      case 5: L(arc(cx - 3.6, cx + 3.6, cy - 1.4, -0.6), 'eyes', 0.8, 4.6); lids(3.2, 1.4, 1); pupil(); break;
      case 6: lids(3.4, 1.8, 1.2, 1.2); pupil(); break;
      case 7: lids(3.4, 1.8, 1.2, -1.2); pupil(); break;
      case 8: lids(3.2, 2.2, 1.6); pupil(); for (const k of [-1, 0, 1]) L([[cx + k * 2 + out * 0.5, cy - 2.4], [cx + k * 2.6 + out * 1.2, cy - 4]], 'eyes', 0.6, 4.6); break;
      case 9: L(arc(cx - 3.4, cx + 3.4, cy - 0.3, -0.5), 'eyes', 0.9, 4.6); L(arc(cx - 3, cx + 3, cy, 1.2), 'eyes', 0.4, 4.6); D(cx + lu, cy + 0.5, 0.9, 'eyes', 0.9, 4.6); break;
    }
  }
  const by = 43.5 - (ex.brow ?? 0);
  if (f.brows !== 5) {
    const bd = [0.6, 0.6, 1, 0.3, 1][f.brows];
    for (const [cx] of eyes) {
      L(arc(cx - 4, cx + 4, by, f.brows === 1 ? -1.6 : -0.4), 'brows', bd, 4.7);
      if (f.brows === 4) L(arc(cx - 3.6, cx + 3.6, by + 1, -0.3), 'brows', 0.8, 4.7);
    }
  }
  const ns = ex.boop ? 0.6 : 1;
  const N = (u: number, v: number): [number, number] => [50 + (u - 50) * ns, 58 + (v - 58) * ns];
  switch (f.nose) {
    case 0: D(...N(48.8, 58), 0.7, 'nose', 0.35, 4.6); D(...N(51.2, 58), 0.7, 'nose', 0.35, 4.6); break;
    case 1: L([N(50, 50), N(52.4, 56), N(50, 58.6)], 'nose', 0.6, 4.6); break;
    case 2: L([N(47.6, 57.6), N(50, 59), N(52.4, 57.6)], 'nose', 0.6, 4.6); break;
    case 3: L([N(50, 48.5), N(50.5, 57.5), N(52.5, 58.5)], 'nose', 0.6, 4.6); break;
    case 4: L(circle(...N(50, 57), 1.7 * ns, 10), 'nose', 0.55, 4.6); break;
  }
  const mood = ex.mood ?? f.mood;
  const my = 65.5;
  switch (mood) {
    case 0: L(arc(44, 56, my, 0.3), 'mouth', 0.8, 5.5); break;
    case 1: L(arc(44, 56, my, 1.6), 'mouth', 0.8, 5.5); break;
    case 2: L(arc(42.5, 57.5, my - 0.4, 2.6), 'mouth', 0.9, 5.5); L(arc(43.5, 56.5, my - 0.4, 0.4), 'mouth', 0.7, 5.5); break;
    case 3: L([[44, 66.4], [50, 65.6], [56, 64.2]], 'mouth', 0.8, 5.5); break;
    case 4: L(circle(50, my + 0.5, 1.9, 12), 'mouth', 0.85, 5.5); break;
    case 5: L(arc(46.5, 53.5, my, 0), 'mouth', 0.85, 5.5); break;
    case 6: L(arc(47, 53, my, 0.6), 'mouth', 0.7, 5.5); break;
    case 7: L(arc(44, 56, my, 1.5), 'mouth', 0.8, 5.5); D(51, my + 2.2, 1.2, 'mouth', 0.55, 5.5); break;
  }
  const gl = f.glass;
  if (gl) {
    const gd = gl === 5 ? 0.3 : 0.8;
    const gy = 50 - lift;
    for (const [i, [cx]] of eyes.entries()) {
      const out = i === 0 ? -1 : 1;
      if (gl === 1 || gl === 5) L(circle(cx, gy, 5, 20), 'glass', gd, 6.6);
      else if (gl === 2) L([[cx - 5, gy - 3.8], [cx + 5, gy - 3.8], [cx + 5, gy + 3.8], [cx - 5, gy + 3.8], [cx - 5, gy - 3.8]], 'glass', gd, 6.6);
      else if (gl === 3) L(circle(cx, gy, 5, 20).map(([u, v]) => [u, gy + (v - gy) * 0.75] as [number, number]), 'glass', gd, 6.6);
      else L([[cx - out * 5, gy - 1.5], [cx, gy - 3], [cx + out * 5.6, gy - 4.8], [cx + out * 4.6, gy + 2.4], [cx - out * 4, gy + 3], [cx - out * 5, gy - 1.5]], 'glass', gd, 6.6);
      L([[cx + out * 5, gy - 1], [50 + out * (a + 0.5), gy - 2]], 'glass', gd * 0.8, 6.6);
    }
    L(arc(50 - eo + 5, 50 + eo - 5, gy - 0.5, -1), 'glass', gd, 6.6);
    if (ex.glint !== undefined) D(50 - eo - 4 + ex.glint * (2 * eo + 8), gy - 1.5, 0.8, 'glass', 1, 6.7, '*');
  }
  if (!low && f.freckles) for (const [u, v] of [[40, 55.5], [43, 57], [38.5, 58], [60, 55.5], [57, 57], [61.5, 58]]) D(u, v, 0.5, 'face', 0.35, 4.55);
  if (!low && f.lines) for (const s of [-1, 1]) L([[50 + s * 8.4, 60.5], [50 + s * 9.6, 63.5], [50 + s * 9, 67]], 'face', 0.4, 4.55);
  if (f.earring && !cover) for (const s of [-1, 1]) D(50 + s * (a + 1.2), 58.5, 0.9, 'face', 0.9, 3.5);
  if (f.stud) D(52.6, 58.6, 0.55, 'nose', 0.9, 4.7);
  if (f.bindi) D(50, 41, 0.8, 'face', 1, 4.7);
  if (f.aids) for (const s of [-1, 1]) L(arc(50 + s * (a + 3), 50 + s * (a + 3.6), 47, 3), 'face', 0.9, 7.5);
  // Turn everything with the head.
  for (const l of lines) l.pts = l.pts.map(([u, v]) => turn(u, v));
  for (const d of dots) [d.u, d.v] = turn(d.u, d.v);
  return { at, lines, dots, eyes: eyes.map(([u, v]) => turn(u, v)), mouth: turn(50, my) };
}
