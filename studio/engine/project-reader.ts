// Reading a project from outside (a project file, a stored record, a caller's
// text) through one bounded reader: the whole file's size first, then every text
// cut to its field's limit, every number held to its range and every list to its
// length, so no file can make the studio hold more than it was made for. The
// result is a project in the current format (the same upgrade every stored
// record goes through), built afresh: nothing of the file is kept by reference.
import type { FontProject, GlyphRecord } from '../../shared/library/types';
import { newProject, PROJECT_FORMAT } from '../../shared/library/project';
import { JsonError, parseJson, runAll, runSliced, type SliceOptions } from './json-sliced';

/** A project file larger than this is not read at all. */
export const FILE_MAX_BYTES = 8 * 1024 * 1024;
/** Containers nested deeper are not kept (no field of a project is this deep). */
export const MAX_DEPTH = 12;

export const TEXT_LIMITS = {
  name: 40, designer: 60, designerURL: 120, version: 12, copyright: 120, license: 400, description: 200,
  extra: 2000, tryText: 4000,
} as const;

export const LIMITS = {
  glyphs: 8000,
  styles: 18,
  strokes: 400,
  strokePoints: 8000,
  glyphPoints: 40000,
  points: 1_500_000,
  svg: 4_000_000,
  kern: 10000,
  ligs: 300,
  alts: 300,
  custom: 6400,
  also: 16,
  sets: 64,
  unknownText: 1000,
} as const;

const COORD = 16384;
const MAX_CP = 0x10ffff;

export const MSG_NOT_PROJECT = "That file isn't a kernwell project.";
export const MSG_TOO_BIG = 'That project file is over 8 MB, more than a font here can hold, so it was not opened.';
export const MSG_UNREADABLE = "That file couldn't be read.";

export type ReadOutcome =
  | { ok: true; project: FontProject; cut: string[] }
  | { ok: false; reason: string };

/** Room left for a glyph's points, and whether any were held back. */
interface Room {
  left: number;
  cut: boolean;
}

/** What was cut, counted by kind. */
type Cuts = Map<string, number>;

const WORDS: Record<string, [one: string, many: string]> = {
  name: ['the name (to 40 characters)', ''],
  designer: ['the designer (to 60 characters)', ''],
  designerURL: ['the website (to 120 characters)', ''],
  version: ['the version (to 12 characters)', ''],
  copyright: ['the copyright (to 120 characters)', ''],
  license: ['the license text (to 400 characters)', ''],
  description: ['the description (to 200 characters)', ''],
  extra: ['the extra characters (to 2000)', ''],
  tryText: ['the try-out text', ''],
  number: ['a setting out of range', ' settings out of range'],
  glyph: ['a drawing', ' drawings'],
  style: ['a style', ' styles'],
  kern: ['a kerning pair', ' kerning pairs'],
  lig: ['a ligature', ' ligatures'],
  alt: ['an alternate', ' alternates'],
  custom: ['a custom character', ' custom characters'],
  gname: ['a glyph name', ' glyph names'],
  also: ['an extra code point', ' extra code points'],
  other: ['something the studio does not use', ''],
};

/** The cuts in words, in a fixed order: "the name (to 40 characters)", "3 drawings". */
export function cutWords(cuts: Cuts): string[] {
  const out: string[] = [];
  for (const [kind, [one, many]] of Object.entries(WORDS)) {
    const n = cuts.get(kind) ?? 0;
    if (!n) continue;
    out.push(n === 1 || !many ? one : n + many);
  }
  return out;
}

/** The toast after a file opened cut to the limits. */
export function cutMessage(family: string, cut: readonly string[]): string {
  const list = cut.length > 1 ? cut.slice(0, -1).join(', ') + ' and ' + cut[cut.length - 1] : cut[0] ?? '';
  return 'Opened ' + family + '. It was past the studio\u2019s limits, so it was cut: ' + list + '.';
}

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const own = (o: Record<string, unknown>, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);

/** The first `max` code points of a text, without walking past them. */
export function cutCodePoints(s: string, max: number): string {
  let i = 0;
  let n = 0;
  while (i < s.length && n < max) {
    const c = s.charCodeAt(i);
    i += c >= 0xd800 && c <= 0xdbff && i + 1 < s.length ? 2 : 1;
    n++;
  }
  return i >= s.length ? s : s.slice(0, i);
}

