// `PimGameStats`: after every run, the result title, four tiles set against the
// person's own past runs, one picture of the run, pictures to share, and the
// board of best runs; the runs kept under "kernwell:game-runs" and the
// arcade's flags under "kernwell:flags".
import { dayKey, esc, isRecord, mergeObject, optional, pageStorage, readJson } from '../practice/helpers';
import { SITE } from '../../shared/motion-files/names';
import type { GameStatsDeclaration, Measures, PictureSize, PimGameStatsApi, StoredRun } from '../../types/game-stats';
import { eventsOf, measure, pictureSize, sparkline, stillPicture, STILL_STYLE, tileView, TYPING_GAMES } from './measures';
import type { RunRecord } from './types';

export const RUNS_KEY = 'kernwell:game-runs';
export const FLAGS_KEY = 'kernwell:flags';
const KEEP = 30;
const TYPING_KEYS = ['rain', 'sprint', 'echo', 'ladder', 'alphabet', 'beat'];

/** A stored run that can be used: an object whose score and time are numbers. */
const usable = (r: unknown): r is StoredRun =>
  isRecord(r) && typeof r.score === 'number' && Number.isFinite(r.score) && typeof r.at === 'number' && Number.isFinite(r.at);

/** Every game's stored runs, with anything unusable skipped. */
export function readRuns(store = pageStorage()): Record<string, StoredRun[]> {
  const o = readJson(store, RUNS_KEY);
  const out: Record<string, StoredRun[]> = {};
  if (!isRecord(o)) return out;
  for (const [k, list] of Object.entries(o)) if (Array.isArray(list)) out[k] = list.filter(usable);
  return out;
}

/** The start of a period: "today" from local midnight, "week" from this week's Monday, "all" from the start. */
export function periodStart(period: string, now: number): number {
  const d = new Date(now);
  d.setHours(0, 0, 0, 0);
  if (period === 'today') return d.getTime();
  if (period === 'week') {
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
    return d.getTime();
  }
  return -Infinity;
}

/** The five best runs of a period with a score above 0, best first. */
export function boardRows(runs: readonly StoredRun[], period: string, lower: boolean, now: number): StoredRun[] {
  const from = periodStart(period, now);
  return runs
    .filter((r) => r.score > 0 && r.at >= from)
    .sort((a, b) => (lower ? a.score - b.score : b.score - a.score) || a.at - b.at)
    .slice(0, 5);
}

/** When a run ended, as "Mar 9, 3:05 PM". */
export function whenText(at: number): string {
  const d = new Date(at);
  const month = d.toLocaleString('en-US', { month: 'short' });
  const time = d.toLocaleString('en-US', { hour: 'numeric', minute: '2-digit', hour12: true });
  return `${month} ${d.getDate()}, ${time}`;
}

/** A board bar: the score over the best (the best over the score when lower is better), within 0.04 and 1. */
export function barShare(score: number, best: number, lower: boolean): number {
  const r = lower ? best / score : score / best;
  return Math.max(0.04, Math.min(1, Number.isFinite(r) ? r : 0));
}

type CardApi = {
  word(text: string, x: number, y: number, h: number, font?: string): { svg: string; w: number };
  frame(w: number, h: number, inner: string): string;
  png(svg: string, w: number, h: number, scale?: number): Promise<Blob>;
};

const PERIODS: Array<[string, string]> = [['today', 'Today'], ['week', 'This week'], ['all', 'All time']];

export interface StatsDeps {
  doc: Document;
  win: Window;
  /** where the results and the board are shown */
  root: HTMLElement | null;
  now?: () => number;
}

