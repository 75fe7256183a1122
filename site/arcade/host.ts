// The game host: one stage with one hidden text box, the score line, the start
// and end cards, the record of every run, best scores, and `PimArcade`, through
// which games kept in their own files join. Every timer, frame and handler of a
// run is registered here, so that ending a run, Escape, choosing a game and
// registering the chosen one clear them all.
import { esc, mergeObject, optional, pageStorage, readJson, stillQuery, isRecord } from '../practice/helpers';
import { readText, writeText } from '../../shared/store-kit/storage';
import type { PimTypeFontsApi, TypeFont } from '../typefonts/types';
import { BUILT_IN } from './games';
import type { GameApi, GameDefinition, GameHandlers, GameKey, GameMeta, PimArcadeApi, RunRecord } from './types';
import { WORDS } from './words';

export const GAMES_KEY = 'kernwell:games';
export const GAME_KEY = 'kernwell:game';
export const FLAGS_KEY = 'kernwell:flags';

export const GAMES: Readonly<Record<GameKey, GameMeta>> = Object.freeze({
  rain: { t: 'Rain', how: 'Words fall. Type one to pop it before it lands.', k3: 'Lives', v3: 3 },
  sprint: { t: 'Sprint', how: 'Thirty seconds. Type each word and a space.', k3: 'Time', v3: '30' },
  echo: { t: 'Echo', how: 'A word shows, then hides. Type it from memory.', k3: 'Misses', v3: 0 },
  ladder: { t: 'Ladder', how: 'Each word is one letter longer. The clock gets shorter.', k3: 'Rung', v3: 1 },
  alphabet: { t: 'A to Z', how: 'Type anything. Light up every letter, a to z.', k3: 'Time', v3: '0.0 s' },
  beat: { t: 'Beat', how: 'One key on every beat. Close to the pulse scores best.', k3: 'Combo', v3: 0 },
});

export const isBuiltIn = (k: unknown): k is GameKey => typeof k === 'string' && Object.prototype.hasOwnProperty.call(GAMES, k);

/** Lower is better for A to Z, whose score is a time. */
export const lowerBetter = (key: string): boolean => key === 'alphabet';

/** A best as shown: A to Z as seconds with one decimal; "0" when there is none. */
export function bestText(key: string, v: number): string {
  if (!v) return '0';
  return lowerBetter(key) ? (v / 1000).toFixed(1) + ' s' : String(v);
}

/** Whether a score is a new best against the stored one. */
export function isNewBest(score: number, best: number, lower: boolean): boolean {
  return score > 0 && (!best || (lower ? score < best : score > best));
}

/** The game named by an address fragment ("#game-rain" or "#rain"), when it is built in. */
export function fragmentGame(hash: string): GameKey | null {
  const k = hash.replace(/^#/, '').replace(/^game-/, '');
  return isBuiltIn(k) ? k : null;
}

function readBests(): Record<string, number> {
  const o = readJson(pageStorage(), GAMES_KEY);
  const out: Record<string, number> = {};
  if (isRecord(o)) for (const [k, v] of Object.entries(o)) if (typeof v === 'number' && Number.isFinite(v) && v > 0) out[k] = v;
  return out;
}

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, parent?: HTMLElement): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  e.className = cls;
  parent?.append(e);
  return e;
};