// eslint-disable-next-line no-control-regex
const CONTROL_LINE = /[\u0000-\u001f\u007f-\u009f]/g;
// eslint-disable-next-line no-control-regex
const CONTROL_AREA = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g;

const isCp = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0 && (v as number) <= MAX_CP;
const cpKey = (k: string): boolean => /^\d{1,7}$/.test(k) && Number(k) <= MAX_CP;
const STYLE_KEY = /^[1-9]00i?$/;
const ID = /^[A-Za-z0-9_-]{1,40}$/;
const GLYPH_NAME = /^[A-Za-z_][A-Za-z0-9_.]{0,62}$/;

/** The bounded reading of one project; `cuts` collects what was held back. */
class Bounder {
  /** lenient: a malformed drawing is left out instead of refusing the whole project (stored records) */
  constructor(private readonly lenient = false) {}
  cuts: Cuts = new Map();
  points = 0;
  work = 0;

  cut(kind: string, n = 1): void {
    this.cuts.set(kind, (this.cuts.get(kind) ?? 0) + n);
  }

  /** a text field: not a text reads as the default; a long one is cut */
  text(v: unknown, max: number, kind: string, area = false, dflt = ''): string {
    if (typeof v !== 'string') return dflt;
    // cleaning only drops or swaps single units, so a first cut to twice the limit loses nothing
    const pre = v.length > max * 2 ? v.slice(0, max * 2) : v;
    const cleaned = pre.replace(area ? CONTROL_AREA : CONTROL_LINE, area ? '' : ' ');
    const clean = cutCodePoints(cleaned, max);
    if (pre !== v || clean !== cleaned) this.cut(kind);
    return clean;
  }

  num(v: unknown, lo: number, hi: number, dflt: number, int = true): number {
    if (!isNum(v)) return dflt;
    const x = int ? Math.round(v) : v;
    if (x < lo || x > hi) {
      this.cut('number');
      return Math.max(lo, Math.min(hi, x));
    }
    return x;
  }

  pick<T extends string>(v: unknown, list: readonly T[], dflt: T): T {
    return typeof v === 'string' && (list as readonly string[]).includes(v) ? (v as T) : dflt;
  }

  bool(v: unknown, dflt: boolean): boolean {
    return typeof v === 'boolean' ? v : dflt;
  }

  /** One point; null when it is not a point (not a project). */
  point(p: unknown, brush: boolean): number[] | null {
    if (!Array.isArray(p) || p.length < 2) return null;
    const out: number[] = [];
    for (let k = 0; k < p.length && k < 3; k++) {
      const v = p[k];
      if (!isNum(v)) return null;
      if (k < 2) {
        const c = Math.max(-COORD, Math.min(COORD, v));
        if (c !== v) this.cut('number');
        out.push(c);
      } else if (brush) {
        out.push(Math.max(0, Math.min(1, v)));
      }
    }
    return out;
  }

  /** One stroke; null when it is not a stroke. */
  stroke(s: unknown, room: Room): Record<string, unknown> | null {
    if (!isObj(s)) return null;
    // A shape kept with its outline only reads as the closed ring the shapes tool writes.
    const src: unknown = !Array.isArray(s.pts) && s.tool === 'shape' && Array.isArray(s.poly) && s.poly.length ? [...s.poly, s.poly[0]] : s.pts;
    if (!Array.isArray(src)) return null;
    const tool = typeof s.tool === 'string' ? s.tool : 'pen';
    const out: Record<string, unknown> = {
      tool: ['pen', 'brush', 'nib', 'shape'].includes(tool) ? tool : 'pen',
      size: this.num(s.size, 0, 260, 90, false),
    };
    if (own(s, 'angle') && s.angle !== undefined) out.angle = this.num(s.angle, 0, 90, 30, false);
    const brush = out.tool === 'brush';
    const pts: number[][] = [];
    const take = Math.min(src.length, LIMITS.strokePoints, room.left);
    for (let k = 0; k < src.length; k++) {
      const p = this.point(src[k], brush);
      if (!p) return null;
      if (k < take) pts.push(p);
    }
    if (take < src.length) room.cut = true;
    room.left -= pts.length;
    out.pts = pts;
    if (out.tool === 'shape') {
      out.op = this.pick(s.op, ['add', 'sub', 'int'], 'add');
      out.kind = this.pick(s.kind, ['rect', 'ellipse', 'poly', 'line', 'path'], 'poly');
      if (Array.isArray(s.poly)) {
        const poly: number[][] = [];
        for (const q of s.poly.slice(0, LIMITS.strokePoints)) {
          const p = this.point(q, false);
          if (!p) return null;
          poly.push(p);
        }
        out.poly = poly;
      }
    }
    return out;
  }

