// Word Ninja: compound words are tossed up the stage; slice each one where its
// two words meet. A swipe is a run of segments; each word is hit at most once a
// swipe, found by clipping the segment (Liang–Barsky) against the word's box
// grown by 4 px, worked out in the word's own frame so the seam and steepness
// rules hold at any spin. Without a pointer, typing the word with a space at
// the seam slices it too.
import type { GameStatsDeclaration, PictureSize } from '../../types/game-stats';
import type { GameApi, GameDefinition, PimArcadeApi } from './types';

/** Compounds: two words that make one. */
export const COMPOUNDS: ReadonlyArray<readonly [string, string]> = Object.freeze(([
  'sun flower', 'foot ball', 'rain bow', 'key board', 'type face', 'hand writing', 'key stroke', 'book shelf', 'tooth brush', 'butter fly',
  'fire work', 'snow man', 'star fish', 'pan cake', 'cup cake', 'moon light', 'sun light', 'back pack', 'bed room', 'class room',
  'door bell', 'ear ring', 'eye brow', 'fire place', 'gold fish', 'hair cut', 'home work', 'jelly fish', 'lady bug', 'light house',
  'mail box', 'news paper', 'note book', 'pop corn', 'rain coat', 'sand box', 'sea shell', 'sky line', 'snow flake', 'tea pot',
  'water fall', 'wind mill', 'air port', 'base ball', 'black board', 'blue berry', 'bull frog', 'cow boy', 'day dream', 'drag on',
  'drum stick', 'foot print', 'grass hopper', 'head line', 'horse shoe', 'ink well', 'lip stick', 'match box', 'mid night', 'pass word',
  'play ground', 'post card', 'rattle snake', 'sail boat', 'scare crow', 'shoe lace', 'side walk', 'spot light', 'sun set', 'thunder storm',
  'time line', 'tooth paste', 'wall paper', 'water melon', 'week end', 'wood pecker', 'word play', 'life boat', 'pine apple', 'straw berry',
  'bath tub',
] as const).map((s) => s.split(' ') as unknown as readonly [string, string]));

export interface Trap {
  word: string;
  looks: string;
  lesson: string;
}

/** Words that only look like two. */
export const TRAPS: readonly Trap[] = Object.freeze([
  { word: 'carpet', looks: 'car + pet', lesson: "Car + pet isn't a carpet." },
  { word: 'season', looks: 'sea + son', lesson: "A season isn't a sea's son." },
  { word: 'target', looks: 'tar + get', lesson: "Tar + get isn't a target." },
  { word: 'office', looks: 'off + ice', lesson: "An office isn't off ice." },
  { word: 'hamlet', looks: 'ham + let', lesson: 'A hamlet is a small village, not ham.' },
  { word: 'island', looks: 'is + land', lesson: 'Island only looks like is + land.' },
  { word: 'button', looks: 'but + ton', lesson: "A button isn't but + ton." },
  { word: 'heart', looks: 'he + art', lesson: "Heart isn't he + art." },
  { word: 'together', looks: 'to + gether', lesson: "Together hides to + get + her, but it's one word." },
  { word: 'mushroom', looks: 'mush + room', lesson: 'No room in a mushroom.' },
  { word: 'pirate', looks: 'pi + rate', lesson: "A pirate isn't pi + rate." },
  { word: 'kidney', looks: 'kid + ney', lesson: "Kidney isn't a kid." },
]);

/**
 * Liang–Barsky: the part of the segment (x0, y0)–(x1, y1) inside the box, as
 * the segment's parameters [t0, t1] within 0 to 1; null when it misses.
 */
export function liangBarsky(x0: number, y0: number, x1: number, y1: number, xmin: number, ymin: number, xmax: number, ymax: number): [number, number] | null {
  const dx = x1 - x0, dy = y1 - y0;
  const p = [-dx, dx, -dy, dy];
  const q = [x0 - xmin, xmax - x0, y0 - ymin, ymax - y0];
  let t0 = 0, t1 = 1;
  for (let i = 0; i < 4; i++) {
    if (p[i] === 0) {
      if (q[i] < 0) return null;
      continue;
    }
    const r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return null;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return null;
      if (r < t1) t1 = r;
    }
  }
  return [t0, t1];
}

