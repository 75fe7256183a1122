// The collection's other places: the brand page's list (the person's stickers
// first), the lessons ledger on the profile, and invite buttons. Each paints an
// element marked by its attribute (types.ts); titles, sentences and dates are set
// as text.
import { type KeyStore, isRecord, readJson } from '../store-kit/storage';
import { LESSONS } from '../tour/lessons';
import { SITE_ADDRESS } from '../site/address';
import { LIST, stickerOf } from './list';
import { bookOrder, dayText, earnedTimes, stickerPicture } from './book';
import { cleanHandle, PROFILE_KEY } from './engine';
import type { PimShareApi } from '../tips/types';

// ---- the brand page's list ----

/** How many stickers the brand list shows before "Show all". */
export const BRAND_FEW = 24;
export const SHOW_ALL = 'Show all two hundred and thirteen';
export const SHOW_FEWER = 'Show fewer';

export function brandLine(earned: number, total = LIST.length): string {
  return earned ? `Yours first: ${earned} of ${total} earned.` : 'Earn one and it moves to the front.';
}

const STATE = new WeakMap<HTMLElement, { all: boolean; view?: (key: string) => void }>();

export function paintBrand(root: HTMLElement, store: KeyStore | null, now: number, pics: Record<string, string>, painted?: (root: HTMLElement) => void, view?: (key: string) => void): void {
  const doc = root.ownerDocument;
  let state = STATE.get(root);
  if (!state) {
    state = { all: false, view };
    STATE.set(root, state);
    const s = state;
    root.addEventListener('click', (e) => {
      const open = (e.target as HTMLElement).closest<HTMLElement>('.sbr-open');
      if (open) {
        const key = open.closest<HTMLElement>('.sbr-item')?.dataset.key;
        if (key && s.view) s.view(key);
        return;
      }
      if (!(e.target as HTMLElement).closest('.sbr-more')) return;
      s.all = !s.all;
      paintBrand(root, store, Date.now(), pics, painted, s.view);
      root.querySelector<HTMLElement>('.sbr-more')?.focus({ preventScroll: true });
    });
  }
  if (view) state.view = view;
  const earned = earnedTimes(store, now);
  const order = bookOrder('new', earned, null);
  const n = Object.keys(earned).length;
  root.classList.add('sbr');
  root.replaceChildren();
  const line = doc.createElement('p');
  line.className = 'sbr-line';
  line.textContent = brandLine(n);
  const list = doc.createElement('ol');
  list.className = 'sbr-grid';
  order.slice(0, state.all ? order.length : BRAND_FEW).forEach((s, i) => {
    const li = doc.createElement('li');
    li.className = 'sbr-item';
    li.dataset.key = s.key;
    li.dataset.earned = Object.prototype.hasOwnProperty.call(earned, s.key) ? '1' : '0';
    const title = doc.createElement('span');
    title.className = 'sbr-title';
    title.textContent = s.title;
    const pic = stickerPicture(doc, s.key, pics[s.key], 72, i);
    if (state.view) {
      // With the viewer on the page, each picture opens it.
      const open = doc.createElement('button');
      open.type = 'button';
      open.className = 'sbr-open';
      open.setAttribute('aria-label', s.title);
      open.append(pic);
      li.append(open, title);
    } else li.append(pic, title);
    list.append(li);
  });
  const more = doc.createElement('button');
  more.type = 'button';
  more.className = 'btn sbr-more';
  more.textContent = state.all ? SHOW_FEWER : SHOW_ALL;
  more.setAttribute('aria-expanded', String(state.all));
  root.append(line, list, more);
  painted?.(root);
}

// ---- the lessons ledger ----

export const LEDGER_KEY = 'kernwell:ledger';

export interface LedgerLine {
  id: string;
  key: string;
  title: string;
  line: string;
  at: number;
}

const count = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? Math.floor(v) : null);