  /** One glyph record; undefined when it is not one (not a project), null for a null entry. */
  glyph(g: unknown): GlyphRecord | null | undefined {
    if (g === null) return null;
    if (!isObj(g)) return undefined;
    const out: GlyphRecord = {};
    if (g.hand !== undefined) {
      if (!Array.isArray(g.hand)) return undefined;
      const room: Room = { left: Math.min(LIMITS.glyphPoints, LIMITS.points - this.points), cut: false };
      const hand: Record<string, unknown>[] = [];
      for (let k = 0; k < g.hand.length; k++) {
        const s = this.stroke(g.hand[k], room);
        if (!s) return undefined;
        if (k >= LIMITS.strokes) room.cut = true;
        else if ((s.pts as unknown[]).length) hand.push(s);
      }
      if (room.cut) this.cut('glyph');
      this.points += hand.reduce((n, s) => n + (s.pts as unknown[]).length, 0);
      this.work += hand.length;
      // every stroke was past the limits: nothing of the drawing is left
      if (room.cut && !hand.length && g.svg === undefined) return null;
      out.hand = hand as unknown as GlyphRecord['hand'];
    }
    if (g.svg !== undefined) {
      if (typeof g.svg !== 'string') return undefined;
      if (g.svg.length > LIMITS.svg) this.cut('glyph');
      else out.svg = g.svg;
    }
    if (g.gen === true) out.gen = true;
    if (typeof g.from === 'string') out.from = this.text(g.from, 60, 'other');
    if (g.place === 'template' || g.place === 'fit' || g.place === null) out.place = g.place;
    if (g.lsb !== undefined) out.lsb = this.num(g.lsb, -100, 400, 50);
    if (g.rsb !== undefined) out.rsb = this.num(g.rsb, -100, 400, 50);
    if (g.size !== undefined) out.size = this.num(g.size, 0.1, 1.6, 1, false);
    if (g.raise !== undefined) out.raise = this.num(g.raise, -400, 600, 0);
    const lines = ['desc', 'base', 'x', 'cap', 'asc'];
    if (typeof g.bottom === 'string' && lines.includes(g.bottom)) out.bottom = g.bottom;
    if (typeof g.top === 'string' && lines.includes(g.top)) out.top = g.top;
    return out;
  }

  /** A map of code point to glyph record; null when it is not one. */
  *glyphMap(m: unknown): Generator<void, Record<string, GlyphRecord> | null, void> {
    if (!isObj(m)) return this.lenient ? {} : null;
    const out: Record<string, GlyphRecord> = {};
    let n = 0;
    for (const k of Object.keys(m)) {
      this.work++;
      const g = this.glyph(m[k]);
      if (g === undefined && !this.lenient) return null;
      if (g === undefined) this.cut('glyph');
      if (!g) continue;
      if (this.work > 256) {
        this.work = 0;
        yield;
      }
      if (!cpKey(k)) {
        this.cut('glyph');
        continue;
      }
      if (n >= LIMITS.glyphs) {
        this.cut('glyph');
        continue;
      }
      out[String(Number(k))] = g;
      n++;
    }
    return out;
  }

  cps(v: unknown, max: number): number[] {
    if (!Array.isArray(v)) return [];
    const out = v.filter(isCp);
    if (out.length > max) this.cut('also', out.length - max);
    return out.slice(0, max);
  }

