// The daily edition's rules that need no page: the posts read from the
// sample, today's stored reactions, a pad's rest after misses, sentences
// and safe addresses.
import { SHAPES, type Shape } from './recognize';

export const FEED_KEY = 'kernwell:feed';
export const REACTS_KEY = 'kernwell:reacts';
export const REST_KEY = 'kernwell:feed-rest';
export const AWAY_KEY = 'kernwell:away';

export const TAGS: Record<string, string> = {
  feed_tag: 'The feed',
  history: 'History',
  strokes: 'Strokes',
  order: 'Order',
  tools: 'Tools',
  styles: 'Styles',
  technical: 'Technical',
  business: 'Business',
  language: 'Language',
  special: 'Special',
  famous_fonts: 'Famous fonts',
  famous_logos: 'Famous logos',
};
export const CTA: Record<string, string> = {
  try_sketch: 'studio.html',
  replay_strokes: 'animation.html',
  browse_marketplace: 'marketplace.html',
  next_post: '#',
};

export interface Ref {
  publisher: string;
  title: string;
  url: string;
  year: string;
}
export interface Post {
  id: string;
  tag: string;
  difficulty: string;
  spine: boolean;
  hook: string;
  body: string;
  quoted: boolean;
  attribution: string;
  visual: { type: 'none' | 'glyph' | 'animation'; word: string; font: 'display' | 'nib' | 'textura' };
  pim_line: string;
  cta: { type: string; label: string } | null;
  shape: Shape;
  refs: Ref[];
  mine: Shape | null;
}

const str = (v: unknown, max = 2000): string => (typeof v === 'string' ? v.slice(0, max) : typeof v === 'number' ? String(v) : '');
const obj = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const isShape = (v: unknown): v is Shape => SHAPES.includes(v as Shape);

/** Only an https address is a link; anything else goes nowhere. */
export function safeUrl(u: unknown): string {
  try {
    const url = new URL(str(u));
    return url.protocol === 'https:' ? url.href : '#';
  } catch {
    return '#';
  }
}

/** The posts of an edition's text: an empty list when it is not a JSON list. */
export function readPosts(text: string | null | undefined): Post[] {
  let v: unknown;
  try {
    v = JSON.parse(text ?? '');
  } catch {
    return [];
  }
  if (!Array.isArray(v)) return [];
  return v.slice(0, 50).map((raw, i): Post => {
    const o = obj(raw);
    const vis = obj(o.visual);
    const vt = vis.type === 'glyph' || vis.type === 'animation' ? vis.type : 'none';
    const font = vis.font === 'nib' || vis.font === 'textura' ? vis.font : 'display';
    const cta = obj(o.cta);
    return {
      id: str(o.id, 80) || `post-${i + 1}`,
      tag: str(o.tag, 40),
      difficulty: str(o.difficulty, 40),
      spine: o.spine === true,
      hook: str(o.hook, 300),
      body: str(o.body),
      quoted: o.quoted === true,
      attribution: str(o.attribution, 200),
      visual: { type: str(vis.word, 40) ? vt : 'none', word: str(vis.word, 40), font },
      pim_line: str(o.pim_line, 400),
      cta: str(cta.label, 80) ? { type: str(cta.type, 40), label: str(cta.label, 80) } : null,
      shape: isShape(o.shape) ? o.shape : 'heart',
      refs: (Array.isArray(o.refs) ? o.refs : []).slice(0, 12).map((r) => {
        const ro = obj(r);
        return { publisher: str(ro.publisher, 200), title: str(ro.title, 300), url: safeUrl(ro.url), year: str(ro.year, 12) };
      }),
      mine: isShape(o.mine) ? o.mine : null,
    };
  });
}

/** Today's local date, YYYY-MM-DD. */
export function dayOf(d: Date): string {
  const p = (n: number): string => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

export interface FeedDay {
  day: string;
  r: Record<string, Shape>;
  lines: Record<string, string>;
}

/** Today's reactions and answers; a stored day other than today starts empty. */
export function readDay(raw: string | null, today: string): FeedDay {
  const empty = { day: today, r: {}, lines: {} };
  let v: unknown;
  try {
    v = JSON.parse(raw ?? '');
  } catch {
    return empty;
  }
  const o = obj(v);
  if (o.day !== today) return empty;
  const r: Record<string, Shape> = {};
  for (const [k, s] of Object.entries(obj(o.r))) if (isShape(s)) r[k] = s;
  const lines: Record<string, string> = {};
  for (const [k, g] of Object.entries(obj(o.lines))) if (typeof g === 'string' && GLYPHS.includes(g)) lines[k] = g;
  return { day: today, r, lines };
}

export const GLYPHS = ['heart', 'check', 'star', 'circle', 'underline'];

/** A count kept as text: a whole number, else 0. */
export function readCount(raw: string | null): number {
  const n = Number(raw);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

// ---- a pad's rest after misses ----

export const REST_MS = 30_000;
export const AWAY_S = 120;

export interface Rest {
  fails: number;
  round: number;
  until: number;
  locked: boolean;
  away: number;
  reacts: number;
}
const fresh = (): Rest => ({ fails: 0, round: 0, until: 0, locked: false, away: 0, reacts: 0 });

export function readRest(v: unknown): Rest {
  const o = obj(v);
  const n = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
  return { fails: n(o.fails), round: n(o.round), until: n(o.until), locked: o.locked === true, away: n(o.away), reacts: n(o.reacts) };
}

/** A miss: five in a row rest the pad, 30 seconds the first time, then until the person has been elsewhere. */
export function miss(r: Rest | null, now: number, away: number, reacts: number): Rest {
  const next = { ...(r ?? fresh()) };
  next.fails += 1;
  if (next.fails >= 5) {
    next.fails = 0;
    next.round += 1;
    if (next.round === 1) next.until = now + REST_MS;
    else Object.assign(next, { locked: true, away, reacts });
  }
  return next;
}

export type RestState = { kind: 'open' } | { kind: 'rest'; seconds: number } | { kind: 'locked' };

/** Whether the pad is open; a rest further off than its own length (the clock moved back) is over. */
export function restState(r: Rest | null, now: number, away: number, reacts: number): RestState {
  if (!r) return { kind: 'open' };
  if (r.locked && away - r.away < AWAY_S && reacts - r.reacts < 2) return { kind: 'locked' };
  const left = r.until - now;
  if (left > 0 && left <= REST_MS) return { kind: 'rest', seconds: Math.ceil(left / 1000) };
  return { kind: 'open' };
}

export const restSay = (s: RestState): string =>
  s.kind === 'rest'
    ? `Rest your hand. Back in ${s.seconds} seconds.`
    : s.kind === 'locked'
      ? 'This one can wait. Read on, react to a couple of others, and it will be ready again.'
      : '';

/** A post's text as sentences: after ".", "!", "?" or a closing quote, before a capital, a digit or an opening quote. */
export function sentences(text: string): string[] {
  return text
    .split(/(?<=[.!?\u201d"])\s+(?=[A-Z0-9\u201c"])/)
    .map((s) => s.trim())
    .filter(Boolean);
}
