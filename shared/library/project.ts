// The font project record: a new project's fields, the hand-drawn count, and
// the one upgrade every project is read through before use.

import type { FontProject } from './types';
import { isRecord, jsonCopy } from '../store-kit/storage';

export const PROJECT_FORMAT = 3;

export const TRY_TEXT = 'The quick brown fox jumps over the lazy dog.\nSphinx of black quartz, judge my vow.';

/** A new project with every field at its starting value. */
export function newProject(): FontProject {
  return {
    v: PROJECT_FORMAT,
    name: '',
    designer: '',
    designerURL: '',
    version: '1.000',
    copyright: '',
    lic: 'ofl',
    license: '',
    description: '',
    guide: null,
    sets: { upper: true, lower: true, digits: true, punct: true, symbols: true, pim: true, l1letters: true, l1symbols: true, accents: true },
    extra: '',
    auto: true,
    m: { asc: 800, cap: 700, x: 500, desc: -200 },
    place: 'template',
    side: 50,
    word: 250,
    gap: 200,
    ulPos: -100,
    ulThick: 50,
    stPos: null,
    stThick: 50,
    mono: false,
    monoW: 600,
    glyphs: {},
    over: {},
    names: {},
    also: {},
    custom: [],
    kern: [],
    kernFam: true,
    ligs: [],
    alts: [],
    fam: { base: 400, weights: [400, 700], italic: true, slant: 12, delta: {} },
    edit: '400',
    draw: { tool: 'pen', size: 90, angle: 30, smooth: 40, trace: true, skipBuilt: true, cp: 65 },
    step: 0,
    sel: 65,
    filter: 'all',
    group: 'all',
    uFilter: 'all',
    trySize: 64,
    tryText: TRY_TEXT,
    liga: true,
    ss01: false,
    fmt: { ttf: true, web: true, ufo: false, hint: true },
    spaceSample: 0,
  };
}

/**
 * A lesson's practice copy carries the lesson's id in `practice`: it is never
 * kept in the library nor listed, and is dropped at the next start that does
 * not run its lesson.
 */
export function practiceOf(project: unknown): string | null {
  return isRecord(project) && typeof project.practice === 'string' && project.practice ? project.practice : null;
}

/** The hand-drawn count: glyphs that exist, are not generated, and have strokes or a drawing. */
export function drawnCount(project: unknown): number {
  if (!isRecord(project) || !isRecord(project.glyphs)) return 0;
  let n = 0;
  for (const g of Object.values(project.glyphs)) {
    if (!isRecord(g) || g.gen === true) continue;
    if ((Array.isArray(g.hand) && g.hand.length > 0) || (typeof g.svg === 'string' && g.svg !== '')) n++;
  }
  return n;
}

/**
 * A project in the current format, made from a stored record of any age. The
 * record passed in is never changed.
 */
export function upgradeProject(stored: unknown): FontProject {
  const rec: Record<string, unknown> = isRecord(stored) ? jsonCopy(stored) : {};
  const fresh = newProject();
  const out: FontProject = { ...fresh, ...rec };

  if (rec.v === undefined) {
    if (isRecord(rec.sets)) out.sets = { ...(rec.sets as Record<string, boolean>) };
    if (out.sets && out.sets.punct) out.sets.pim = true;
  }
  if (!isRecord(rec.fam)) {
    const style = rec.style;
    const weight = style === 'Bold' || style === 'Bold Italic' ? 700 : style === 'Light' ? 300 : 400;
    out.fam = { base: weight, weights: [weight], italic: false, slant: 12, delta: {} };
    out.edit = String(weight);
  }
  if (!isRecord(out.glyphs)) out.glyphs = {};
  for (const key of ['names', 'also', 'over'] as const) {
    if (!isRecord(out[key])) (out as Record<string, unknown>)[key] = {};
  }
  for (const key of ['custom', 'kern', 'ligs', 'alts'] as const) {
    if (!Array.isArray(out[key])) (out as Record<string, unknown>)[key] = [];
  }
  out.draw = { ...fresh.draw!, ...(isRecord(rec.draw) ? rec.draw : {}) };
  out.fmt = { ...fresh.fmt!, ...(isRecord(rec.fmt) ? rec.fmt : {}) };
  out.fam = { ...fresh.fam!, ...out.fam };
  out.v = PROJECT_FORMAT;
  delete out.style;
  return out;
}
