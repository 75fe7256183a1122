// The normal form of a document: what every reader puts a stored record into
// before using it, whatever version or damage it comes with. Pure: the record
// passed in is never changed.

import type { Align, DocRecord, Layer, LayerMotion, Paragraph, StyleEntry, StyleKind } from './types';
import { isPageKey, styleDefaults } from './pages';
import { makeId } from '../../shared/store-kit/ids';

export const DOC_FORMAT = 2;
export const HOUSE_DISPLAY = 'house:display';

const STYLE_KINDS: readonly StyleKind[] = ['title', 'heading', 'body'];
const ALIGNS: readonly Align[] = ['left', 'center', 'right', 'justify'];
const SHAPES = ['rect', 'ellipse', 'line', 'triangle', 'star'] as const;

/** Layer motions: their own length and whether only text can have them. */
export const MOTION_TYPES: Readonly<Record<string, { dur: number; textOnly: boolean }>> = Object.freeze({
  fade: { dur: 700, textOnly: false },
  rise: { dur: 800, textOnly: false },
  pop: { dur: 650, textOnly: false },
  slide: { dur: 800, textOnly: false },
  write: { dur: 2400, textOnly: true },
  wave: { dur: 1400, textOnly: true },
  bounce: { dur: 1400, textOnly: true },
  type: { dur: 1600, textOnly: true },
});

export const newLayerId = (now = Date.now()) => makeId('b', 3, now);

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const HEX = /^#[0-9a-f]{6}$/i;

/** A valid hex colour in lower case, or null. */
export function hexOrNull(v: unknown): string | null {
  return typeof v === 'string' && HEX.test(v) ? v.toLowerCase() : null;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : v == null ? '' : String(v));
const atLeast = (v: unknown, min: number, missing: number) => {
  const n = num(v);
  return n === null ? missing : Math.max(min, n);
};
const clampOr = (v: unknown, lo: number, hi: number, missing: number) => {
  const n = num(v);
  return n === null ? missing : clamp(n, lo, hi);
};

function normalStyle(stored: unknown, def: StyleEntry): StyleEntry {
  const s = isObj(stored) ? stored : {};
  const size = num(s.size) || def.size;
  const lead = num(s.lead) || def.lead;
  return {
    ...s,
    font: typeof s.font === 'string' && s.font ? s.font : def.font,
    size: clamp(size, 4, 800),
    lead: clamp(lead, 0.7, 4),
    after: num(s.after) ?? def.after,
    color: hexOrNull(s.color),
  };
}

function normalFlow(flow: unknown): Paragraph[] {
  const out: Paragraph[] = [];
  for (const e of Array.isArray(flow) ? flow : []) {
    if (!isObj(e)) continue;
    if (e.s === 'break') out.push({ s: 'break' });
    else if (STYLE_KINDS.includes(e.s as StyleKind)) {
      out.push({ ...e, s: e.s as StyleKind, a: ALIGNS.includes(e.a as Align) ? (e.a as Align) : 'left', t: text(e.t) });
    }
  }
  if (!out.length || out[out.length - 1].s === 'break') out.push({ s: 'body', a: 'left', t: '' });
  return out;
}

function normalMotion(m: unknown, kind: string): LayerMotion | null {
  if (!isObj(m) || typeof m.type !== 'string' || !Object.prototype.hasOwnProperty.call(MOTION_TYPES, m.type)) return null;
  const t = MOTION_TYPES[m.type];
  if (t.textOnly && kind !== 'text') return null;
  const start = clamp(Math.round(num(m.start) ?? 0), 0, 120000);
  const dur = clamp(Math.round(num(m.dur) ?? t.dur), 100, 60000);
  return { type: m.type, start, dur };
}

