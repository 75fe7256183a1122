// Me vs Me: draw a letter over a real font and race the past you. Up to three
// earlier tries at the same letter in the same font draw again beside the
// person, stroke for stroke. Points are how true the letter is, times how
// quick. A round is five letters; tries stay on the device.
import { mergeObject, optional, pageStorage } from '../practice/helpers';
import type { GameStatsDeclaration, PictureSize } from '../../types/game-stats';
import type { GameApi, GameDefinition, PimArcadeApi } from './types';
import { fontLoader } from './eye';
import { accuracy, addTry, letterPoints, MODE_KEY, N, readTries, SET_KEY, stemRadius, STORE_KEY, type StrokePoint, type Tries, type Try } from './mevsme-core';

export const FONTS = ['Playfair Display', 'EB Garamond', 'Comfortaa', 'Roboto Slab', 'Lora', 'Work Sans', 'Libre Baskerville', 'Fraunces', 'Poppins', 'Space Mono', 'Jost', 'Abril Fatface', 'Pacifico'];
export const LETTERS = 'abcdefghijklmnopqrstuvwxyz';
export const fontOf = (c: string): string => FONTS[(LETTERS.indexOf(c) * 7) % 13];
export const keyOf = (c: string): string => c + '|' + fontOf(c);
export const MIN_SIDE = 160;

/** The square's side: the least of the height less 20, the width less 300 (less 20 on a narrow play area) and 520; never under 160. */
export function squareSide(w: number, h: number): number {
  return Math.max(MIN_SIDE, Math.floor(Math.min(h - 20, w - (w <= 640 ? 20 : 300), 520)));
}

/** Five distinct letters, mostly ones with tries to race. */
export function chooseLetters(tries: Tries, rnd: () => number = Math.random): string[] {
  const withTries = [...LETTERS].filter((c) => (tries[keyOf(c)] ?? []).length > 0);
  const out: string[] = [];
  while (out.length < 5) {
    const have = withTries.filter((c) => !out.includes(c));
    const pool = out.length < 3 && have.length > 0 ? have : [...LETTERS].filter((c) => !out.includes(c));
    out.push(pool[Math.floor(rnd() * pool.length)]);
  }
  return out;
}

const DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
/** When a try was made, as a ghost's name says it. */
export function agoText(at: number, now: number): string {
  const mins = (now - at) / 60000;
  if (mins < 60) return Math.max(1, Math.round(mins)) + ' min ago';
  const d = new Date(at), n = new Date(now);
  const day = (x: Date): number => new Date(x.getFullYear(), x.getMonth(), x.getDate()).getTime();
  const days = Math.round((day(n) - day(d)) / 86400000);
  if (days === 0) return d.getHours() < 12 ? 'this morning' : d.getHours() < 17 ? 'this afternoon' : 'tonight';
  if (days === 1) return 'yesterday';
  if (days < 7) return 'on ' + DAYS[d.getDay()];
  if (days < 14) return 'last ' + DAYS[d.getDay()];
  if (days <= 60) return Math.round(days / 7) + ' weeks ago';
  return d.toLocaleString('en-US', { month: 'short' }) + ' ' + d.getDate();
}

export interface Ghost {
  name: string;
  t: Try;
}

/** The past yous raced. */
export function ghostsOf(list: readonly Try[], mode: string, now: number, rnd: () => number = Math.random): Ghost[] {
  if (!list.length) return [];
  if (mode === 'gauntlet') {
    let best = list[0];
    for (const t of list) if (t.pts > best.pts) best = t;
    const out: Ghost[] = [{ name: 'First try', t: list[0] }];
    if (best !== list[0]) out.push({ name: 'Your best', t: best });
    const last = list[list.length - 1];
    if (last !== list[0] && last !== best) out.push({ name: 'Last time', t: last });
    return out;
  }
  const idx = [...list.keys()];
  for (let i = idx.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [idx[i], idx[j]] = [idx[j], idx[i]];
  }
  return idx.slice(0, 3).sort((a, b) => a - b).map((i) => ({ name: 'You, ' + agoText(list[i].at, now), t: list[i] }));
}