export function createGameStats({ doc, win, root, now = () => Date.now() }: StatsDeps): PimGameStatsApi {
  const decls = new Map<string, GameStatsDeclaration>(Object.entries(TYPING_GAMES));
  let V: PictureSize = { W: 640, H: 200 };
  let period = 'all';
  let boardKey = '';
  let last: { key: string; m: StoredRun; inner: string; V: PictureSize; tall?: { inner: string; V: PictureSize } } | null = null;

  // ---- the elements ----
  const make = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, parent?: HTMLElement | null, text?: string): HTMLElementTagNameMap[K] => {
    const e = doc.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    parent?.append(e);
    return e;
  };
  const results = make('section', 'card ars-res', root);
  results.hidden = true;
  results.setAttribute('aria-label', 'This run');
  const resTitle = make('h2', 'ars-title', results);
  resTitle.tabIndex = -1;
  const tilesEl = make('div', 'ars-tiles', results);
  const picEl = make('figure', 'ars-pic', results);
  const shareRow = make('div', 'ars-share', results);
  const shareMsg = make('p', 'ars-msg', results);
  shareMsg.setAttribute('role', 'status');
  const boardEl = make('section', 'card ars-board', root);
  boardEl.setAttribute('aria-label', 'Your best runs');
  const boardHead = make('div', 'ars-board-head', boardEl);
  make('h2', 'ars-board-title', boardHead, 'Your best runs');
  const tabs = make('div', 'ars-periods', boardHead);
  tabs.setAttribute('role', 'group');
  tabs.setAttribute('aria-label', 'Period');
  for (const [p, label] of PERIODS) {
    const b = make('button', 'chip', tabs, label);
    b.type = 'button';
    b.dataset.period = p;
    b.addEventListener('click', () => {
      period = p;
      board(boardKey);
    });
  }
  const rowsEl = make('ol', 'ars-rows', boardEl);
  const note = make('p', 'ars-note', boardEl);

  const declOf = (key: string): GameStatsDeclaration | undefined => decls.get(key);
  const lowerOf = (key: string): boolean => !!declOf(key)?.lower;
  const write = (key: string, score: number): string => {
    const d = declOf(key);
    try {
      if (d?.write) return d.write(score);
    } catch { /* the number as it is */ }
    return String(score);
  };
  const nameOf = (key: string): string => declOf(key)?.name ?? key;
  /** The number a share picture sets with its unit: Sprint's speed; else the score as written. */
  const sharedText = (key: string, m: Measures): string => {
    try {
      const d = declOf(key);
      if (d?.shared) return d.shared(m);
    } catch { /* the score */ }
    return write(key, m.score);
  };

  function history(key: string): StoredRun[] {
    return readRuns()[key] ?? [];
  }

  function frame(inner: string, label: string): string {
    return `<svg class="rp" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${V.W} ${V.H}" width="${V.W}" height="${V.H}" role="img" aria-label="${esc(label)}">${inner}</svg>`;
  }

  function board(key: string): void {
    if (typeof key !== 'string' || !key) return;
    boardKey = key;
    for (const b of tabs.querySelectorAll<HTMLButtonElement>('button')) b.setAttribute('aria-pressed', String(b.dataset.period === period));
    const lower = lowerOf(key);
    const rows = boardRows(history(key), period, lower, now());
    rowsEl.replaceChildren();
    const best = rows[0]?.score ?? 0;
    rows.forEach((r, i) => {
      const li = make('li', 'ars-row' + (i < 3 ? ' podium p' + (i + 1) : ''), rowsEl);
      make('span', 'ars-rank', li, String(i + 1));
      const who = make('span', 'ars-who', li);
      make('span', 'ars-when', who, whenText(r.at));
      make('span', 'ars-font', who, typeof r.font === 'string' ? r.font : '');
      const bar = make('span', 'ars-bar', li);
      const fill = make('i', '', bar);
      fill.style.width = (barShare(r.score, best, lower) * 100).toFixed(1) + '%';
      make('span', 'ars-score', li, write(key, r.score));
    });
    note.textContent = rows.length ? 'The global board opens with accounts. These are your runs on this device.' : 'No runs yet. The first one tops the board.';
  }

  function hide(): void {
    results.hidden = true;
    shareMsg.textContent = '';
  }

  /** The flags and stickers a run earns. */
  function flagRun(key: string, m: Measures, font: string, own: readonly string[]): void {
    const stamp = now();
    mergeObject(FLAGS_KEY, (o) => {
      const obj = (k: string): Record<string, unknown> => (isRecord(o[k]) ? { ...(o[k] as Record<string, unknown>) } : {});
      const days = obj('gameDays');
      days[dayKey(stamp)] = 1;
      o.gameDays = days;
      if (font) {
        const fonts = obj('gameFonts');
        fonts[font] = 1;
        o.gameFonts = fonts;
      }
      o.gameMs = (typeof o.gameMs === 'number' && Number.isFinite(o.gameMs) ? o.gameMs : 0) + m.dur;
      const played = obj('gamesPlayed');
      played[key] = 1;
      o.gamesPlayed = played;
      const earned = [...own];
      if (TYPING_KEYS.every((k) => played[k])) earned.push('arcade');
      if (Object.keys(days).length >= 5) earned.push('gamedays');
      if (Object.keys(obj('gameFonts')).length >= 10) earned.push('tourist');
      if ((o.gameMs as number) >= 15 * 60000) earned.push('marathon');
      const tf = (win as Window & { PimTypeFonts?: { current?: { group?: string; name?: string } } }).PimTypeFonts?.current;
      if (tf && tf.group === 'yours') earned.push('ownhand');
      if (font === 'Pim Textura') earned.push('gothic');
      for (const s of earned) if (o[s] === undefined || o[s] === null) o[s] = stamp;
    });
    optional('PimStickers', 'check');
  }

  function showResults(key: string, m: StoredRun, previous: readonly StoredRun[]): void {
    const d = declOf(key);
    results.hidden = false;
    resTitle.textContent = nameOf(key) + ', ' + write(key, m.score);
    tilesEl.replaceChildren();
    for (const t of d?.tiles ?? []) {
      const v = tileView(t, m, previous);
      const tile = make('div', 'ars-tile', tilesEl);
      tile.dataset.tile = t.key;
      const top = make('p', 'ars-v', tile);
      make('span', 'ars-num', top, v.value);
      if (v.unit && v.value !== 'none') make('span', 'ars-unit', top, ' ' + v.unit);
      make('p', 'ars-label', tile, v.label);
      const spark = sparkline(v.spark);
      if (spark) tile.insertAdjacentHTML('beforeend', spark);
      if (v.note) make('p', 'ars-cmp', tile, v.note);
    }
    // The picture of the run.
    picEl.replaceChildren();
    let inner = '';
    if (d?.picture) {
      try {
        inner = d.picture(m, eventsOf(lastRun), V);
      } catch {
        inner = '';
      }
    }
    last = { key, m, inner, V: { ...V } };
    if (d?.picture) {
      picEl.insertAdjacentHTML('afterbegin', frame(inner, d.caption ?? nameOf(key)));
      make('figcaption', '', picEl, d.caption ?? '');
    }
    // Pictures to share, once the picture helper is on the page.
    shareRow.replaceChildren();
    shareMsg.textContent = '';
    if (card()) {
      for (const [tall, label] of [[false, 'Wide picture'], [true, 'Picture for stories']] as const) {
        const b = make('button', 'btn sm', shareRow, label);
        b.type = 'button';
        b.dataset.share = tall ? 'tall' : 'wide';
        b.addEventListener('click', () => void sharePicture(tall));
      }
    }
  }

  let lastRun: RunRecord | null = null;

  function finish(key: string, score: number, run: RunRecord | null, info: { best?: boolean; font?: string } = {}): Measures | null {
    if (typeof key !== 'string' || !key) return null;
    const d = declOf(key);
    lastRun = run && isRecord(run) ? run : null;
    const stage = (win as Window & { PimArcade?: { api?: { stage?: HTMLElement } } }).PimArcade?.api?.stage;
    V = pictureSize(stage ? stage.clientWidth : 640);
    const font = typeof info.font === 'string' ? info.font : '';
    const m = measure(d, lastRun, score);
    const previous = history(key);
    const stored: StoredRun = { ...m, at: now(), font };
    // Read again just before writing: another frame may have stored runs meanwhile.
    mergeObject(RUNS_KEY, (o) => {
      const list = Array.isArray(o[key]) ? (o[key] as unknown[]).filter(usable) : [];
      list.push(stored);
      o[key] = list.slice(-KEEP);
    });
    let own: readonly string[] = [];
    try {
      own = d?.stickers?.(m) ?? [];
    } catch {
      own = [];
    }
    flagRun(key, m, font, own);
    showResults(key, stored, previous);
    board(key);
    return m;
  }

  // ---- share pictures ----
  const card = (): CardApi | null => {
    const c = (win as unknown as { PimCard?: CardApi }).PimCard;
    return c && typeof c.word === 'function' && typeof c.frame === 'function' && typeof c.png === 'function' ? c : null;
  };

  /** The share picture's markup: wide (1200 by 630) or tall (1080 by 1920), ink on paper, words from the house font's strokes. */
  function shareSvg(c: CardApi, key: string, m: StoredRun, inner: string, PV: PictureSize, tall: boolean): { svg: string; W: number; H: number } {
    const d = declOf(key);
    const word = (text: string, x: number, y: number, h: number): { svg: string; w: number } => {
      const r = c.word(text, x, y, h);
      return r && typeof r.svg === 'string' ? r : { svg: '', w: 0 };
    };
    const unit = d?.unit ? d.unit(m) : 'points';
    const scoreText = sharedText(key, m);
    const pic = (x: number, y: number, w: number, h: number): string =>
      `<svg x="${x}" y="${y}" width="${w}" height="${h}" viewBox="0 0 ${PV.W} ${PV.H}"><style>${STILL_STYLE}</style>${inner}</svg>`;
    const fontName = (m.font || '').toLowerCase();
    const site = SITE.replace(/^https?:\/\//, '');
    if (!tall) {
      const W = 1200, H = 630;
      const s = word(scoreText, 72, 260, 170);
      const body = word('kernwell', 72, 56, 44).svg + word(nameOf(key).toLowerCase(), 72, 132, 90).svg + s.svg +
        word(unit, 90 + s.w, 360, 44).svg + pic(620, 80, 520, 420) +
        `<line x1="72" y1="552" x2="1128" y2="552" stroke="#0a0a0a" stroke-width="2"/>` +
        word(site, 72, 570, 34).svg + (fontName ? word('set in ' + fontName, 640, 570, 34).svg : '');
      return { svg: c.frame(W, H, body), W, H };
    }
    const W = 1080, H = 1920;
    // A game's own picture for the tall image (a fingerprint) sits 600 high; else the run's picture.
    const own = last?.tall;
    const tallPic = own
      ? `<svg x="90" y="1080" width="600" height="600" viewBox="0 0 ${own.V.W} ${own.V.H}" color="#0a0a0a">${own.inner}</svg>`
      : pic(90, 1080, 900, 420);
    const body = word('kernwell', 90, 110, 64).svg + word('arcade', 90, 200, 44).svg + word(nameOf(key).toLowerCase(), 90, 420, 120).svg +
      word(scoreText, 90, 600, 300).svg + word(unit, 90, 940, 56).svg + tallPic +
      (fontName ? word('set in ' + fontName, 90, 1730, 40).svg : '') +
      `<line x1="90" y1="1800" x2="990" y2="1800" stroke="#0a0a0a" stroke-width="3"/>` + word(site, 90, 1820, 40).svg;
    return { svg: c.frame(W, H, body), W, H };
  }

  async function sharePicture(tall: boolean): Promise<void> {
    const c = card();
    if (!c || !last) return;
    const { key, m, inner, V: PV } = last;
    shareMsg.textContent = 'Making the picture…';
    try {
      const { svg, W, H } = shareSvg(c, key, m, inner, PV, tall);
      const blob = await c.png(svg, W, H, 2);
      if (!(blob instanceof Blob)) throw new Error('no image');
      const name = `kernwell-${key}-${m.score}${tall ? '-story' : ''}.png`;
      const unit = declOf(key)?.unit?.(m) ?? 'points';
      const text = `${nameOf(key)}: ${sharedText(key, m)} ${unit} on kernwell.`;
      const shared = optional<Promise<unknown>>('PimCard', 'share', blob, name, text);
      if (shared && typeof (shared as Promise<unknown>).then === 'function') await shared;
      shareMsg.textContent = '';
      optional('PimStickers', 'flag', 'picture');
    } catch {
      shareMsg.textContent = "That picture didn't make it.";
      optional('PimTip', 'toast', { title: "That picture didn't make it.", body: 'Try again in a moment.' });
    }
  }

  const api: PimGameStatsApi = {
    define(key, declaration) {
      if (typeof key !== 'string' || !key || !declaration || typeof declaration.measures !== 'function' || !Array.isArray(declaration.tiles)) return;
      decls.set(key, declaration);
    },
    history,
    finish,
    board,
    frame,
    tall(inner, size) {
      if (!last || typeof inner !== 'string' || !size || !(size.W > 0) || !(size.H > 0)) return;
      last.tall = { inner, V: { W: size.W, H: size.H } };
    },
    get V() {
      return { ...V };
    },
    esc,
    hide,
  };
  return api;
}

export { stillPicture };
