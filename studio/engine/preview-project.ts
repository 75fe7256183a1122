// The project as a preview builder off the page's thread keeps it: each new copy is laid
// over the one kept, drawings that did not change keep their records (and with them the
// outlines worked out for them), and only what changed is worked out again.
import type { FontProject } from '../../shared/library/types';
import type { GlyphEngine } from '../glyphs/types';

/** Fields a preview does not depend on: a change to these keeps every outline. */
const PASSING = new Set(['savedAt', 'step', 'sel', 'draw', 'filter', 'group', 'edit', 'tryText', 'trySize', 'fromJar']);

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => !!v && typeof v === 'object' && !Array.isArray(v);
const same = (a: unknown, b: unknown): boolean => a === b || JSON.stringify(a) === JSON.stringify(b);

/**
 * Lays `next` over `kept` (changing `kept` in place, which the engine reads) and tells the
 * engine what changed: the characters whose drawings differ, or everything when a setting
 * the outlines depend on differs.
 */
export function layOver(kept: FontProject, next: FontProject, engine: GlyphEngine): void {
  const a = kept as Rec, b = next as Rec;
  let all = false;
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (k === 'glyphs' || k === 'over') continue;
    if (!PASSING.has(k) && !same(a[k], b[k])) all = true;
    if (k in b) a[k] = b[k];
    else delete a[k];
  }
  const changed = new Set<string>();
  /** Keeps the old record where a drawing is the same, so its outline stays worked out. */
  const merge = (old: unknown, now: unknown): Rec | undefined => {
    if (!isRec(now)) {
      if (isRec(old)) for (const k of Object.keys(old)) changed.add(k);
      return now as undefined;
    }
    const o = isRec(old) ? old : {};
    const out: Rec = {};
    for (const k of new Set([...Object.keys(o), ...Object.keys(now)])) {
      if (k in now && k in o && same(o[k], now[k])) out[k] = o[k];
      else {
        changed.add(k);
        if (k in now) out[k] = now[k];
      }
    }
    return out;
  };
  a.glyphs = merge(a.glyphs, b.glyphs);
  if (isRec(b.over)) {
    const oldOver = isRec(a.over) ? a.over : {};
    const over: Rec = {};
    for (const s of new Set([...Object.keys(oldOver), ...Object.keys(b.over)])) {
      const m = merge(oldOver[s], b.over[s]);
      if (m !== undefined) over[s] = m;
    }
    a.over = over;
  } else {
    if (isRec(a.over)) for (const m of Object.values(a.over)) if (isRec(m)) for (const k of Object.keys(m)) changed.add(k);
    if ('over' in b) a.over = b.over;
    else delete a.over;
  }
  if (all) engine.changed();
  else if (changed.size) engine.changed([...changed].map((k) => (/^\d+$/.test(k) ? Number(k) : k)));
  else engine.changed([]);
}