function normalLayer(l: unknown, now: number): Layer | 'flow' | null {
  if (!isObj(l)) return null;
  if (l.kind === 'flow') return 'flow';
  const kind = l.kind;
  if (kind !== 'text' && kind !== 'shape' && kind !== 'image' && kind !== 'video') return null;
  const base = {
    ...l,
    id: typeof l.id === 'string' && l.id ? l.id : typeof l.id === 'number' ? String(l.id) : newLayerId(now),
    kind,
    p: Math.max(0, Math.floor(num(l.p) ?? 0)),
    x: num(l.x) ?? 0,
    y: num(l.y) ?? 0,
    opacity: clampOr(l.opacity, 0, 1, 1),
    hidden: l.hidden === true,
    motion: normalMotion(l.motion, kind),
  };
  if (kind === 'text') {
    return {
      ...base,
      kind,
      w: atLeast(l.w, 24, 200),
      font: typeof l.font === 'string' && l.font ? l.font : HOUSE_DISPLAY,
      size: clampOr(num(l.size) || null, 4, 800, 24),
      lead: clampOr(num(l.lead) || null, 0.7, 4, 1.15),
      a: ALIGNS.includes(l.a as Align) ? (l.a as Align) : 'left',
      t: text(l.t),
      color: hexOrNull(l.color),
    };
  }
  if (kind === 'shape') {
    return {
      ...base,
      kind,
      w: atLeast(l.w, 2, 100),
      h: atLeast(l.h, 2, 100),
      shape: SHAPES.includes(l.shape as (typeof SHAPES)[number]) ? (l.shape as (typeof SHAPES)[number]) : 'rect',
      fill: hexOrNull(l.fill),
      stroke: hexOrNull(l.stroke),
      sw: clampOr(l.sw, 0, 400, 0),
      radius: clampOr(l.radius, 0, 4000, 0),
    };
  }
  const ratio = num(l.ratio);
  return {
    ...base,
    kind,
    w: atLeast(l.w, 2, 100),
    h: atLeast(l.h, 2, 100),
    media: text(l.media),
    name: (typeof l.name === 'string' ? l.name : kind === 'image' ? 'Image' : 'Video').slice(0, 120),
    ratio: ratio && ratio > 0 ? ratio : 1,
  };
}

/** The record in its normal form (a new object; `stored` is left as it was). */
export function normalDoc(stored: unknown, now: number = Date.now()): DocRecord {
  const rec: Obj = isObj(stored) ? (JSON.parse(JSON.stringify(stored)) as Obj) : {};
  const page = isPageKey(rec.page) ? rec.page : 'letter';
  const paper = rec.paper === 'black' ? '#0b0b0b' : (hexOrNull(rec.paper) ?? '#ffffff');
  const defs = styleDefaults(page, HOUSE_DISPLAY);
  const storedStyles = isObj(rec.styles) ? rec.styles : {};
  const styles = {} as Record<StyleKind, StyleEntry>;
  for (const k of STYLE_KINDS) styles[k] = normalStyle(storedStyles[k], defs[k]);

  let rawLayers: unknown[];
  if (Array.isArray(rec.layers)) rawLayers = rec.layers;
  else {
    const boxes = Array.isArray(rec.boxes) ? rec.boxes : [];
    rawLayers = [{ id: 'flow', kind: 'flow' }, ...boxes.map((b) => (isObj(b) ? { ...b, kind: 'text' } : b))];
  }
  delete rec.boxes;

  const layers: Layer[] = [];
  const seen = new Set<string>(['flow']);
  let flows = 0;
  for (const raw of rawLayers) {
    const l = normalLayer(raw, now);
    if (l === null) continue;
    if (l === 'flow') {
      flows++;
      layers.push({ id: 'flow', kind: 'flow' });
      continue;
    }
    // Layer ids are unique in a document: a repeated id is given a new one.
    while (seen.has(l.id)) l.id = newLayerId(now);
    seen.add(l.id);
    layers.push(l);
  }
  if (flows !== 1) {
    const rest = layers.filter((l) => l.kind !== 'flow');
    layers.length = 0;
    layers.push({ id: 'flow', kind: 'flow' }, ...rest);
  }

  const colors = (Array.isArray(rec.colors) ? rec.colors : [])
    .map(hexOrNull)
    .filter((c): c is string => c !== null)
    .slice(0, 8);

  return { ...rec, page, paper, styles, flow: normalFlow(rec.flow), layers, colors, v: DOC_FORMAT } as DocRecord;
}