/** A word as the cutting sees it: its box's top left, size, spin in degrees, seam (the first part's width), and whether it is a trap. */
export interface WordBox {
  x: number;
  y: number;
  w: number;
  h: number;
  rot: number;
  seam: number;
  trap: boolean;
}

export interface Cut {
  /** where the cut lies along the word, from its left edge */
  at: number;
  clean: boolean;
}

/** The shortest swipe segment that can cut. */
export const MIN_SEGMENT = 0.5;

/** The cut a segment makes through a word, or null when it misses (a segment of no length never cuts). */
export function cutWord(b: WordBox, x0: number, y0: number, x1: number, y1: number): Cut | null {
  if (Math.hypot(x1 - x0, y1 - y0) < MIN_SEGMENT) return null;
  // Into the word's own frame: about its centre, turned back by its spin.
  const cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  const r = (-b.rot * Math.PI) / 180, c = Math.cos(r), s = Math.sin(r);
  const to = (x: number, y: number): [number, number] => [(x - cx) * c - (y - cy) * s + b.w / 2, (x - cx) * s + (y - cy) * c + b.h / 2];
  const [ax, ay] = to(x0, y0), [bx, by] = to(x1, y1);
  const hit = liangBarsky(ax, ay, bx, by, -4, -4, b.w + 4, b.h + 4);
  if (!hit) return null;
  const dx = bx - ax, dy = by - ay;
  let t: number;
  if (Math.abs(dy) < 1e-6 * Math.max(1, Math.abs(dx))) t = (hit[0] + hit[1]) / 2;
  else t = Math.min(hit[1], Math.max(hit[0], (b.h / 2 - ay) / dy));
  const at = Math.min(b.w, Math.max(0, ax + dx * t));
  const steep = Math.abs(dy) >= 0.6 * Math.abs(dx);
  const shorter = Math.min(b.seam, b.w - b.seam);
  const clean = !b.trap && steep && Math.abs(at - b.seam) <= Math.max(14, 0.24 * shorter);
  return { at, clean };
}

/** The combo after a clean cut: one more within 420 ms of the last clean cut, else 1. */
export const nextCombo = (combo: number, lastClean: number, now: number): number => (lastClean >= 0 && now - lastClean <= 420 ? combo + 1 : 1);

/** What the box's text asks for: a compound typed with its space, the whole word without it, or nothing. */
export function typedMatch(value: string, onStage: ReadonlyArray<readonly [string, string]>): { split: readonly [string, string] } | { whole: readonly [string, string] } | null {
  const v = value.toLowerCase().replace(/\s+/g, ' ').trim();
  for (const p of onStage) if (v === p[0] + ' ' + p[1]) return { split: p };
  for (const p of onStage) if (v === p[0] + p[1]) return { whole: p };
  return null;
}

export const gravityOf = (h: number): number => 900 * Math.max(0.7, h / 420);
export const nextDue = (score: number): number => Math.max(650, 1500 - 3 * score);

// ---- statistics ----

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const f1 = (v: number): string => (Math.round(v * 10) / 10).toString();