  *project(v: Record<string, unknown>): Generator<void, FontProject | null, void> {
    const fresh = newProject();
    const glyphs = yield* this.glyphMap(v.glyphs);
    if (!glyphs) return null;
    const p: FontProject = { ...fresh, glyphs };

    let over: Record<string, Record<string, GlyphRecord>> = {};
    if (v.over !== undefined && v.over !== null) {
      if (!isObj(v.over) && !this.lenient) return null;
      let n = 0;
      for (const k of isObj(v.over) ? Object.keys(v.over) : []) {
        const m = (v.over as Record<string, unknown>)[k];
        if (m === null || m === undefined) continue;
        const map = yield* this.glyphMap(m);
        if (!map) return null;
        if (!STYLE_KEY.test(k) || n >= LIMITS.styles) {
          this.cut('style');
          continue;
        }
        over[k] = map;
        n++;
      }
    } else {
      over = {};
    }
    p.over = over;

    // texts
    p.name = this.text(v.name, TEXT_LIMITS.name, 'name');
    p.designer = this.text(v.designer, TEXT_LIMITS.designer, 'designer');
    p.designerURL = this.text(v.designerURL, TEXT_LIMITS.designerURL, 'designerURL');
    p.version = this.text(v.version, TEXT_LIMITS.version, 'version', false, fresh.version);
    p.copyright = this.text(v.copyright, TEXT_LIMITS.copyright, 'copyright');
    p.license = this.text(v.license, TEXT_LIMITS.license, 'license', true);
    p.description = this.text(v.description, TEXT_LIMITS.description, 'description', true);
    p.extra = this.text(v.extra, TEXT_LIMITS.extra, 'extra', true);
    p.tryText = this.text(v.tryText, TEXT_LIMITS.tryText, 'tryText', true, fresh.tryText);

    // choices
    p.lic = this.pick(v.lic, ['ofl', 'arr', 'custom'], 'ofl');
    p.guide = typeof v.guide === 'string' && ['sans', 'serif', 'slab', 'mono', 'black', 'script', 'hand', 'display'].includes(v.guide) ? v.guide : null;
    p.place = this.pick(v.place, ['template', 'fit'], 'template');
    p.filter = this.pick(v.filter, ['all', 'todo', 'drawn', 'built'], 'all');
    p.uFilter = this.pick(v.uFilter, ['all', 'custom', 'changed'], 'all');
    p.group = typeof v.group === 'string' && /^[A-Za-z0-9_-]{1,32}$/.test(v.group) ? v.group : 'all';
    if (typeof v.mode === 'string' && ['sketch', 'draft', 'studio', 'foundry'].includes(v.mode)) p.mode = v.mode;
    for (const k of ['auto', 'mono', 'kernFam', 'liga', 'ss01'] as const) p[k] = this.bool(v[k], fresh[k] as boolean);
    if (typeof v.autoNext === 'boolean') p.autoNext = v.autoNext;
    if (typeof v.publish === 'boolean') p.publish = v.publish;

    // numbers
    const m = isObj(v.m) ? v.m : {};
    p.m = {
      asc: this.num(m.asc, 500, 1000, fresh.m!.asc),
      cap: this.num(m.cap, 400, 950, fresh.m!.cap),
      x: this.num(m.x, 250, 800, fresh.m!.x),
      desc: this.num(m.desc, -450, -50, fresh.m!.desc),
    };
    p.side = this.num(v.side, -100, 400, fresh.side!);
    p.word = this.num(v.word, 0, 1000, fresh.word!);
    p.gap = this.num(v.gap, 0, 600, fresh.gap!);
    p.ulPos = this.num(v.ulPos, -300, 0, fresh.ulPos!);
    p.ulThick = this.num(v.ulThick, 10, 150, fresh.ulThick!);
    p.stPos = v.stPos === null || v.stPos === undefined ? null : this.num(v.stPos, 100, 600, 250);
    p.stThick = this.num(v.stThick, 10, 150, fresh.stThick!);
    p.monoW = this.num(v.monoW, 300, 1000, fresh.monoW!);
    p.trySize = this.num(v.trySize, 12, 200, fresh.trySize!);
    p.spaceSample = this.num(v.spaceSample, 0, 3, 0);
    p.step = this.num(v.step, 0, 13, 0);
    p.sel = isCp(v.sel) ? v.sel : fresh.sel;
    if (isNum(v.savedAt) && v.savedAt >= 0) p.savedAt = v.savedAt;
    if (typeof v.pid === 'string' && ID.test(v.pid)) p.pid = v.pid;
    if (typeof v.cloud === 'string' && ID.test(v.cloud)) p.cloud = v.cloud;

    // the drawing settings, formats and family
    const d = isObj(v.draw) ? v.draw : {};
    const fd = fresh.draw!;
    p.draw = {
      tool: this.pick(d.tool, ['pen', 'brush', 'nib', 'shape', 'eraser'], fd.tool),
      size: this.num(d.size, 8, 260, fd.size),
      angle: this.num(d.angle, 0, 90, fd.angle),
      smooth: this.num(d.smooth, 0, 100, fd.smooth),
      trace: this.bool(d.trace, fd.trace),
      skipBuilt: this.bool(d.skipBuilt, fd.skipBuilt),
      cp: isCp(d.cp) ? d.cp : fd.cp,
    };
    const f = isObj(v.fmt) ? v.fmt : {};
    const ff = fresh.fmt!;
    p.fmt = { ttf: this.bool(f.ttf, ff.ttf), web: this.bool(f.web, ff.web), ufo: this.bool(f.ufo, ff.ufo), hint: this.bool(f.hint, ff.hint) };

    const weightOk = (w: unknown): w is number => Number.isInteger(w) && (w as number) >= 100 && (w as number) <= 900 && (w as number) % 100 === 0;
    if (isObj(v.fam)) {
      const fam = v.fam;
      const weights = Array.isArray(fam.weights) ? [...new Set(fam.weights.filter(weightOk))].sort((a, b) => a - b) : [];
      const base = weightOk(fam.base) ? fam.base : weights[0] ?? 400;
      if (!weights.includes(base)) weights.push(base);
      const delta: Record<string, number> = {};
      if (isObj(fam.delta)) {
        for (const [k, dv] of Object.entries(fam.delta)) if (weightOk(Number(k)) && isNum(dv)) delta[String(Number(k))] = this.num(dv, -80, 120, 0);
      }
      p.fam = { base, weights: weights.sort((a, b) => a - b), italic: this.bool(fam.italic, true), slant: this.num(fam.slant, 4, 20, 12), delta };
      p.edit = typeof v.edit === 'string' && STYLE_KEY.test(v.edit) ? v.edit : String(base);
    } else {
      // a record from before families: its weight from its old style name
      const weight = v.style === 'Bold' || v.style === 'Bold Italic' ? 700 : v.style === 'Light' ? 300 : 400;
      p.fam = { base: weight, weights: [weight], italic: false, slant: 12, delta: {} };
      p.edit = String(weight);
    }

    // character sets (records from before the format number take typographic punctuation with punctuation)
    if (isObj(v.sets)) {
      const sets: Record<string, boolean> = {};
      const keys = Object.keys(v.sets);
      for (const k of keys.slice(0, LIMITS.sets)) if (/^[A-Za-z0-9_-]{1,32}$/.test(k) && typeof v.sets[k] === 'boolean') sets[k] = v.sets[k] as boolean;
      if (keys.length > LIMITS.sets) this.cut('other');
      if (v.v === undefined && sets.punct) sets.pim = true;
      p.sets = sets;
    }

    // the maps and lists keyed by characters
    const names: Record<string, string> = {};
    if (isObj(v.names)) {
      let n = 0;
      for (const [k, nm] of Object.entries(v.names)) {
        if (!cpKey(k) || typeof nm !== 'string') continue;
        if (!GLYPH_NAME.test(nm) || n >= LIMITS.glyphs) {
          this.cut('gname');
          continue;
        }
        names[String(Number(k))] = nm;
        n++;
      }
    }
    p.names = names;
    const also: Record<string, number[]> = {};
    if (isObj(v.also)) {
      let n = 0;
      for (const [k, list] of Object.entries(v.also)) {
        if (!cpKey(k) || !Array.isArray(list)) continue;
        if (n >= LIMITS.glyphs) {
          this.cut('also');
          continue;
        }
        also[String(Number(k))] = this.cps(list, LIMITS.also);
        n++;
      }
    }
    p.also = also;

    const list = <T>(src: unknown, max: number, kind: string, one: (x: Record<string, unknown>) => T | null): T[] => {
      if (!Array.isArray(src)) return [];
      const out: T[] = [];
      for (const x of src) {
        const r = isObj(x) ? one(x) : null;
        if (!r) continue;
        if (out.length >= max) {
          this.cut(kind);
          continue;
        }
        out.push(r);
      }
      return out;
    };
    p.custom = list(v.custom, LIMITS.custom, 'custom', (x) => (isCp(x.cp) ? { cp: x.cp, label: this.text(x.label, 60, 'custom') } : null));
    p.kern = list(v.kern, LIMITS.kern, 'kern', (x) => (isCp(x.a) && isCp(x.b) && isNum(x.v) ? { a: x.a, b: x.b, v: this.num(x.v, -300, 150, -40) } : null));
    const glyphOrNull = (g: unknown, kind: string): GlyphRecord | null => {
      if (g === undefined) return null;
      const r = this.glyph(g);
      if (r === undefined) {
        this.cut(kind);
        return null;
      }
      return r;
    };
    const idOf = (x: Record<string, unknown>): string | null => (typeof x.id === 'string' && ID.test(x.id) ? x.id : null);
    p.ligs = list(v.ligs, LIMITS.ligs, 'lig', (x) => {
      const id = idOf(x);
      const seq = Array.isArray(x.seq) ? x.seq.filter(isCp) : [];
      return id && seq.length >= 2 && seq.length <= 4 ? { id, seq, g: glyphOrNull(x.g, 'lig') } : null;
    });
    p.alts = list(v.alts, LIMITS.alts, 'alt', (x) => {
      const id = idOf(x);
      return id && isCp(x.cp) ? { id, cp: x.cp, g: glyphOrNull(x.g, 'alt') } : null;
    });

    if (isObj(v.playback)) {
      const pb = v.playback;
      p.playback = { on: this.bool(pb.on, false), speed: this.num(pb.speed, 0.25, 3, 1, false), human: this.num(pb.human, 0, 1, 0.5, false) };
    }
    if (isObj(v.fromJar)) {
      const j = v.fromJar;
      p.fromJar = { at: isNum(j.at) ? j.at : 0, fill: this.text(j.fill, 40, 'other'), drawn: this.num(j.drawn, 0, LIMITS.glyphs, 0) };
    }

    // fields of other builds: small values only
    const known = new Set(Object.keys(p).concat(['v', 'style']));
    for (const k of Object.keys(v)) {
      if (known.has(k) || k === '__proto__') continue;
      // a lesson's practice mark stays only on the working key it was set on
      if (k === 'practice' && !this.lenient) continue;
      const x = v[k];
      if (typeof x === 'boolean' || isNum(x) || x === null || (typeof x === 'string' && x.length <= LIMITS.unknownText)) p[k] = x;
    }
    p.v = PROJECT_FORMAT;
    return p;
  }
}

