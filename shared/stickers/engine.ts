// PimStickers over a given storage, clock and page: the check, the flags, the
// moments every page marks, and saying new stickers (or keeping them unsaid for
// the next page that is shown and is not the studio).
import type { KeyStore } from '../store-kit/storage';
import { iso } from '../days/days';
import { readRecord, sealCounts } from '../ranks/record';
import type { RankRecord } from '../ranks/types';
import { type ProjectFacts, KEYS, flagOn, holds, projectCache, projectFacts, readObject, workOut } from './facts';
import { LIST, ROOMS } from './list';
import { bumpFlag, dropUnsaid, earn, markFlag, okName, queueUnsaid, readEarned, readUnsaid, setFlag } from './store';
import type { Facts, PimStickersApi, Rule } from './types';

export const FLAG_MS = 250;
export const COUNT_MS = 400;
export const SAVED_MS = 1500;
export const START_MS = 1200;
export const VALUES_MS = 8000;
export const FROM_TOAST_MS = 900;

export const LAST_DAY_KEY = 'kernwell:last-day';
export const PROFILE_KEY = 'kernwell:profile';
export const FROM_KEY = 'kernwell:from';

export interface StickerPage {
  /** the page's own storage (local) */
  store: () => KeyStore | null;
  now?: () => number;
  setTimeout?: (run: () => void, ms: number) => unknown;
  clearTimeout?: (id: unknown) => void;
  /** the current rank's id, from the site's ranks when they are on the page */
  rankOf?: (record: RankRecord) => string | null;
  /** the working project as the page holds it (the studio), saved as it stands; else it is read from storage */
  project?: () => unknown;
  /** the studio: a drawing frame is on the page, so nothing may interrupt the pen */
  isStudio: () => boolean;
  /** the page is shown to the person */
  isShown: () => boolean;
  /** shows the pill for stickers newly earned */
  say: (keys: string[]) => void;
  /** sends "kernwell:stickers" with the keys newly earned */
  announce: (keys: string[]) => void;
}

export interface StickerEngine extends PimStickersApi {
  /** the check a page runs 1200 ms after it starts */
  start(): void;
  /** the page is being left: a pending check runs quietly and what it earns stays unsaid */
  leave(): void;
  /** the page may have come into view: say what is unsaid */
  shownChanged(): void;
  /** a studio save happened ("kernwell:saved") */
  saved(): void;
  /** storage changed on another page */
  storageChanged(key: string | null): void;
}

export function createStickers(page: StickerPage): StickerEngine {
  const now = page.now ?? Date.now;
  const later = page.setTimeout ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const cancel = page.clearTimeout ?? ((id: unknown) => clearTimeout(id as ReturnType<typeof setTimeout>));
  const project = projectCache();
  let earnedNow: Record<string, number> = readEarned(page.store());
  let pending: unknown = null;
  let starting: unknown = null;
  const holdsSafely = (rule: Rule, f: Facts): boolean => {
    try {
      return holds(rule, f);
    } catch {
      return false;
    }
  };

  const facts = (): Facts | null => {
    try {
      const store = page.store();
      return workOut({
        store,
        now: now(),
        // The studio's own project, when the page holds it, spares reading and
        // parsing its stored copy (megabytes after a large import) on every save.
        project: (read): ProjectFacts => {
          const live = page.project?.();
          return live !== undefined && live !== null ? projectFacts(live) : project(read());
        },
        rankOf: page.rankOf ? (rec) => page.rankOf!(rec) : undefined,
        earned: readEarned(store),
        seals: (rec) => Object.values(sealCounts(rec as RankRecord)).reduce((a, b) => a + b, 0),
      });
    } catch {
      return null;
    }
  };

  /** Says stickers where they can be said; elsewhere they wait in the unsaid queue. */
  const sayOrKeep = (keys: string[]): void => {
    if (!keys.length) return;
    if (page.isStudio() || !page.isShown()) {
      queueUnsaid(page.store(), keys);
      return;
    }
    page.say(keys);
  };

  /**
   * Earns every sticker whose rule holds. "say" says them (or keeps them unsaid
   * in the studio and on a page not shown), "keep" puts them in the unsaid
   * queue, "quiet" does neither.
   */
  const run = (how: 'say' | 'keep' | 'quiet'): string[] => {
    const store = page.store();
    let fresh: string[] = [];
    // Two rounds: stickers earned in the first count toward "collector" and "halfbook".
    for (let round = 0; round < 2; round++) {
      const f = facts();
      if (!f) break;
      const had = readEarned(store);
      const due = LIST.filter((s) => !Object.prototype.hasOwnProperty.call(had, s.key) && holdsSafely(s.rule, f)).map((s) => s.key);
      if (!due.length) break;
      fresh = fresh.concat(earn(store, due, now()));
    }
    earnedNow = readEarned(store);
    if (!fresh.length) return [];
    if (how === 'keep') queueUnsaid(store, fresh);
    else if (how === 'say') sayOrKeep(fresh);
    try {
      page.announce(fresh);
    } catch {
      /* a listener's failure is its own */
    }
    return fresh;
  };

  const soon = (ms: number): void => {
    if (pending !== null) cancel(pending);
    pending = later(() => {
      pending = null;
      run('say');
    }, ms);
  };

  const sayUnsaid = (): void => {
    if (page.isStudio() || !page.isShown()) return;
    const store = page.store();
    const keys = readUnsaid(store);
    if (!keys.length) return;
    dropUnsaid(store, keys);
    page.say(keys);
  };

  const engine: StickerEngine = {
    LIST,
    get earned() {
      return { ...earnedNow };
    },
    check: (quiet) => run(quiet ? 'quiet' : 'say'),
    facts,
    flag(name, value) {
      const changed = setFlag(page.store(), name, value, now());
      if (okName(name)) soon(FLAG_MS);
      return changed;
    },
    bump(name, by) {
      const n = bumpFlag(page.store(), name, typeof by === 'number' && Number.isFinite(by) ? by : 1);
      if (okName(name)) soon(COUNT_MS);
      return n;
    },
    mark(group, key) {
      const fresh = markFlag(page.store(), group, key, now());
      if (okName(group) && okName(key)) soon(COUNT_MS);
      return fresh;
    },
    start() {
      if (starting !== null) return;
      // The start's check says what it earns together with what earlier pages
      // could not say, once this page is shown.
      starting = later(() => {
        starting = null;
        if (pending !== null) cancel(pending);
        pending = null;
        run('keep');
        sayUnsaid();
      }, START_MS);
    },
    leave() {
      if (pending === null && starting === null) return;
      if (pending !== null) cancel(pending);
      if (starting !== null) cancel(starting);
      pending = null;
      starting = null;
      run('keep');
    },
    shownChanged() {
      sayUnsaid();
    },
    saved() {
      const h = new Date(now()).getHours();
      const store = page.store();
      if (h < 4) setFlag(store, 'night', undefined, now());
      else if (h < 7) setFlag(store, 'dawn', undefined, now());
      soon(SAVED_MS);
    },
    storageChanged(key) {
      if (key === null || key === KEYS.stickers) earnedNow = readEarned(page.store());
    },
  };
  return engine;
}