export function callText(acc: number, secs: number, c: string, font: string, raced: number, beaten: number): string {
  const head = Math.round(acc * 100) + '% true in ' + secs.toFixed(1) + ' s. ';
  if (!raced) return head + 'Your first ' + c + ' in ' + font + '. Next time, it races you.';
  if (beaten === raced) return head + (raced === 1 ? 'You beat the past you.' : 'You beat all ' + raced + ' of you.');
  if (beaten > 0) return head + 'You beat ' + beaten + ' of ' + raced + ' of you.';
  return head + 'The past you held on. Next time.';
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export const MEVSME_STATS: GameStatsDeclaration = {
  name: 'Me vs Me',
  tiles: [
    { key: 'score', label: 'Points' },
    { key: 'acc', label: 'How true', unit: '%' },
    { key: 'secs', label: 'Average time', unit: 's', lower: true },
    { key: 'beat', label: 'Past yous beaten' },
  ],
  measures(_run, _score, of) {
    const ls = of('letter');
    return {
      acc: ls.length ? Math.round(ls.reduce((s, l) => s + num(l.acc), 0) / ls.length) : null,
      secs: ls.length ? Math.round((ls.reduce((s, l) => s + num(l.secs), 0) / ls.length) * 10) / 10 : null,
      beat: ls.reduce((s, l) => s + num(l.beat), 0),
      letters: ls.length,
    };
  },
  picture(_m, of, V: PictureSize) {
    const ls = of('letter');
    const count = Math.max(5, ls.length);
    const w = (V.W - 50) / count;
    let out = `<line class="rp-floor" x1="30" y1="166" x2="${V.W - 20}" y2="166"/>`;
    ls.forEach((l, i) => {
      const h = (Math.max(0, Math.min(100, num(l.acc))) / 100) * 130;
      const x = 30 + i * w + w * 0.2;
      const all = num(l.of) > 0 && num(l.beat) === num(l.of);
      const c = typeof l.c === 'string' && /^[a-z]$/.test(l.c) ? l.c : '';
      out += `<rect class="${all ? 'rp-bar' : 'rp-hollow'}" x="${x.toFixed(1)}" y="${(166 - h).toFixed(1)}" width="${(w * 0.6).toFixed(1)}" height="${h.toFixed(1)}"/>` +
        `<text class="rp-num" x="${(x + w * 0.3).toFixed(1)}" y="${(160 - h).toFixed(1)}" text-anchor="middle">${Math.round(num(l.acc))}%</text>` +
        `<text class="rp-letter" x="${(x + w * 0.3).toFixed(1)}" y="186" text-anchor="middle">${c}</text>`;
    });
    return out;
  },
  caption: 'How true each letter was. Solid bars beat every past you.',
};

// ---- drawing the letter ----

const stack = (f: string): string => `"${f}", serif`;

/** Places a letter in a square of side S: set at 0.7 S, scaled so its ink fits 0.74 S both ways, centred. */
export function placeLetter(ctx: CanvasRenderingContext2D, c: string, family: string, S: number): { size: number; x: number; y: number } {
  let size = 0.7 * S;
  ctx.font = `400 ${size}px ${stack(family)}`;
  let m = ctx.measureText(c);
  const w0 = m.actualBoundingBoxLeft + m.actualBoundingBoxRight, h0 = m.actualBoundingBoxAscent + m.actualBoundingBoxDescent;
  if (w0 > 0 && h0 > 0) size *= Math.min((0.74 * S) / w0, (0.74 * S) / h0);
  ctx.font = `400 ${size}px ${stack(family)}`;
  m = ctx.measureText(c);
  const w = m.actualBoundingBoxLeft + m.actualBoundingBoxRight, h = m.actualBoundingBoxAscent + m.actualBoundingBoxDescent;
  return { size, x: (S - w) / 2 + m.actualBoundingBoxLeft, y: (S - h) / 2 + m.actualBoundingBoxAscent };
}

function maskOf(canvas: HTMLCanvasElement): Uint8Array {
  const d = canvas.getContext('2d', { willReadFrequently: true })!.getImageData(0, 0, N, N).data;
  const m = new Uint8Array(N * N);
  for (let i = 0; i < N * N; i++) m[i] = d[i * 4 + 3] > 110 ? 1 : 0;
  return m;
}

export function letterMask(doc: Document, c: string, family: string): Uint8Array {
  const cv = doc.createElement('canvas');
  cv.width = cv.height = N;
  const ctx = cv.getContext('2d', { willReadFrequently: true })!;
  const p = placeLetter(ctx, c, family, N);
  ctx.fillStyle = '#000';
  ctx.fillText(c, p.x, p.y);
  return maskOf(cv);
}

/** Strokes (in the square's pixels) drawn into the 96 by 96 mask, round, max(3, 2 × stem radius) wide. */
export function strokeMask(doc: Document, strokes: readonly StrokePoint[][], S: number, stem: number): Uint8Array {
  const cv = doc.createElement('canvas');
  cv.width = cv.height = N;
  const ctx = cv.getContext('2d', { willReadFrequently: true })!;
  const k = N / Math.max(MIN_SIDE, S);
  ctx.lineCap = ctx.lineJoin = 'round';
  ctx.lineWidth = Math.max(3, 2 * stem);
  ctx.strokeStyle = ctx.fillStyle = '#000';
  for (const st of strokes) {
    ctx.beginPath();
    st.forEach(([x, y], i) => (i ? ctx.lineTo(x * k, y * k) : ctx.moveTo(x * k, y * k)));
    if (st.length === 1) ctx.lineTo(st[0][0] * k + 0.01, st[0][1] * k);
    ctx.stroke();
  }
  return maskOf(cv);
}

// ---- the game ----

const readMode = (): string => {
  try {
    return pageStorage()?.getItem(MODE_KEY) === 'gauntlet' ? 'gauntlet' : 'random';
  } catch {
    return 'random';
  }
};
const storeText = (): string | null => {
  try {
    return pageStorage()?.getItem(STORE_KEY) ?? null;
  } catch {
    return null;
  }
};
function flag(name: string): void {
  mergeObject('kernwell:flags', (o) => {
    if (o[name] === undefined || o[name] === null) o[name] = Date.now();
  });
  optional('PimStickers', 'check');
}

export function mevsme(a: GameApi): void {
  const doc = a.play.ownerDocument;
  const win = doc.defaultView ?? window;
  const load = fontLoader(win);
  const letters = chooseLetters(readTries(storeText()));
  let idx = -1, total = 0, beatAll = 0, racedAll = 0;
  let idle = 0;

  const wrap = doc.createElement('div');
  wrap.className = 'mm';
  const sq = doc.createElement('div');
  sq.className = 'mm-sq';
  const cv = doc.createElement('canvas');
  cv.className = 'mm-cv';
  cv.setAttribute('aria-label', 'Drawing square');
  sq.append(cv);
  const side = doc.createElement('div');
  side.className = 'mm-side';
  const title = doc.createElement('p');
  title.className = 'mm-t';
  const rowsEl = doc.createElement('ol');
  rowsEl.className = 'mm-rows';
  const call = doc.createElement('p');
  call.className = 'mm-call';
  call.setAttribute('aria-live', 'polite');
  const btns = doc.createElement('div');
  btns.className = 'mm-btns';
  const mk = (label: string, cls: string): HTMLButtonElement => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'btn sm ' + cls;
    b.textContent = label;
    btns.append(b);
    return b;
  };
  const again = mk('Start over', 'mm-again');
  const done = mk('Done', 'mm-done');
  const next = mk('Next letter', 'ink mm-next');
  side.append(title, rowsEl, btns, call);
  wrap.append(sq, side);
  a.play.append(wrap);

  let S = squareSide(a.play.clientWidth, a.play.clientHeight);
  const dpr = Math.min(2, win.devicePixelRatio || 1);
  cv.width = cv.height = Math.round(S * dpr);
  cv.style.width = cv.style.height = S + 'px';
  const ctx = cv.getContext('2d')!;

  interface Play {
    c: string;
    font: string;
    ghosts: Ghost[];
    strokes: StrokePoint[][];
    t0: number;
    mask: Uint8Array;
    drawing: boolean;
    done: boolean;
    bars: HTMLElement[];
  }
  let cur: Play | null = null;
  let drawingStroke: StrokePoint[] | null = null;

  const css = (v: string, fb: string): string => getComputedStyle(a.play).getPropertyValue(v).trim() || fb;

  function paint(now: number): void {
    if (!cur) return;
    const lw = Math.max(5, 0.03 * S);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, S, S);
    const p = placeLetter(ctx, cur.c, cur.font, S);
    ctx.fillStyle = css('--line', '#ddd');
    ctx.fillText(cur.c, p.x, p.y);
    ctx.lineCap = ctx.lineJoin = 'round';
    const el = cur.done ? Infinity : now - cur.t0;
    cur.ghosts.forEach((g, i) => {
      ctx.save();
      ctx.globalAlpha = 0.45 + 0.15 * i;
      ctx.strokeStyle = css('--ink-3', '#888');
      ctx.lineWidth = 0.7 * lw;
      if (i === 0) ctx.setLineDash([2, 1.4 * lw]);
      for (const st of g.t.s) {
        ctx.beginPath();
        let any = false;
        for (const [x, y, t] of st) {
          if (t > el) break;
          const X = (x / 1000) * S, Y = (y / 1000) * S;
          if (!any) ctx.moveTo(X, Y);
          else ctx.lineTo(X, Y);
          any = true;
        }
        ctx.stroke();
      }
      ctx.restore();
      const gt = Math.max(0.3, g.t.secs) * 1000;
      cur!.bars[i + 1].style.transform = `scaleX(${Math.min(1, el / gt).toFixed(3)})`;
    });
    ctx.strokeStyle = css('--ink', '#111');
    ctx.lineWidth = lw;
    for (const st of cur.strokes) {
      ctx.beginPath();
      st.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
      if (st.length === 1) ctx.lineTo(st[0][0] + 0.01, st[0][1]);
      ctx.stroke();
    }
  }

  function loop(): void {
    if (!cur || cur.done || !a.live()) return;
    paint(a.now());
    a.frame(loop);
  }

  function rows(p: Play): void {
    rowsEl.replaceChildren();
    p.bars = [];
    const row = (name: string, pts: string): void => {
      const li = doc.createElement('li');
      li.className = 'mm-row';
      const n = doc.createElement('span');
      n.className = 'mm-n';
      n.textContent = name;
      const bar = doc.createElement('span');
      bar.className = 'mm-bar';
      const fill = doc.createElement('i');
      bar.append(fill);
      const v = doc.createElement('span');
      v.className = 'mm-p';
      v.textContent = pts;
      li.append(n, bar, v);
      rowsEl.append(li);
      p.bars.push(fill);
    };
    row(p.ghosts.length ? 'You, now' : 'You, now (first try)', '');
    for (const g of p.ghosts) row(g.name, String(g.t.pts));
  }

  async function nextLetter(): Promise<void> {
    if (!a.live()) return;
    idx++;
    if (idx >= 5) {
      a.over(total, `5 letters, ${total} points. You beat ${beatAll} of ${racedAll} past yous.`);
      return;
    }
    const c = letters[idx];
    const font = fontOf(c);
    a.setV3(idx + 1 + ' of 5');
    title.textContent = c + ' in ' + font;
    call.textContent = '';
    next.hidden = true;
    again.disabled = done.disabled = true;
    const tries = readTries(storeText())[keyOf(c)] ?? [];
    const p: Play = { c, font, ghosts: ghostsOf(tries, readMode(), Date.now()), strokes: [], t0: 0, mask: new Uint8Array(N * N), drawing: false, done: false, bars: [] };
    cur = p;
    sq.dataset.state = 'loading';
    rows(p);
    await load([font]);
    if (!a.live() || cur !== p) return;
    p.mask = letterMask(doc, c, font);
    paint(0);
    sq.dataset.state = 'counting';
    const fx = (win as Window & { PimFX?: { countdown?(h: HTMLElement, o: object): Promise<void> } }).PimFX;
    if (fx?.countdown) await fx.countdown(sq, { from: 3, beat: a.still?.matches ? 250 : 520 });
    if (!a.live() || cur !== p) return;
    p.t0 = a.now();
    p.drawing = true;
    sq.dataset.state = 'drawing';
    loop();
  }

  function restart(): void {
    if (!cur || cur.done || !cur.drawing) return;
    win.clearTimeout(idle);
    cur.strokes = [];
    cur.t0 = a.now();
    again.disabled = done.disabled = true;
  }

  function finish(): void {
    const p = cur;
    if (!p || p.done || !p.drawing || !p.strokes.length) return;
    win.clearTimeout(idle);
    p.done = true;
    p.drawing = false;
    sq.dataset.state = 'done';
    let last = 0;
    for (const st of p.strokes) for (const pt of st) last = Math.max(last, pt[2]);
    const secs = Math.max(0.3, Math.round(last / 100) / 10);
    const acc = accuracy(p.mask, strokeMask(doc, p.strokes, S, stemRadius(p.mask)));
    const pts = letterPoints(acc, secs);
    const beaten = p.ghosts.filter((g) => pts > g.t.pts).length;
    total += pts;
    beatAll += beaten;
    racedAll += p.ghosts.length;
    a.setScore(total);
    a.rec('letter', { c: p.c, acc: Math.round(acc * 100), secs, pts, beat: beaten, of: p.ghosts.length });
    const grid = p.strokes.map((st) => st.map(([x, y, t]) => [Math.round((x / S) * 1000), Math.round((y / S) * 1000), Math.round(t)] as StrokePoint));
    try {
      const all = addTry(readTries(storeText()), keyOf(p.c), { pts, acc: Math.round(acc * 100), secs, at: Date.now(), s: grid });
      pageStorage()?.setItem(STORE_KEY, JSON.stringify(all));
    } catch { /* storage failures are ignored */ }
    if (acc >= 0.95) flag('steadyhand');
    if (acc >= 0.6) {
      const set = mergeObject(SET_KEY, (o) => { o[p.c] = 1; });
      if ([...LETTERS].every((l) => set[l] === 1)) flag('fullset');
    }
    paint(Infinity);
    p.bars[0].style.transform = 'scaleX(1)';
    const ps = rowsEl.querySelectorAll<HTMLElement>('.mm-p');
    ps[0].textContent = String(pts);
    p.ghosts.forEach((g, i) => rowsEl.children[i + 1].classList.toggle('beaten', pts > g.t.pts));
    // Word by word, so the ripple never breaks a line inside a word.
    call.replaceChildren();
    callText(acc, secs, p.c, p.font, p.ghosts.length, beaten).split(' ').forEach((w, i) => {
      if (i) call.append(' ');
      const s = doc.createElement('span');
      s.textContent = w;
      call.append(s);
    });
    optional('PimFX', 'wave', call);
    again.disabled = done.disabled = true;
    next.textContent = idx >= 4 ? 'See your round' : 'Next letter';
    next.hidden = false;
  }

  const local = (e: PointerEvent): [number, number] => {
    const r = cv.getBoundingClientRect();
    return [((e.clientX - r.left) / r.width) * S, ((e.clientY - r.top) / r.height) * S];
  };
  const onDown = (e: PointerEvent): void => {
    if (!cur || !cur.drawing || cur.done) return;
    e.preventDefault();
    win.clearTimeout(idle);
    const [x, y] = local(e);
    drawingStroke = [[x, y, a.now() - cur.t0]];
    cur.strokes.push(drawingStroke);
    try {
      cv.setPointerCapture(e.pointerId);
    } catch { /* the square keeps the events anyway */ }
  };
  const onMove = (e: PointerEvent): void => {
    if (!cur || !drawingStroke || cur.done) return;
    const [x, y] = local(e);
    const lp = drawingStroke[drawingStroke.length - 1];
    if (Math.abs(x - lp[0]) + Math.abs(y - lp[1]) > 1.5) drawingStroke.push([x, y, a.now() - cur.t0]);
  };
  const onUp = (): void => {
    if (!cur || !drawingStroke) return;
    drawingStroke = null;
    if (cur.strokes.length && !cur.done) {
      again.disabled = done.disabled = false;
      idle = a.timer(win.setTimeout(finish, 2200));
    }
  };
  cv.addEventListener('pointerdown', onDown);
  win.addEventListener('pointermove', onMove);
  win.addEventListener('pointerup', onUp);
  win.addEventListener('pointercancel', onUp);
  again.addEventListener('click', restart);
  done.addEventListener('click', finish);
  next.addEventListener('click', () => void nextLetter());

  a.set({
    input: () => { a.box.value = ''; },
    enter: () => {
      if (cur && !cur.done) finish();
      else if (cur?.done) void nextLetter();
    },
    redraw: () => paint(cur?.done ? Infinity : a.now()),
    stop: () => {
      win.removeEventListener('pointermove', onMove);
      win.removeEventListener('pointerup', onUp);
      win.removeEventListener('pointercancel', onUp);
      win.clearTimeout(idle);
    },
  });
  void nextLetter();
}

