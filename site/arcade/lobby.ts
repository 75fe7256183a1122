// The arcade's lobby: eleven cards on four shelves with small animated
// previews, best lines, today's game in the spotlight, Surprise me and the
// tally; and the cabinet, the modal sheet over the lobby that holds the game
// host. The fragment "#game-" and a key opens a game; Back and Escape (while no
// game runs) close the cabinet and give the focus back to what opened it.
import { isRecord, pageStorage, readJson } from '../practice/helpers';
import type { PimArcadeApi } from './types';

export interface LobbyGame {
  key: string;
  /** card title */
  t: string;
  /** one line on how it plays */
  d: string;
  /** how it is played and with whom */
  tags: readonly string[];
}

export interface Shelf {
  t: string;
  sub: string;
  games: readonly LobbyGame[];
}

export const SHELVES: readonly Shelf[] = [
  { t: 'Type fast', sub: 'Your hands, against the clock.', games: [
    { key: 'rain', t: 'Rain', d: 'Words fall. Type one to pop it before it lands.', tags: ['Keys', 'Solo'] },
    { key: 'sprint', t: 'Sprint', d: 'Thirty seconds. Type each word and a space.', tags: ['Keys', 'Solo or race'] },
    { key: 'echo', t: 'Echo', d: 'A word shows, then hides. Type it from memory.', tags: ['Keys', 'Solo'] },
    { key: 'ladder', t: 'Ladder', d: 'Each word is one letter longer. The clock gets shorter.', tags: ['Keys', 'Solo'] },
    { key: 'alphabet', t: 'A to Z', d: 'Type anything. Light up every letter, a to z.', tags: ['Keys', 'Solo'] },
    { key: 'beat', t: 'Beat', d: 'One key on every beat. Close to the pulse scores best.', tags: ['Keys', 'Solo'] },
  ] },
  { t: 'Word play', sub: 'Slice them, stack them.', games: [
    { key: 'ninja', t: 'Word Ninja', d: 'Words fly up. Slice the right ones in half.', tags: ['Pointer', 'Solo'] },
    { key: 'wordfall', t: 'Wordfall', d: 'Letters stack up. Clear them by spelling words.', tags: ['Keys', 'Solo'] },
  ] },
  { t: 'Know your type', sub: 'Your eye, ten questions at a time.', games: [
    { key: 'spot', t: 'Spot the Font', d: 'A word in a face. Which family is it?', tags: ['Pointer', 'Quiz'] },
    { key: 'pair', t: 'Pair Up', d: 'Match each heading face with a text face that suits it.', tags: ['Pointer', 'Quiz'] },
  ] },
  { t: 'Draw', sub: 'Your hand, against your past tries.', games: [
    { key: 'mevsme', t: 'Me vs Me', d: 'Draw a letter, then race the ghost of your last try.', tags: ['Pen', 'You vs you'] },
  ] },
];

/** The eleven games in lobby order: today's game and the cabinet's arrows follow it. */
export const LOBBY: readonly LobbyGame[] = SHELVES.flatMap((s) => s.games);
export const LOBBY_KEYS: readonly string[] = LOBBY.map((g) => g.key);

/** The local day number of a time: whole days since the epoch, in the time zone of that moment. */
export function localDay(now: number): number {
  const offset = new Date(now).getTimezoneOffset() * 60000;
  return Math.floor((now - offset) / 86400000);
}

/** Today's game: the local day number modulo the number of games, in lobby order. */
export function todaysGame(now: number = Date.now()): string {
  const n = LOBBY_KEYS.length;
  return LOBBY_KEYS[((localDay(now) % n) + n) % n];
}