/** Bounds a project object (already parsed); null when it is not a project. */
export function* boundProject(v: unknown, lenient = false): Generator<void, { project: FontProject; cut: string[] } | null, void> {
  if (!isObj(v)) return null;
  const b = new Bounder(lenient);
  const project = yield* b.project(v);
  return project ? { project, cut: cutWords(b.cuts) } : null;
}

/**
 * Bounds a project at once: a caller's text (strict), or a stored record
 * (lenient: a record without drawings, or with a malformed one, still opens).
 */
export function boundProjectNow(v: unknown, lenient = false): { project: FontProject; cut: string[] } | null {
  return runAll(boundProject(v, lenient));
}

/** Reads the text of a project file: {"kernwell": 1, "project": …}. */
export function* readProjectText(text: string): Generator<void, ReadOutcome, void> {
  if (text.length > FILE_MAX_BYTES) return { ok: false, reason: MSG_TOO_BIG };
  let v: unknown;
  try {
    v = yield* parseJson(text, { depth: MAX_DEPTH });
  } catch (e) {
    if (e instanceof JsonError) return { ok: false, reason: MSG_NOT_PROJECT };
    throw e;
  }
  if (!isObj(v)) return { ok: false, reason: MSG_NOT_PROJECT };
  const r = yield* boundProject(v.project);
  return r ? { ok: true, project: r.project, cut: r.cut } : { ok: false, reason: MSG_NOT_PROJECT };
}

/**
 * Reads a project file (or its text) in slices: its size is looked at before
 * anything is read, and the page is never held up longer than a slice.
 */
export async function readProjectFile(file: Blob | string, opt: SliceOptions = {}): Promise<ReadOutcome> {
  let text: string;
  if (typeof file === 'string') {
    text = file;
  } else {
    if (file.size > FILE_MAX_BYTES) return { ok: false, reason: MSG_TOO_BIG };
    try {
      text = await file.text();
    } catch {
      return { ok: false, reason: MSG_UNREADABLE };
    }
  }
  return runSliced(readProjectText(text), opt);
}
