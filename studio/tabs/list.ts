// The stored list of open studio tabs: read defensively, at most three, the
// open project always in it.
import type { StudioTab } from './types';

export const TABS_KEY = 'kernwell:tabs';
export const MAX_TABS = 3;

/** The stored entries that have a string id, without repeats, at most three. */
export function cleanTabs(raw: unknown): StudioTab[] {
  const out: StudioTab[] = [];
  if (!Array.isArray(raw)) return out;
  for (const e of raw) {
    if (out.length >= MAX_TABS) break;
    if (!e || typeof e !== 'object') continue;
    const { id, name } = e as { id?: unknown; name?: unknown };
    if (typeof id !== 'string' || !id || id.length > 64 || out.some((t) => t.id === id)) continue;
    out.push({ id, name: typeof name === 'string' ? name.slice(0, 60) : '' });
  }
  return out;
}

/** The list with the open project in it: at the front when missing (cut to three), else renamed. */
export function withOpen(list: StudioTab[], open: StudioTab): StudioTab[] {
  const at = list.findIndex((t) => t.id === open.id);
  if (at >= 0) return list.map((t, i) => (i === at ? { id: t.id, name: open.name } : t));
  return [open, ...list].slice(0, MAX_TABS);
}

export function readTabs(store: Storage | null): StudioTab[] {
  try {
    const text = store?.getItem(TABS_KEY);
    return text ? cleanTabs(JSON.parse(text)) : [];
  } catch {
    return [];
  }
}

export function writeTabs(store: Storage | null, list: StudioTab[]): void {
  try {
    store?.setItem(TABS_KEY, JSON.stringify(list));
  } catch {
    /* the tabs show all the same */
  }
}

/** The "+" button's label. */
export function addLabel(n: number): string {
  return n + (n === 1 ? ' font open' : ' fonts open') + '. Open another';
}