// ---- moments every page marks ----

export interface Moments {
  /** the page's path */
  path: string;
  /** the page's query */
  search: string;
  standalone: boolean;
  session: () => KeyStore | null;
  toast: (title: string, body: string, sticker: string, ms: number) => void;
}

/** The page's name: its path's last part without ".html", "index" for the root. */
export function pageName(path: string): string {
  const last = path.replace(/\/+$/, '').split('/').pop() ?? '';
  return last.replace(/\.html$/, '') || 'index';
}

/** An inviter's handle, kept to letters, digits, underscores, dots and dashes, at most 24 characters. */
export function cleanHandle(v: string | null | undefined): string {
  return typeof v === 'string' ? v.replace(/[^A-Za-z0-9_.-]/g, '').slice(0, 24) : '';
}

export function hasProfile(store: KeyStore | null): boolean {
  let v: unknown;
  try {
    const text = store ? store.getItem(PROFILE_KEY) : null;
    v = text ? JSON.parse(text) : null;
  } catch {
    return false;
  }
  if (!v || typeof v !== 'object' || Array.isArray(v)) return false;
  const p = v as Record<string, unknown>;
  const filled = (x: unknown): boolean => typeof x === 'string' && x.trim() !== '';
  return filled(p.name) || filled(p.handle);
}

/** The moments of a page's start: its room, an invite, a return on another day, an installed app, the values page. */
export function markMoments(s: StickerEngine, page: StickerPage, m: Moments): void {
  const later = page.setTimeout ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const now = page.now ?? Date.now;
  const store = page.store();
  const name = pageName(m.path);
  if ((ROOMS as readonly string[]).includes(name)) s.mark('rooms', name);

  let from: string | null = null;
  try {
    from = new URLSearchParams(m.search).get('from');
  } catch {
    from = null;
  }
  const handle = cleanHandle(from);
  if (handle && handle !== 'home') {
    for (const st of [m.session(), store]) {
      try {
        st?.setItem(FROM_KEY, handle);
      } catch {
        /* kept where it could be */
      }
    }
    later(() => m.toast('@' + handle + ' invited you.', 'Join and you both get a sticker.', 'invited', 4200), FROM_TOAST_MS);
  }

  const today = iso(now());
  let last: string | null = null;
  try {
    last = store ? store.getItem(LAST_DAY_KEY) : null;
  } catch {
    last = null;
  }
  if (last !== today) {
    const flags = readObject(store, KEYS.flags);
    const verified = Object.prototype.hasOwnProperty.call(flags, 'verified') && flagOn(flags.verified);
    if (last && /^\d{4}-\d{2}-\d{2}$/.test(last) && last < today && (hasProfile(store) || verified)) s.flag('returning');
    try {
      store?.setItem(LAST_DAY_KEY, today);
    } catch {
      /* seen again tomorrow */
    }
  }
  if (m.standalone) s.flag('homescreen');
  if (name === 'values') later(() => s.flag('values'), VALUES_MS);
}