/** The game a fragment names ("#game-rain" or "#rain"), only when it is one of the eleven. */
export function lobbyFragment(hash: string): string | null {
  const k = String(hash).replace(/^#/, '').replace(/^game-/, '');
  return LOBBY_KEYS.includes(k) ? k : null;
}

/** The tally's line for so many games played of all. */
export function tallyText(played: number, all: number = LOBBY_KEYS.length): string {
  if (played <= 0) return 'Eleven games to try.';
  if (played >= all) return 'Every game tried. Now beat your bests.';
  return `You've tried ${played} of ${all}.`;
}

/** A card's best line. */
export function bestLine(key: string, best: number | undefined, played: boolean): string {
  if (typeof best === 'number' && best > 0) return 'Your best: ' + (key === 'alphabet' ? (best / 1000).toFixed(1) + ' s' : String(best));
  return played ? 'Played' : 'Not played yet';
}

/** Surprise me: a random game never played among those that open; with all played, one other than the current. */
export function surprise(open: readonly string[], played: Record<string, unknown>, current: string | null, rnd: () => number = Math.random): string | null {
  const fresh = open.filter((k) => !played[k]);
  const pool = fresh.length ? fresh : open.filter((k) => k !== current);
  if (!pool.length) return null;
  return pool[Math.floor(rnd() * pool.length)];
}

/**
 * The small preview of a game: parts numbered in order (`--i`) for staggered
 * animations; the resting style of every part is its last frame.
 */
export function preview(key: string): string {
  const parts = (cls: string, items: readonly string[]): string =>
    items.map((t, i) => `<span class="pv-p ${cls}" style="--i:${i}">${t}</span>`).join('');
  const inner: Record<string, string> = {
    rain: parts('pv-fall', ['ink', 'nib', 'pen']),
    sprint: parts('pv-slide', ['stem', 'bowl', 'kern']),
    echo: parts('pv-hide', ['s', 'e', 'r', 'i', 'f']),
    ladder: parts('pv-step', ['ab', 'abc', 'abcd', 'abcde']),
    alphabet: parts('pv-lit', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h']),
    beat: parts('pv-pulse', ['', '', '', '']),
    ninja: parts('pv-cut', ['sli', 'ce']),
    wordfall: parts('pv-stack', ['w', 'o', 'r', 'd']),
    spot: parts('pv-pick', ['Aa', 'Aa', 'Aa']),
    pair: parts('pv-duo', ['Hd', 'Tx']),
    mevsme: `<svg class="pv-draw" viewBox="0 0 120 60" aria-hidden="true"><path class="pv-p pv-ghost" style="--i:0" pathLength="1" d="M20 48 C 30 8, 50 8, 58 40 S 90 58, 100 14"/><path class="pv-p pv-line" style="--i:1" pathLength="1" d="M20 46 C 32 10, 48 12, 58 38 S 88 56, 100 16"/></svg>`,
  };
  return `<div class="pv pv-${key}" aria-hidden="true">${inner[key] ?? ''}</div>`;
}

interface LobbyDeps {
  doc: Document;
  win: Window;
  arcade: PimArcadeApi | null;
  now?: () => number;
}

/** Builds the lobby and the cabinet on the arcade page. */
export function buildLobby({ doc, win, arcade, now = () => Date.now() }: LobbyDeps): void {
  const lobby = doc.getElementById('arLobby');
  const shelvesEl = doc.getElementById('arShelves');
  const spot = doc.getElementById('arSpot');
  const tally = doc.getElementById('arTally');
  const cab = doc.getElementById('arCab');
  const cabTitle = doc.getElementById('arCabTitle');
  if (!lobby || !shelvesEl || !spot || !tally || !cab || !cabTitle) return;
  const spotEl: HTMLElement = spot;
  const tallyEl: HTMLElement = tally;
  const header = doc.querySelector<HTMLElement>('body > header');

  const flags = (): Record<string, unknown> => {
    const f = readJson(pageStorage(), 'kernwell:flags');
    return isRecord(f) && isRecord(f.gamesPlayed) ? f.gamesPlayed : {};
  };
  const bests = (): Record<string, unknown> => {
    const b = readJson(pageStorage(), 'kernwell:games');
    return isRecord(b) ? b : {};
  };
  /** Whether a game can open now: the host has it (its own file registered it). */
  const opens = (key: string): boolean => !!arcade && arcade.has(key);
  const titleOf = (key: string): string => LOBBY.find((g) => g.key === key)?.t ?? key;

  // ---- the lobby ----
  const cards = new Map<string, HTMLElement>();
  shelvesEl.replaceChildren();
  for (const shelf of SHELVES) {
    const sec = doc.createElement('section');
    sec.className = 'arl-shelf';
    const h = doc.createElement('h2');
    h.textContent = shelf.t;
    const sub = doc.createElement('p');
    sub.className = 'arl-sub';
    sub.textContent = shelf.sub;
    const row = doc.createElement('div');
    row.className = 'arl-row';
    sec.append(h, sub, row);
    for (const g of shelf.games) {
      const card = doc.createElement('article');
      card.className = 'arl-card';
      card.dataset.game = g.key;
      card.innerHTML = `${preview(g.key)}<div class="arl-marks"></div><h3><button type="button" class="arl-open"></button></h3><p class="arl-d"></p><p class="arl-tags"></p><p class="arl-best"></p>`;
      card.querySelector('.arl-open')!.textContent = g.t;
      card.querySelector('.arl-d')!.textContent = g.d;
      const tags = card.querySelector('.arl-tags')!;
      for (const t of g.tags) {
        const s = doc.createElement('span');
        s.className = 'chip';
        s.textContent = t;
        tags.append(s);
      }
      card.addEventListener('click', (e) => {
        if ((e.target as Element).closest('a')) return;
        openGame(g.key, card.querySelector<HTMLElement>('.arl-open'));
      });
      row.append(card);
      cards.set(g.key, card);
    }
    shelvesEl.append(sec);
  }

  const spotPlay = doc.getElementById('arSpotPlay');
  const surpriseBtn = doc.getElementById('arSurprise');
  spot.addEventListener('click', (e) => {
    if ((e.target as Element).closest('#arSurprise')) return;
    openGame(todaysGame(now()), spotPlay);
  });
  surpriseBtn?.addEventListener('click', (e) => {
    e.stopPropagation();
    const key = surprise(LOBBY_KEYS.filter(opens), flags(), arcade?.current ?? null, Math.random);
    if (key) openGame(key, surpriseBtn);
  });

  function paint(): void {
    const played = flags();
    const best = bests();
    const today = todaysGame(now());
    for (const [key, card] of cards) {
      const b = best[key];
      card.querySelector('.arl-best')!.textContent = bestLine(key, typeof b === 'number' && Number.isFinite(b) ? b : undefined, !!played[key]);
      const marks = card.querySelector('.arl-marks')!;
      marks.replaceChildren();
      const mark = (text: string, cls: string): void => {
        const s = doc.createElement('span');
        s.className = 'chip ' + cls;
        s.textContent = text;
        marks.append(s);
      };
      const can = opens(key);
      if (key === today) mark('Today', 'accent');
      if (!played[key] && can) mark('New', 'good');
      if (!can) mark('Coming soon', 'soon');
      card.classList.toggle('today', key === today);
      card.classList.toggle('fresh', !played[key]);
      card.classList.toggle('shut', !can);
      const btn = card.querySelector<HTMLButtonElement>('.arl-open')!;
      if (can) btn.removeAttribute('aria-disabled');
      else btn.setAttribute('aria-disabled', 'true');
    }
    // The spotlight: today's game with a copy of its preview.
    const g = LOBBY.find((x) => x.key === today)!;
    spotEl.dataset.game = today;
    const pv = spotEl.querySelector('.arl-spot-pv');
    if (pv) pv.innerHTML = preview(today);
    const st = spotEl.querySelector('.arl-spot-t');
    if (st) st.textContent = g.t;
    const sd = spotEl.querySelector('.arl-spot-d');
    if (sd) sd.textContent = g.d;
    spotEl.classList.toggle('shut', !opens(today));
    if (spotPlay) {
      if (opens(today)) spotPlay.removeAttribute('aria-disabled');
      else spotPlay.setAttribute('aria-disabled', 'true');
    }
    // The tally: one pip per game, lit when played.
    const n = LOBBY_KEYS.filter((k) => played[k]).length;
    const pips = tallyEl.querySelector('.arl-pips');
    if (pips) {
      pips.replaceChildren();
      for (const k of LOBBY_KEYS) {
        const i = doc.createElement('i');
        i.className = played[k] ? 'on' : '';
        i.title = titleOf(k);
        pips.append(i);
      }
      pips.setAttribute('aria-label', `${n} of ${LOBBY_KEYS.length} games played`);
    }
    const line = tallyEl.querySelector('.arl-tally-t');
    if (line) line.textContent = tallyText(n);
  }

  // ---- the cabinet ----
  let cabOpen = false;
  let opener: HTMLElement | null = null;
  const cleanUrl = (): string => win.location.pathname + win.location.search;

  function openGame(key: string, from: HTMLElement | null): void {
    if (!arcade || !LOBBY_KEYS.includes(key) || !opens(key)) return;
    arcade.select(key);
    if (arcade.current !== key) return;
    cabTitle!.textContent = titleOf(key);
    if (!cabOpen) {
      opener = from ?? (doc.activeElement instanceof HTMLElement ? doc.activeElement : null);
      cabOpen = true;
      cab!.hidden = false;
      lobby!.inert = true;
      if (header) header.inert = true;
      doc.documentElement.classList.add('arc-on');
    }
    cab!.scrollTop = 0;
    try {
      win.history.replaceState(win.history.state, '', cleanUrl() + '#game-' + key);
    } catch { /* an address that cannot change keeps its fragment */ }
    cab!.querySelector<HTMLElement>('.ar-go')?.focus({ preventScroll: true });
  }

  function closeCabinet(): void {
    if (!cabOpen || !arcade) return;
    // Choosing the game again stops anything running and resets its stage.
    arcade.select(arcade.current);
    cabOpen = false;
    cab!.hidden = true;
    lobby!.inert = false;
    if (header) header.inert = false;
    doc.documentElement.classList.remove('arc-on');
    try {
      win.history.replaceState(win.history.state, '', cleanUrl());
    } catch { /* kept */ }
    paint();
    const back = opener && opener.isConnected ? opener : null;
    opener = null;
    back?.focus({ preventScroll: true });
  }

  const step = (by: number): void => {
    if (!arcade) return;
    const open = LOBBY_KEYS.filter(opens);
    if (!open.length) return;
    let i = LOBBY_KEYS.indexOf(arcade.current);
    for (let n = 0; n < LOBBY_KEYS.length; n++) {
      i = (i + by + LOBBY_KEYS.length) % LOBBY_KEYS.length;
      if (opens(LOBBY_KEYS[i])) break;
    }
    openGame(LOBBY_KEYS[i], null);
  };
  doc.getElementById('arBack')?.addEventListener('click', closeCabinet);
  doc.getElementById('arPrev')?.addEventListener('click', () => step(-1));
  doc.getElementById('arNext')?.addEventListener('click', () => step(1));
  doc.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !cabOpen || e.defaultPrevented) return;
    // While a game runs, Escape belongs to the game.
    if (arcade?.api.live()) return;
    // A dialog over the cabinet (the font picker) closes first.
    if (doc.querySelector('dialog[open]')) return;
    e.preventDefault();
    closeCabinet();
  });

  const route = (): void => {
    if (arcade?.api.live()) return;
    const key = lobbyFragment(win.location.hash);
    if (key && (!cabOpen || arcade?.current !== key)) openGame(key, null);
  };
  win.addEventListener('hashchange', route);
  // The first look, 30 ms after the page has loaded: games kept in their own
  // files have registered by then, so their cards open from here on.
  const first = (): void => {
    paint();
    route();
  };
  if (doc.readyState === 'complete') win.setTimeout(first, 30);
  else win.addEventListener('load', () => win.setTimeout(first, 30), { once: true });
  doc.addEventListener('kernwell:game-done', () => paint());
  // Today's game turns over at local midnight.
  const midnight = (): void => {
    const next = new Date(now());
    next.setHours(24, 0, 0, 50);
    win.setTimeout(() => {
      paint();
      midnight();
    }, Math.max(1000, next.getTime() - now()));
  };
  midnight();
  paint();
}