export const NINJA_STATS: GameStatsDeclaration = {
  name: 'Word Ninja',
  tiles: [
    { key: 'clean', label: 'Clean cuts' },
    { key: 'acc', label: 'On the seam', unit: '%' },
    { key: 'combo', label: 'Best combo' },
    { key: 'avoided', label: 'Traps left alone' },
  ],
  measures(_run, _score, of) {
    const slices = of('slice');
    const clean = slices.filter((e) => e.ok).length;
    return {
      clean,
      acc: slices.length ? Math.round((clean / slices.length) * 100) : 0,
      combo: slices.reduce((m, e) => Math.max(m, e.ok ? num(e.combo) : 0), 0),
      avoided: of('avoid').length,
      traps: of('trap').length,
      typed: slices.filter((e) => e.how === 'keys').length,
    };
  },
  picture(m, of, V: PictureSize) {
    const dur = Math.max(1, m.dur);
    const x = (t: number): number => 30 + (Math.max(0, Math.min(dur, t)) / dur) * (V.W - 50);
    let out = `<line class="rp-floor" x1="30" y1="166" x2="${V.W - 20}" y2="166"/><line class="rp-mid" x1="30" y1="96" x2="${V.W - 20}" y2="96" stroke-dasharray="3 4"/>` +
      `<text class="rp-axis" x="2" y="48">clean</text><text class="rp-axis" x="2" y="146">off</text>`;
    for (const e of of('slice')) {
      const r = 3 + 0.7 * num(e.len);
      const y = e.ok ? 44 - 8 * Math.min(4, Math.max(0, num(e.combo) - 1)) : 142;
      out += `<circle class="${e.ok ? 'rp-dot' : 'rp-hollow'}" cx="${f1(x(num(e.t)))}" cy="${y}" r="${f1(r)}"/>`;
    }
    for (const e of [...of('drop'), ...of('trap')]) {
      const cx = x(num(e.t));
      out += `<path class="rp-x" d="M${f1(cx - 5)} 91L${f1(cx + 5)} 101M${f1(cx - 5)} 101L${f1(cx + 5)} 91"/>`;
    }
    return out;
  },
  caption: 'Every cut. Up top on the seam, higher for a combo; low ones missed it; a cross cost a life.',
};

// ---- the game ----

interface Flying extends WordBox {
  el: HTMLElement;
  text: string;
  parts: readonly [string, string] | null;
  trapInfo: Trap | null;
  vx: number;
  vy: number;
  vr: number;
  born: number;
  swipe: number;
}

