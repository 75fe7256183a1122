// The tabs kept between runs: local storage "kernwell:desktop:tabs".

export const TABS_KEY = 'kernwell:desktop:tabs';

export type SavedKind = 'font' | 'motion' | 'doc';

export interface SavedTab {
  kind: SavedKind;
  id: string;
  title: string;
}

export interface SavedTabs {
  tabs: SavedTab[];
  active: string;
}

const KINDS: Record<string, SavedKind> = { font: 'font', motion: 'motion', animation: 'motion', doc: 'doc', document: 'doc' };

/** The kind a text names ("animation" and "document" being aliases), or null. */
export function kindOf(text: unknown): SavedKind | null {
  return typeof text === 'string' && Object.prototype.hasOwnProperty.call(KINDS, text) ? KINDS[text] : null;
}

/** The key prefix of a kind. */
export const PREFIX: Record<SavedKind, string> = { font: 'f', motion: 'm', doc: 'd' };

/** The key of a thing with an id. */
export function keyOf(kind: SavedKind, id: string): string {
  return PREFIX[kind] + ':' + id;
}

/**
 * The saved tabs read from the stored text: every usable tab once, in order.
 * Missing, unreadable or shapeless text gives no tabs and home active.
 */
export function readSaved(text: string | null): SavedTabs {
  const none: SavedTabs = { tabs: [], active: 'home' };
  if (text === null) return none;
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return none;
  }
  if (!data || typeof data !== 'object' || !Array.isArray((data as { tabs?: unknown }).tabs)) return none;
  const seen = new Set<string>();
  const tabs: SavedTab[] = [];
  for (const t of (data as { tabs: unknown[] }).tabs) {
    if (!t || typeof t !== 'object') continue;
    const rec = t as Record<string, unknown>;
    const kind = kindOf(rec.kind);
    if (!kind || typeof rec.id !== 'string' || rec.id === '') continue;
    const key = keyOf(kind, rec.id);
    if (seen.has(key)) continue;
    seen.add(key);
    tabs.push({ kind, id: rec.id, title: typeof rec.title === 'string' ? rec.title : '' });
  }
  const active = (data as { active?: unknown }).active;
  return { tabs, active: typeof active === 'string' ? active : 'home' };
}

/** The text to keep: tabs with an id in bar order, and the active key when it is kept. */
export function writeSaved(tabs: { kind: string; id: string | null; title: string }[], active: string): string {
  const kept: SavedTab[] = [];
  for (const t of tabs) {
    const kind = kindOf(t.kind);
    if (kind && t.id) kept.push({ kind, id: t.id, title: t.title });
  }
  const keys = new Set(kept.map((t) => keyOf(t.kind, t.id)));
  return JSON.stringify({ v: 1, tabs: kept, active: keys.has(active) ? active : 'home' });
}