/** Builds the host into a root; answers `PimArcade`. */
export function buildArcade(root: HTMLElement, win: Window = window): PimArcadeApi {
  const doc = root.ownerDocument;
  root.classList.add('ar');
  root.replaceChildren();
  const head = el('div', 'ar-head', root);
  const titles = el('div', 'ar-titles', head);
  const titleEl = el('h2', 'ar-title', titles);
  const howEl = el('p', 'ar-how', titles);
  const figs = el('dl', 'ar-figs', head);
  const fig = (name: string, cls: string): [HTMLElement, HTMLElement] => {
    const d = el('div', 'ar-fig', figs);
    const dt = el('dt', '', d);
    dt.textContent = name;
    const dd = el('dd', cls, d);
    return [dt, dd];
  };
  const [, scoreEl] = fig('Score', 'ar-score');
  const [, bestEl] = fig('Best', 'ar-best');
  const [k3El, v3El] = fig('', 'ar-v3');
  const stage = el('div', 'ar-stage', root);
  const play = el('div', 'ar-play', stage);
  const cardEl = el('div', 'ar-card', stage);
  const cardTitle = el('h3', 'ar-card-title', cardEl);
  const cardText = el('p', 'ar-card-text', cardEl);
  const cardBtn = el('button', 'btn ink lg ar-go', cardEl);
  cardBtn.type = 'button';
  const typedEl = el('p', 'ar-typed', root);
  typedEl.setAttribute('aria-live', 'polite');
  const box = el('input', 'ar-box', stage);
  box.type = 'text';
  box.autocomplete = 'off';
  box.setAttribute('autocorrect', 'off');
  box.setAttribute('autocapitalize', 'off');
  box.spellcheck = false;
  box.setAttribute('aria-label', 'Type here');

  const registered = new Map<string, GameDefinition>();
  const timers = new Set<number>();
  const frames = new Set<number>();
  let handlers: GameHandlers = {};
  let running = false;
  let current: string = 'rain';
  let run: RunRecord | null = null;
  let cardShown = true;
  let typedTimer = 0;

  const fonts = (): PimTypeFontsApi | null => (win as Window & { PimTypeFonts?: PimTypeFontsApi }).PimTypeFonts ?? null;
  const still = stillQuery();
  const reduced = (): boolean => !!still && still.matches;

  /** The definition that plays under a key now: a registered one while it may, else the built-in one. */
  function playing(key: string): GameDefinition | null {
    const reg = registered.get(key);
    if (reg) {
      let may = true;
      if (isBuiltIn(key) && typeof reg.when === 'function') {
        try {
          may = !!reg.when();
        } catch {
          may = false;
        }
      }
      if (may) return reg;
    }
    return isBuiltIn(key) ? { meta: GAMES[key], start: BUILT_IN[key] } : null;
  }
  const metaOf = (key: string): GameMeta => playing(key)?.meta ?? GAMES.rain;

  function clearRun(): void {
    const h = handlers;
    handlers = {};
    const was = running;
    running = false;
    for (const id of timers) {
      win.clearTimeout(id);
      win.clearInterval(id);
    }
    timers.clear();
    for (const id of frames) win.cancelAnimationFrame(id);
    frames.clear();
    win.clearTimeout(typedTimer);
    if (was && typeof h.stop === 'function') {
      try {
        h.stop();
      } catch { /* a game's own fault ends with it */ }
    }
    box.value = '';
    stage.classList.remove('on', 'shake', 'ouch');
  }

  function applyFont(): void {
    const tf = fonts();
    if (!tf) return;
    tf.apply(play);
    tf.apply(typedEl);
  }

  function showCard(title: string, text: string, button: string): void {
    cardTitle.textContent = title;
    cardText.textContent = text;
    cardBtn.textContent = button;
    cardEl.hidden = false;
    cardShown = true;
  }

  function showScore(v: number | string): void {
    const fx = (win as Window & { PimFX?: { odometer?: (e: HTMLElement, n: number) => void } }).PimFX;
    if (typeof v === 'number' && fx && typeof fx.odometer === 'function') {
      try {
        fx.odometer(scoreEl, v);
        return;
      } catch { /* plain digits */ }
    }
    scoreEl.textContent = String(v);
  }

  const now = (): number => win.performance.now();

  const api: GameApi = {
    root, play, stage, box, typed: typedEl,
    W: (text) => {
      const tf = fonts();
      return tf ? tf.word(text) : esc(text);
    },
    esc,
    rnd: <T>(list: readonly T[]): T => list[Math.floor(Math.random() * list.length)],
    still,
    words: [...WORDS],
    now,
    get game() {
      return current;
    },
    setScore: showScore,
    setV3: (v) => {
      v3El.textContent = String(v);
    },
    rec(type, data) {
      if (!run) return;
      run.events.push({ ...(data ?? {}), type, t: Math.round(api.now() - run.start) });
    },
    showTyped(text, wrong) {
      typedEl.innerHTML = text ? api.W(text) : '';
      typedEl.classList.toggle('wrong', !!wrong);
    },
    set(h) {
      handlers = h && typeof h === 'object' ? h : {};
    },
    live: () => running,
    timer(id) {
      if (running) timers.add(id);
      else {
        win.clearTimeout(id);
        win.clearInterval(id);
      }
      return id;
    },
    frame(fn) {
      if (!running) return 0;
      const id = win.requestAnimationFrame((t) => {
        frames.delete(id);
        if (running) fn(t);
      });
      frames.add(id);
      return id;
    },
    over(score, label, lower) {
      if (!running) return;
      const key = current;
      const meta = metaOf(key);
      const low = lower ?? lowerBetter(key);
      const before = readBests()[key] ?? 0;
      const isNew = isNewBest(score, before, low);
      const record = run;
      const font = fonts()?.current ?? null;
      optional('PimGameStats', 'finish', key, score, record, { best: isNew, font: font ? font.name : '' });
      if (isNew) {
        // Read again just before writing: another frame may have stored a best meanwhile.
        mergeObject(GAMES_KEY, (o) => {
          const had = typeof o[key] === 'number' && Number.isFinite(o[key] as number) ? (o[key] as number) : 0;
          if (isNewBest(score, had, low)) o[key] = score;
        });
        bestEl.textContent = bestText(key, readBests()[key] ?? score);
      }
      mergeObject(FLAGS_KEY, (o) => {
        const played = isRecord(o.gamesPlayed) ? { ...o.gamesPlayed } : {};
        played[key] = 1;
        o.gamesPlayed = played;
      });
      clearRun();
      box.blur();
      doc.dispatchEvent(new CustomEvent('kernwell:game-done', { detail: { game: key, score, best: isNew } }));
      showCard(isNew ? 'A new best.' : 'Done.', label, 'Play again');
      if (!reduced()) optional('PimFX', 'writeOn', cardTitle, cardTitle.textContent, 'ar-card-write');
      if (isNew) optional('PimTip', 'toast', { title: 'New best in ' + meta.t + '.', body: label, sticker: 'keycap' });
    },
    best: (key) => readBests()[key ?? current] ?? 0,
    get font(): TypeFont | null {
      return fonts()?.current ?? null;
    },
    get fonts() {
      return fonts();
    },
    shake: () => flash('shake'),
    ouch: () => flash('ouch'),
    card(title, text, button) {
      clearRun();
      showCard(title, text, button);
    },
    stop: () => clearRun(),
    start: () => startRun(),
  };

  function flash(cls: string): void {
    stage.classList.remove(cls);
    void stage.offsetWidth;
    stage.classList.add(cls);
  }

  function select(key: string): void {
    if (!playing(key)) return;
    clearRun();
    current = key;
    writeText(pageStorage(), GAME_KEY, key);
    optional('PimGameStats', 'hide');
    optional('PimGameStats', 'board', key);
    const meta = metaOf(key);
    titleEl.textContent = meta.t;
    howEl.textContent = meta.how;
    k3El.textContent = meta.k3;
    bestEl.textContent = bestText(key, readBests()[key] ?? 0);
    scoreEl.textContent = '0';
    v3El.textContent = String(meta.v3 ?? 0);
    play.replaceChildren();
    play.dataset.game = key;
    root.dataset.game = key;
    typedEl.replaceChildren();
    applyFont();
    showCard(meta.t, meta.how, 'Start');
    doc.dispatchEvent(new CustomEvent('kernwell:game', { detail: key }));
  }

  function startRun(): void {
    const def = playing(current);
    if (!def) return;
    clearRun();
    cardEl.hidden = true;
    cardShown = false;
    stage.classList.add('on');
    box.value = '';
    play.replaceChildren();
    typedEl.replaceChildren();
    typedEl.classList.remove('wrong');
    scoreEl.textContent = '0';
    v3El.textContent = String(def.meta.v3 ?? 0);
    applyFont();
    run = { start: api.now(), keys: 0, back: 0, h: play.clientHeight, events: [] };
    optional('PimGameStats', 'hide');
    let coarse = false;
    try {
      coarse = win.matchMedia('(pointer: coarse)').matches;
    } catch { /* a fine pointer */ }
    if (!(def.pointer && coarse)) box.focus({ preventScroll: true });
    if (win.innerWidth < 760) stage.scrollIntoView({ block: 'start', behavior: reduced() ? 'auto' : 'smooth' });
    running = true;
    try {
      def.start(api);
    } catch (e) {
      clearRun();
      showCard(def.meta.t, def.meta.how, 'Start');
      throw e;
    }
  }

  box.addEventListener('input', (e) => {
    if (!running) {
      box.value = '';
      return;
    }
    const ie = e as InputEvent;
    if (run) {
      if (typeof ie.inputType === 'string' && ie.inputType.startsWith('delete')) run.back++;
      else run.keys += ie.data ? Array.from(ie.data).length : 1;
    }
    handlers.input?.(box.value, e);
  });
  box.addEventListener('keydown', (e) => {
    if (!running) {
      if (e.key === 'Enter' && cardShown) {
        e.preventDefault();
        startRun();
      }
      return;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      const meta = metaOf(current);
      clearRun();
      box.blur();
      showCard(meta.t, meta.how, 'Start');
      cardBtn.focus({ preventScroll: true });
      return;
    }
    if (handlers.key && handlers.key(e) === true) {
      e.preventDefault();
      return;
    }
    if (e.key === 'Enter') {
      e.preventDefault();
      handlers.enter?.(e);
    }
  });
  root.addEventListener('keydown', (e) => {
    if (e.target === box || running || !cardShown || e.key !== 'Enter') return;
    const t = e.target as HTMLElement;
    if (t && t !== root && (t.tagName === 'BUTTON' || t.tagName === 'INPUT' || t.tagName === 'A')) return;
    e.preventDefault();
    startRun();
  });
  cardBtn.addEventListener('click', () => startRun());
  stage.addEventListener('click', (e) => {
    if (running && e.target !== cardBtn) box.focus({ preventScroll: true });
  });
  stage.addEventListener('pointerdown', (e) => {
    if (running) handlers.pointer?.(e);
  });

  // The type font: the play area and the typed line take it, and the running game redraws.
  const tf = fonts();
  if (tf) {
    tf.onchange(() => {
      applyFont();
      if (running) handlers.redraw?.();
    });
    void tf.ready.then(applyFont);
  }

  // A phone's keyboard takes half the screen: the arcade follows the visible height.
  const vv = (win as Window & { visualViewport?: VisualViewport }).visualViewport;
  const fit = (): void => root.style.setProperty('--ar-vh', Math.round(vv ? vv.height : win.innerHeight) + 'px');
  fit();
  (vv ?? win).addEventListener('resize', fit);

  const arcade: PimArcadeApi = {
    register(key, def) {
      if (typeof key !== 'string' || !key || !def || typeof def.start !== 'function' || !def.meta) return;
      registered.set(key, def);
      if (key === current) select(key);
    },
    has: (key) => typeof key === 'string' && !!playing(key),
    api,
    select,
    get current() {
      return current;
    },
    GAMES,
  };

  // The first game: after one tick, so that games kept in their own files have registered.
  const stored = readText(pageStorage(), GAME_KEY);
  win.setTimeout(() => select(fragmentGame(win.location.hash) ?? (isBuiltIn(stored) ? stored : 'rain')), 0);
  return arcade;
}