export const MEVSME: GameDefinition = {
  meta: { t: 'Me vs Me', how: 'Draw each letter over a real font. Your past tries draw beside you. Beat every one of them.', k3: 'Letter', v3: '1 of 5' },
  start: mevsme,
  pointer: true,
};

/** The chooser above the stage while Me vs Me is the chosen game; the choice is stored at once. */
function chooser(win: Window, arcade: PimArcadeApi): void {
  const doc = win.document;
  const stage = arcade.api.stage;
  const box = doc.createElement('div');
  box.className = 'mm-mode';
  box.setAttribute('role', 'radiogroup');
  box.setAttribute('aria-label', 'Race');
  const lead = doc.createElement('span');
  lead.className = 'mm-mode-t';
  lead.textContent = 'Race';
  const note = doc.createElement('span');
  note.className = 'mm-mode-note';
  box.append(lead);
  const opts: Array<[string, string, string]> = [
    ['random', 'Past yous, at random', 'Up to three earlier tries at the same letter.'],
    ['gauntlet', 'The gauntlet', 'Your first try, your best and your latest.'],
  ];
  const btns = opts.map(([v, label]) => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'chip';
    b.setAttribute('role', 'radio');
    b.dataset.mode = v;
    b.textContent = label;
    b.addEventListener('click', () => {
      try {
        pageStorage()?.setItem(MODE_KEY, v);
      } catch { /* storage failures are ignored */ }
      show();
    });
    box.append(b);
    return b;
  });
  box.append(note);
  const show = (): void => {
    const mode = readMode();
    for (const b of btns) b.setAttribute('aria-checked', String(b.dataset.mode === mode));
    note.textContent = opts.find((o) => o[0] === mode)![2];
    box.hidden = arcade.current !== 'mevsme';
  };
  stage.before(box);
  doc.addEventListener('kernwell:game', show);
  show();
}

export function installMeVsMe(win: Window = window): void {
  const w = win as Window & { PimArcade?: PimArcadeApi; PimGameStats?: { define(k: string, d: GameStatsDeclaration): void } };
  w.PimGameStats?.define('mevsme', MEVSME_STATS);
  if (!w.PimArcade) return;
  w.PimArcade.register('mevsme', MEVSME);
  chooser(win, w.PimArcade);
}