/** The ledger's lines, newest first: a title (the lesson's own when the entry has none), the date, the steps and, past one pass, the passes. */
export function ledgerLines(store: KeyStore | null, now: number): LedgerLine[] {
  const v = readJson(store, LEDGER_KEY);
  if (!isRecord(v)) return [];
  const out: LedgerLine[] = [];
  for (const [id, e] of Object.entries(v)) {
    if (!isRecord(e)) continue;
    const at = count(e.at);
    if (at === null || at === 0) continue;
    const lesson = LESSONS.find((l) => l.id === id);
    const t = typeof e.t === 'string' && e.t.trim() ? e.t.trim() : lesson ? lesson.title : '';
    if (!t) continue;
    const steps = count(e.steps) ?? (lesson ? lesson.steps.length : 0);
    const n = count(e.n) ?? 1;
    let line = `${dayText(Math.min(at, now))} · ${steps} ${steps === 1 ? 'step' : 'steps'}`;
    if (n > 1) line += ` · ${n} times`;
    out.push({ id, key: 'les-' + id, title: t, line, at: Math.min(at, now) });
  }
  return out.sort((a, b) => b.at - a.at || a.id.localeCompare(b.id));
}

export function paintLedger(root: HTMLElement, store: KeyStore | null, now: number, pics: Record<string, string>, painted?: (root: HTMLElement) => void): void {
  const doc = root.ownerDocument;
  const lines = ledgerLines(store, now);
  root.classList.add('sld');
  root.replaceChildren();
  if (!lines.length) {
    const p = doc.createElement('p');
    p.className = 'sld-empty muted';
    p.textContent = 'No lessons finished yet.';
    root.append(p);
    return;
  }
  const list = doc.createElement('ol');
  list.className = 'sld-list';
  lines.forEach((l, i) => {
    const li = doc.createElement('li');
    li.className = 'sld-item';
    li.dataset.lesson = l.id;
    const words = doc.createElement('span');
    words.className = 'sld-words';
    const title = doc.createElement('strong');
    title.className = 'sld-title';
    title.textContent = l.title;
    const line = doc.createElement('span');
    line.className = 'sld-line';
    line.textContent = l.line;
    words.append(title, line);
    li.append(stickerPicture(doc, l.key, stickerOf(l.key) ? pics[l.key] : undefined, 48, i), words);
    list.append(li);
  });
  root.append(list);
  painted?.(root);
}

// ---- inviting ----

export const INVITE_TEXT = 'Come draw letters with me at kernwell. One letter a day, and a real font at the end.';
export const INVITE_COPIED = 'Invite copied.';
export const INVITE_COPIED_BODY = 'Paste it to a friend. When they join, you both get a sticker.';
export const INVITE_SENT = 'Thank you for bringing someone.';

/** The person's handle from their profile, cleaned; empty without one. */
export function handleOf(store: KeyStore | null): string {
  const p = readJson(store, PROFILE_KEY);
  return isRecord(p) ? cleanHandle(typeof p.handle === 'string' ? p.handle.replace(/^@/, '') : '') : '';
}

/**
 * The invite's address: the page's origin on the web, the product's web site
 * elsewhere (the application), then "/" and "?from=" with the handle. Empty
 * when the page is not on the web and the build names no web site.
 */
export function inviteAddress(loc: { protocol: string; origin: string }, handle: string, site: string = SITE_ADDRESS): string {
  const web = loc.protocol === 'http:' || loc.protocol === 'https:';
  const base = web ? loc.origin : site;
  if (!base) return '';
  return base + '/' + (handle ? '?from=' + encodeURIComponent(handle) : '');
}

export interface InviteEnv {
  store: () => KeyStore | null;
  location: { protocol: string; origin: string };
  share: () => PimShareApi | undefined;
  flag: (name: string) => void;
  site?: string;
}

/** Sends an invite; a success (copied or shared) flags "invite". Answers how it ended. */
export async function invite(env: InviteEnv): Promise<string> {
  const share = env.share();
  if (!share || typeof share.send !== 'function') return 'none';
  const url = inviteAddress(env.location, handleOf(env.store()), env.site ?? SITE_ADDRESS);
  const result = await share.send({
    title: 'kernwell',
    text: INVITE_TEXT,
    ...(url ? { url } : {}),
    kind: 'invite',
    copied: INVITE_COPIED,
    copiedBody: INVITE_COPIED_BODY,
    sent: INVITE_SENT,
  });
  if (result === 'copied' || result === 'shared') env.flag('invite');
  return result;
}