export function ninja(a: GameApi): void {
  const doc = a.play.ownerDocument;
  const win = doc.defaultView ?? window;
  const still = (): boolean => !!a.still?.matches;
  let lives = 3, score = 0, combo = 0, best = 0, lastClean = -1, clean = 0, slices = 0, tossed = 0;
  const start = a.now();
  let due = start + 300;
  let last = 0;
  const words: Flying[] = [];
  const W = (): number => a.play.clientWidth;
  const H = (): number => a.play.clientHeight;
  const g = gravityOf(H());

  const layer = doc.createElement('div');
  layer.className = 'nj';
  const hint = doc.createElement('p');
  hint.className = 'nj-hint';
  hint.textContent = 'Slice where the two words meet.';
  const NS = 'http://www.w3.org/2000/svg';
  const trailSvg = doc.createElementNS(NS, 'svg');
  trailSvg.setAttribute('class', 'nj-trail');
  trailSvg.setAttribute('aria-hidden', 'true');
  const trailLine = doc.createElementNS(NS, 'polyline');
  trailSvg.append(trailLine);
  layer.append(hint, trailSvg);
  a.play.append(layer);

  const place = (w: Flying): void => {
    w.el.style.transform = `translate(${f1(w.x)}px, ${f1(w.y)}px) rotate(${f1(w.rot)}deg)`;
  };

  function toss(): void {
    const trap = score >= 30 && Math.random() < 0.22;
    const el = doc.createElement('div');
    el.className = 'nj-w';
    let parts: readonly [string, string] | null = null;
    let trapInfo: Trap | null = null;
    let text: string;
    if (trap) {
      trapInfo = a.rnd(TRAPS);
      text = trapInfo.word;
      el.innerHTML = `<span class="nj-a">${a.W(text)}</span>`;
    } else {
      parts = a.rnd(COMPOUNDS);
      text = parts[0] + parts[1];
      el.innerHTML = `<span class="nj-a">${a.W(parts[0])}</span><span class="nj-b">${a.W(parts[1])}</span>`;
      if (tossed < 3) el.classList.add('hinted');
    }
    tossed++;
    layer.append(el);
    const w = el.offsetWidth, h = el.offsetHeight;
    const seam = parts ? (el.querySelector<HTMLElement>('.nj-a')?.offsetWidth ?? w / 2) : w / 2;
    const x = 16 + Math.random() * Math.max(10, W() - w - 32);
    const rise = (0.5 + Math.random() * 0.32) * H();
    const fw: Flying = {
      el, text, parts, trapInfo, x, y: H() + 10, w, h, seam, trap,
      vx: Math.sign(W() / 2 - (x + w / 2)) * (20 + Math.random() * 70),
      vy: -Math.sqrt(2 * g * rise),
      rot: 0, vr: (Math.random() * 2 - 1) * 25, born: a.now(), swipe: -1,
    };
    place(fw);
    words.push(fw);
  }

  function float(text: string, x: number, y: number, cls = ''): void {
    const f = doc.createElement('div');
    f.className = 'nj-float ' + cls;
    f.textContent = text;
    f.style.transform = `translate(${f1(x)}px, ${f1(y)}px)`;
    layer.append(f);
    win.setTimeout(() => f.remove(), still() ? 700 : 1100);
  }

  function remove(w: Flying): void {
    const i = words.indexOf(w);
    if (i >= 0) words.splice(i, 1);
    w.el.remove();
  }

  /** The word splits: clean ones fly apart at the seam; others drop, cut at the letter nearest the cut. */
  function halves(w: Flying, at: number, ok: boolean): void {
    let left: string, right: string, leftW: number;
    if (ok && w.parts) {
      [left, right] = w.parts;
      leftW = w.seam;
    } else {
      const n = w.text.length;
      const k = Math.min(n - 1, Math.max(1, Math.round((at / Math.max(1, w.w)) * n)));
      left = w.text.slice(0, k);
      right = w.text.slice(k);
      leftW = (k / n) * w.w;
    }
    for (const [t, dx, side] of [[left, 0, -1], [right, leftW, 1]] as const) {
      const hEl = doc.createElement('div');
      hEl.className = 'nj-w nj-half';
      hEl.innerHTML = a.W(t);
      hEl.style.transform = `translate(${f1(w.x + dx)}px, ${f1(w.y)}px) rotate(${f1(w.rot)}deg)`;
      layer.append(hEl);
      if (!still() && typeof hEl.animate === 'function') {
        const far = ok ? 70 + Math.random() * 40 : 8;
        const turnBy = ok ? 30 : 8;
        hEl.animate([
          { transform: hEl.style.transform, opacity: 1 },
          { transform: `translate(${f1(w.x + dx + side * far)}px, ${f1(w.y + (ok ? -10 : 8))}px) rotate(${f1(w.rot + side * turnBy)}deg)`, opacity: 0 },
        ], { duration: 800, easing: 'ease-out', fill: 'forwards' });
      }
      win.setTimeout(() => hEl.remove(), still() ? 300 : 800);
    }
    remove(w);
  }

  function hurt(): void {
    lives--;
    combo = 0;
    a.setV3(lives);
    a.ouch();
    if (lives <= 0) {
      const secs = Math.round((a.now() - start) / 1000);
      a.over(score, `${clean} clean cuts of ${slices}, best combo ${best}, in ${secs} seconds.`);
    }
  }

  function slice(w: Flying, at: number, ok: boolean, how: 'swipe' | 'keys'): void {
    if (w.trap) {
      a.rec('trap', { word: w.text, how });
      halves(w, at, false);
      float(w.trapInfo?.lesson ?? '', w.x, w.y, 'bad');
      hurt();
      return;
    }
    slices++;
    const t = a.now();
    if (ok) {
      combo = nextCombo(combo, lastClean, t);
      lastClean = t;
      best = Math.max(best, combo);
      clean++;
      const pts = 10 * combo;
      score += pts;
      a.setScore(score);
      float('+' + pts + (combo > 1 ? ' ×' + combo : ''), w.x + w.seam, w.y, 'good');
    } else {
      combo = 0;
      float('off the seam', w.x, w.y, 'bad');
    }
    a.rec('slice', { ok, len: w.text.length, ms: Math.round(t - w.born), how, combo: ok ? combo : 0 });
    halves(w, at, ok);
  }

  function step(t: number): void {
    const dt = last ? Math.min(0.05, Math.max(0, (t - last) / 1000)) : 0;
    last = t;
    const now = a.now();
    if (now >= due) {
      toss();
      if (score > 120 && Math.random() < 0.35) toss();
      due = now + nextDue(score);
      if (tossed > 3) hint.hidden = true;
    }
    const width = W(), floor = H();
    for (const w of words.slice()) {
      w.vy += g * dt;
      w.x += w.vx * dt;
      w.y += w.vy * dt;
      w.rot += w.vr * dt;
      if (w.x < 0) { w.x = 0; w.vx = Math.abs(w.vx); }
      if (w.x + w.w > width) { w.x = Math.max(0, width - w.w); w.vx = -Math.abs(w.vx); }
      if (w.vy > 0 && w.y > floor + 20) {
        remove(w);
        if (w.trap) {
          score += 5;
          a.setScore(score);
          a.rec('avoid', { word: w.text });
          float('good eye +5', w.x, floor - 40, 'good');
        } else {
          a.rec('drop', { word: w.text });
          hurt();
          if (!a.live()) return;
        }
        continue;
      }
      place(w);
    }
    drawTrail(now);
    a.frame(step);
  }

  // ---- the swipe ----
  let swipeId = 0;
  let down = false;
  let prev: [number, number] | null = null;
  const trail: Array<[number, number, number]> = [];
  const local = (e: PointerEvent): [number, number] => {
    const r = a.play.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  };
  function drawTrail(now: number): void {
    while (trail.length && now - trail[0][2] > 170) trail.shift();
    trailLine.setAttribute('points', trail.map((p) => f1(p[0]) + ',' + f1(p[1])).join(' '));
  }
  function segment(x0: number, y0: number, x1: number, y1: number): void {
    for (const w of words.slice()) {
      if (w.swipe === swipeId) continue;
      const cut = cutWord(w, x0, y0, x1, y1);
      if (!cut) continue;
      w.swipe = swipeId;
      slice(w, cut.at, cut.clean, 'swipe');
      if (!a.live()) return;
    }
  }
  const onDown = (e: PointerEvent): void => {
    if (!a.live()) return;
    down = true;
    swipeId++;
    prev = local(e);
    trail.length = 0;
    trail.push([prev[0], prev[1], a.now()]);
    try {
      a.play.setPointerCapture(e.pointerId);
    } catch { /* the stage keeps the events anyway */ }
  };
  const onMove = (e: PointerEvent): void => {
    if (!down || !prev || !a.live()) return;
    const p = local(e);
    trail.push([p[0], p[1], a.now()]);
    segment(prev[0], prev[1], p[0], p[1]);
    prev = p;
  };
  const onUp = (): void => {
    down = false;
    prev = null;
  };
  const onCancel = (): void => {
    down = false;
    prev = null;
    trail.length = 0;
    trailLine.setAttribute('points', '');
  };
  a.play.addEventListener('pointerdown', onDown);
  a.play.addEventListener('pointermove', onMove);
  a.play.addEventListener('pointerup', onUp);
  a.play.addEventListener('pointercancel', onCancel);

  a.set({
    input(value) {
      const m = typedMatch(value, words.filter((w) => w.parts).map((w) => w.parts!));
      if (m && 'split' in m) {
        const w = words.find((x) => x.parts === m.split);
        a.box.value = '';
        a.showTyped('');
        if (w) slice(w, w.seam, true, 'keys');
        return;
      }
      if (m && 'whole' in m) a.showTyped('split it: ' + m.whole[0] + ' ' + m.whole[1], true);
      else a.showTyped(value.toLowerCase().replace(/\s+/g, ' '));
    },
    enter() {
      a.box.value = '';
      a.showTyped('');
    },
    stop() {
      a.play.removeEventListener('pointerdown', onDown);
      a.play.removeEventListener('pointermove', onMove);
      a.play.removeEventListener('pointerup', onUp);
      a.play.removeEventListener('pointercancel', onCancel);
    },
  });
  a.setV3(3);
  a.frame(step);
}

export const NINJA: GameDefinition = {
  meta: { t: 'Word Ninja', how: 'Slice each word where its two words meet. Leave the ones that only look like two.', k3: 'Lives', v3: 3 },
  start: ninja,
  pointer: true,
};

export function installNinja(win: Window = window): void {
  const w = win as Window & { PimArcade?: PimArcadeApi; PimGameStats?: { define(k: string, d: GameStatsDeclaration): void } };
  w.PimGameStats?.define('ninja', NINJA_STATS);
  w.PimArcade?.register('ninja', NINJA);
}
