// Device data upgrades: runs inline in the head of every site page, right after
// the lights and before any other script. It keeps the device's stored data
// healthy (unreadable values set aside, caches dropped when storage runs low),
// runs the numbered upgrade steps once per device, keeps a small error log,
// notices a fresh build of the site, and shows what's new once per device.
// The build text is written in by the site build (see head.ts).
import type { Face, PimUpgradeApi, UpgradeNote, ErrorEntry } from './types';

(() => {
  const BUILD = '__KERNWELL_BUILD__';
  const P = 'kernwell:';
  const doc = document;
  const root = doc.documentElement;
  const w = window as unknown as Window & {
    PimUpgrade?: PimUpgradeApi;
    PimTip?: { toast?: (o: unknown) => unknown };
    PimAvatar?: { open?: () => unknown };
  } & Record<string, unknown>;

  // 1. Probe local storage; when it fails every read gives nothing.
  let ok = true;
  try { localStorage.getItem(P + 'ping'); } catch { ok = false; }
  const get = (k: string): string | null => {
    if (!ok) return null;
    try { return localStorage.getItem(P + k); } catch { return null; }
  };
  const put = (k: string, v: string): boolean => {
    if (!ok) return false;
    try { localStorage.setItem(P + k, v); return true; } catch { return false; }
  };
  const drop = (k: string): void => {
    if (!ok) return;
    try { localStorage.removeItem(P + k); } catch { /* nothing to do */ }
  };
  /** A write an upgrade step relies on: failing throws, so the step is put back. */
  const must = (k: string, v: string): void => {
    if (!ok) throw new Error('storage is not available');
    localStorage.setItem(P + k, v);
  };
  const readJson = <T>(k: string, fallback: T, valid: (v: unknown) => boolean): T => {
    const raw = get(k);
    if (raw === null) return fallback;
    try { const v = JSON.parse(raw); return valid(v) ? v as T : fallback; } catch { return fallback; }
  };
  const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

  // 2. The error log.
  const page = (location.pathname.split('/').pop() || '') || 'index';
  const tail = (src: string): string => (src.split(/[?#]/)[0].split('/').pop() || src);
  const log = (m?: unknown, s?: unknown): ErrorEntry[] => {
    const list = readJson<ErrorEntry[]>('errlog', [], Array.isArray);
    if (m === undefined) return list;
    list.push({ t: Date.now(), b: BUILD, p: page, m: String(m).slice(0, 200), s: String(s ?? '').slice(0, 60) });
    const kept = list.slice(-20);
    put('errlog', JSON.stringify(kept));
    return kept;
  };
  window.addEventListener('error', (e) => {
    if (!(e instanceof ErrorEvent) || !e.message) return;
    log(e.message, e.filename ? tail(e.filename) + ':' + e.lineno : 'page');
  });
  window.addEventListener('unhandledrejection', (e) => {
    const r = (e as PromiseRejectionEvent).reason as { code?: unknown; message?: unknown } | string | null | undefined;
    const code = r && typeof r === 'object' ? r.code : undefined;
    // A missing part is no error, and neither is the person closing the Save dialog.
    if (code === 'missing' || code === 'declined') return;
    const m = r && typeof r === 'object' && r.message ? r.message : r != null && typeof r !== 'object' && String(r) ? r : 'rejected';
    log(m, 'promise');
  });

  // Keys whose values are JSON, and caches that go first when storage is low.
  const JSON_KEYS = ['avatar', 'stickers', 'stk-hidden', 'profile', 'daily', 'practice', 'rank', 'ledger', 'game-runs', 'games', 'mevsme', 'feed', 'reacts', 'flags', 'tips', 'news-seen', 'upgraded'];
  // (a lesson's backup is no cache: it may hold the only copy of the working font)
  const CACHES = ['stk-counts', 'feed-rest'];
  const LOW = 3500000;

  /** Twice the characters of every kernwell key and its value: a UTF-16 byte count. */
  const size = (): number => {
    if (!ok) return 0;
    let n = 0;
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const k = localStorage.key(i);
        if (k === null || !k.startsWith(P)) continue;
        n += k.length + (localStorage.getItem(k) || '').length;
      }
    } catch { /* what was counted stands */ }
    return 2 * n;
  };

  // The face rules: each works on a copy.
  const HAIR: Record<number, number> = { 0: 0, 1: 1, 2: 2, 3: 3, 4: 5, 5: 6, 6: 7, 7: 13, 8: 17, 9: 11, 10: 12, 11: 21, 12: 19, 13: 16 };
  const EYES: Record<number, number> = { 0: 0, 1: 1, 2: 2, 3: 3, 4: 9, 5: 8 };
  const SHADE: Record<number, number> = { 0: 0, 1: 1, 2: 3, 3: 4, 4: 5 };
  const by = (table: Record<number, number>, x: unknown, other: number): number =>
    typeof x === 'number' && Object.prototype.hasOwnProperty.call(table, x) ? table[x] : other;
  const present = (f: Face, k: string): boolean => Object.prototype.hasOwnProperty.call(f, k) && f[k] !== undefined;
  const faceV2 = (face: Face): Face => {
    const f: Face = { ...face };
    if (present(f, 'hair')) f.hair = by(HAIR, f.hair, 2);
    if (present(f, 'eyes')) f.eyes = by(EYES, f.eyes, 0);
    if (f.brows === 4) f.brows = 5;
    if (present(f, 'shade')) f.shade = by(SHADE, f.shade, 2);
    f.v = 2;
    return f;
  };
  const clamp = (x: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, x));
  const faceV4 = (face: Face): Face => {
    const f: Face = { ...face };
    const n = Number(f.shade);
    const s = Math.round(Number.isFinite(n) ? n : 0);
    f.shade = f.v === 2 ? clamp(s, 0, 6) + 1 : clamp(s, 1, 7);
    if (!present(f, 'hairc')) f.hairc = 1;
    f.v = 4;
    return f;
  };
  const versionOf = (f: Face): number => (f.v === undefined || f.v === null ? 1 : Number(f.v));
  /** The stored face, or null when there is nothing to upgrade (absent, or not an object). */
  const storedFace = (): Face | null => {
    const raw = get('avatar');
    if (raw === null) return null;
    const v: unknown = JSON.parse(raw);
    return isObject(v) ? v as Face : null;
  };

  // The upgrade steps: append only; a step that has shipped is never edited.
  const STEPS: Array<{ id: string; keys: string[]; run: () => void }> = [
    { id: '2026-10-03-no-photo-portrait', keys: ['portrait'], run: () => drop('portrait') },
    {
      id: '2026-10-03-face-v2', keys: ['avatar', 'avatar-pending'], run: () => {
        const f = storedFace();
        if (!f || !(versionOf(f) < 2)) return;
        must('avatar', JSON.stringify(faceV2(f)));
        must('avatar-pending', '1');
      },
    },
    {
      id: '2026-10-04-face-v4', keys: ['avatar', 'avatar-pending'], run: () => {
        const f = storedFace();
        if (!f || !(versionOf(f) < 4)) return;
        must('avatar', JSON.stringify(faceV4(versionOf(f) < 2 ? faceV2(f) : f)));
        must('avatar-pending', '1');
      },
    },
  ];

  const NOTES: UpgradeNote[] = [
    { id: '2026-10-study', title: 'Study before the quiz.', body: 'A glossary and flash cards for every question the quiz can ask. The challenges are on a real clock now, too.', label: 'Study today', href: 'daily.html#quiz' },
    { id: '2026-10-faces', title: 'New: your face, in type.', body: 'Pick hair or a covering, eyes, skin tone and more. Give it motion, and put your stickers on it.', label: 'Make your face', face: true },
    { id: '2026-10-draw', title: 'New: the draw.', body: 'Pull a glyph, draw it to a prompt, keep it. Enough of them make a font.', label: 'Pull one', href: 'draw.html' },
    { id: '2026-10-faces-light', title: 'Faces, redrawn.', body: 'Every face is now drawn finer, with skin tone carried by the characters themselves, and hair has its own color.', label: 'See yours', face: true },
    { id: '2026-10-motion', title: 'New: make a motion.', body: 'Shape it in 3D, give it a shadow in another font, make it answer people, test it like a visitor, then use it on any page.', label: 'Make one', href: 'make.html' },
    { id: '2026-11-desktop', title: 'New: kernwell on your desktop.', body: 'The whole practa in a window of its own, for Mac, Windows, and Linux. It draws with no connection, and your fonts stay on your computer.', label: 'Get the app', href: 'download.html', webOnly: true },
  ];

  if (ok) {
    // The device is fresh when nothing the site keeps is stored, the keys the
    // upgrade steps keep included; judged before healing sets anything aside.
    const FRESH_KEYS = ['profile', 'v1', 'stickers', 'practice', 'daily', 'upgraded'];
    for (const s of STEPS) for (const k of s.keys) if (!FRESH_KEYS.includes(k)) FRESH_KEYS.push(k);
    const fresh = FRESH_KEYS.every((k) => get(k) === null);

    // 3. Once per visit: heal, then trim.
    let checked = false;
    try { checked = sessionStorage.getItem(P + 'checked') === '1'; sessionStorage.setItem(P + 'checked', '1'); } catch { /* check again next load */ }
    if (!checked) {
      const heal = (keys: string[]): string[] => {
        const kept: string[] = [];
        for (const k of keys) {
          const raw = get(k);
          if (raw === null) continue;
          try { JSON.parse(raw); continue; } catch { /* unreadable */ }
          // The value leaves only once its backup is written in full.
          if (put('backup:' + k, raw.slice(0, 20000))) {
            drop(k);
            log('set aside an unreadable ' + k, 'upgrade');
          } else kept.push(k);
        }
        return kept;
      };
      const stuck = heal(JSON_KEYS);
      if (size() > LOW) {
        for (const k of CACHES) drop(k);
        log('storage was low: caches dropped', 'upgrade');
        if (stuck.length) heal(stuck);
      }
    }

    // 4. Upgrade, on every load.
    const done = readJson<Record<string, string>>('upgraded', {}, isObject);
    for (const step of STEPS) {
      if (Object.prototype.hasOwnProperty.call(done, step.id)) continue;
      const before = step.keys.map((k) => [k, get(k)] as const);
      try {
        if (!fresh) step.run();
        done[step.id] = BUILD;
      } catch (err) {
        for (const [k, v] of before) { if (v === null) drop(k); else put(k, v); }
        log('upgrade step ' + step.id + ' failed: ' + (err && (err as Error).message ? (err as Error).message : String(err)), 'upgrade');
      }
    }
    put('upgraded', JSON.stringify(done));
    if (fresh) {
      const seen = readJson<Record<string, number>>('news-seen', {}, isObject);
      for (const n of NOTES) seen[n.id] = 1;
      put('news-seen', JSON.stringify(seen));
    }
  }

  // 5. A fresh build, noticed. The page never reloads by itself.
  const toast = (o: unknown): boolean => {
    const tip = w.PimTip;
    if (!tip || typeof tip.toast !== 'function') return false;
    try { tip.toast(o); return true; } catch { return false; }
  };
  let offered = false;
  const watching = (location.protocol === 'http:' || location.protocol === 'https:') && !BUILD.includes('dev');
  const check = (force?: boolean): void => {
    if (!watching || offered || doc.hidden) return;
    const now = Date.now();
    const last = Number(get('version-checked'));
    if (!force && Number.isFinite(last) && now - last >= 0 && now - last < 600000) return;
    put('version-checked', String(now));
    fetch('/version.json?t=' + now, { cache: 'no-store' })
      .then((r) => (r.ok ? r.json() : null))
      .then((j: unknown) => {
        if (!isObject(j) || typeof j.build !== 'string' || j.build === BUILD || offered) return;
        offered = true;
        doc.dispatchEvent(new CustomEvent('kernwell:update', { detail: j }));
        toast({ title: 'A fresh kernwell is ready.', body: "Refresh when you're at a good stopping point.", ms: 20000, action: { label: 'Refresh', run: () => location.reload() } });
      })
      .catch(() => { /* silent: the next check tries again */ });
  };

  // 6. What's new, once per device, at a calm moment.
  const desktop = (): boolean => root.getAttribute('data-shell') === 'desktop';
  const pageName = page.replace(/\.html$/, '');
  const nextNote = (): UpgradeNote | null => {
    const seen = readJson<Record<string, unknown>>('news-seen', {}, isObject);
    for (const n of NOTES) {
      if (Object.prototype.hasOwnProperty.call(seen, n.id)) continue;
      if (n.pages && !n.pages.includes(pageName)) continue;
      if (n.needs && !(n.needs in w)) continue;
      if (n.webOnly && desktop()) continue;
      return n;
    }
    return null;
  };
  const calm = (): boolean => !(root.classList.contains('gated') || root.classList.contains('avm-open') ||
    doc.querySelector('dialog[open], .tt-veil.on, [data-busy]'));
  const act = (n: UpgradeNote): void => {
    if (n.face) {
      const av = w.PimAvatar;
      if (av && typeof av.open === 'function') { av.open(); return; }
      location.href = new URL('profile.html?face=1', location.href).href;
      return;
    }
    if (n.href) location.href = new URL(n.href, location.href).href;
  };
  const news = (): void => {
    if (!ok) return;
    const n = nextNote();
    if (!n) return;
    if (!calm()) { setTimeout(news, 4000); return; }
    const tip = w.PimTip;
    if (!tip || typeof tip.toast !== 'function') return; // kept for a page that has tips
    const seen = readJson<Record<string, unknown>>('news-seen', {}, isObject);
    seen[n.id] = 1;
    put('news-seen', JSON.stringify(seen));
    toast({ title: n.title, body: n.body, ms: 14000, action: { label: n.label, run: () => act(n) } });
  };

  const loaded = (): void => {
    setTimeout(() => check(), 4000);
    setTimeout(news, 2200);
  };
  if (doc.readyState === 'complete') loaded();
  else window.addEventListener('load', loaded);
  doc.addEventListener('visibilitychange', () => { if (!doc.hidden) check(); });
  window.addEventListener('focus', () => check());

  w.PimUpgrade = {
    build: BUILD,
    steps: STEPS.map((s) => s.id),
    faceV2,
    faceV4,
    log,
    news: NOTES,
    check: () => { offered = false; check(true); },
    size,
  };
})();
