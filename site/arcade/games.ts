// The six typing games: Rain, Sprint, Echo, Ladder, A to Z and Beat. Each one
// starts with the host interface, registers every timer and frame with it, and
// ends through `over`.
import type { GameApi, GameKey } from './types';
import { wordOf, wordUpTo } from './words';

const letters = (a: GameApi, n: number): string => wordOf(a.words, n);

/** A word written as its typed part and its rest, each in the type font. */
function marked(a: GameApi, text: string, n: number): string {
  const chars = Array.from(text);
  const done = chars.slice(0, n).join('');
  const rest = chars.slice(n).join('');
  return (done ? `<span class="ar-hit">${a.W(done)}</span>` : '') + (rest ? `<span class="ar-rest">${a.W(rest)}</span>` : '');
}

const div = (cls: string, parent: HTMLElement): HTMLDivElement => {
  const d = parent.ownerDocument.createElement('div');
  d.className = cls;
  parent.append(d);
  return d;
};

/** Fades an element out over some milliseconds (at once with less motion), then removes it. */
function fadeOut(a: GameApi, node: HTMLElement, ms: number): void {
  if (a.still?.matches) {
    node.remove();
    return;
  }
  node.classList.add('ar-gone');
  node.style.transitionDuration = ms + 'ms';
  // A removal that outlives the run is harmless; it is not a run's timer.
  setTimeout(() => node.remove(), ms);
}

// ---- Rain ----

interface Drop {
  el: HTMLElement;
  text: string;
  x: number;
  y: number;
  t1?: number;
}

export function rain(a: GameApi): void {
  let lives = 3;
  let score = 0;
  let speed = 34;
  let due = a.now() + 200;
  let last = 0;
  let target: Drop | null = null;
  const drops: Drop[] = [];
  const ground = (): number => a.play.clientHeight - 30;

  function paintDrop(d: Drop, n: number): void {
    d.el.innerHTML = marked(a, d.text, n);
  }

  function spawn(): void {
    const text = wordUpTo(a.words, 4 + Math.floor(score / 40));
    const el = div('ar-drop', a.play);
    const d: Drop = { el, text, x: 4, y: -40 };
    paintDrop(d, 0);
    const room = a.play.clientWidth - el.offsetWidth - 8;
    // A word wider than the play area starts at its left edge.
    d.x = room > 4 ? 4 + Math.random() * (room - 4) : 4;
    el.style.transform = `translate(${d.x.toFixed(1)}px, ${d.y.toFixed(1)}px)`;
    drops.push(d);
  }

  function clearTyping(): void {
    if (target) paintDrop(target, 0);
    target = null;
    a.box.value = '';
    a.showTyped('');
  }

  function land(d: Drop): void {
    drops.splice(drops.indexOf(d), 1);
    fadeOut(a, d.el, 300);
    lives--;
    a.setV3(lives);
    a.ouch();
    a.rec('land', { len: d.text.length });
    if (d === target) clearTyping();
    if (lives <= 0) a.over(score, score + ' points, ' + Math.round(speed) + ' pixels a second at the end.');
  }

  function step(t: number): void {
    const dt = last ? Math.min(0.05, Math.max(0, (t - last) / 1000)) : 0;
    last = t;
    const now = a.now();
    if (now >= due) {
      spawn();
      due = now + Math.max(700, 2100 - 9 * score);
    }
    const floor = ground();
    for (const d of drops.slice()) {
      d.y += speed * dt;
      d.el.style.transform = `translate(${d.x.toFixed(1)}px, ${d.y.toFixed(1)}px)`;
      if (d.y > floor) {
        land(d);
        if (!a.live()) return;
      }
    }
    speed = 34 + 0.55 * score;
    a.frame(step);
  }

  function pop(d: Drop): void {
    score += 2 * d.text.length;
    a.setScore(score);
    const ms = Math.max(80, Math.round(a.now() - (d.t1 ?? a.now())));
    a.rec('pop', { len: d.text.length, ms, y: Math.min(1, Math.max(0, d.y / Math.max(1, ground()))) });
    drops.splice(drops.indexOf(d), 1);
    const fx = (window as Window & { PimFX?: { burst?: (host: HTMLElement, html: string, x: number, y: number, seam?: number) => void } }).PimFX;
    let burst = false;
    if (fx && typeof fx.burst === 'function' && !a.still?.matches) {
      try {
        fx.burst(a.play, a.W(d.text), d.x, d.y);
        burst = true;
      } catch { /* fade instead */ }
    }
    if (burst) d.el.remove();
    else fadeOut(a, d.el, 320);
    target = null;
    a.box.value = '';
    a.showTyped('');
  }

  a.set({
    input(value) {
      const typed = value.replace(/\s+/g, '');
      if (typed !== value) a.box.value = typed;
      if (!typed) {
        clearTyping();
        return;
      }
      let best: Drop | null = null;
      for (const d of drops) if (d.text.startsWith(typed) && (!best || d.y > best.y)) best = d;
      if (!best) {
        a.rec('miss');
        clearTyping();
        a.showTyped(typed, true);
        a.timer(window.setTimeout(() => a.showTyped(''), 260));
        a.shake();
        return;
      }
      if (target && target !== best) paintDrop(target, 0);
      target = best;
      if (typed.length === 1 || target.t1 === undefined) target.t1 = a.now();
      paintDrop(target, Array.from(typed).length);
      a.showTyped(typed);
      if (typed === target.text) pop(target);
    },
    redraw() {
      for (const d of drops) paintDrop(d, d === target ? Array.from(a.box.value).length : 0);
    },
  });
  a.setV3(lives);
  a.frame(step);
}

// ---- Sprint ----

export function sprint(a: GameApi): void {
  const line: string[] = [];
  let at = 0;
  let right = 0;
  let chars = 0;
  let t0 = -1;
  const row = div('ar-line', a.play);
  const top = (): void => {
    while (line.length - at < 12) line.push(a.rnd(a.words));
  };

  function paint(): void {
    const typed = a.box.value;
    row.innerHTML = line.slice(at, at + 10).map((w, i) => {
      const wrong = i === 0 && typed !== '' && !w.startsWith(typed);
      return `<span class="ar-w${i === 0 ? ' cur' : ''}${wrong ? ' wrong' : ''}">${i === 0 ? marked(a, w, w.startsWith(typed) ? Array.from(typed).length : 0) : a.W(w)}</span>`;
    }).join(' ');
  }

  function tick(): void {
    const left = Math.max(0, 30 - Math.floor((a.now() - t0) / 1000));
    a.setV3(String(left));
    if (left === 0) a.over(right, right + ' words, ' + Math.round(chars / 5 / 0.5) + ' words a minute.');
  }

  a.set({
    input(value) {
      if (t0 < 0 && value !== '') {
        t0 = a.now();
        a.timer(window.setInterval(tick, 200));
      }
      if (/\s$/.test(value)) {
        const w = value.trim();
        a.box.value = '';
        if (w === '') {
          paint();
          return;
        }
        const want = line[at];
        const ok = w === want;
        if (ok) {
          right++;
          chars += want.length + 1;
          a.setScore(right);
        }
        a.rec('word', { ok, len: want.length });
        at++;
        top();
        a.showTyped('');
      } else {
        a.showTyped(value, value !== '' && !line[at].startsWith(value));
      }
      paint();
    },
    redraw: paint,
  });
  top();
  a.setV3('30');
  paint();
}

// ---- Echo ----

export function echo(a: GameApi): void {
  let r = 1;
  let misses = 0;
  let target = '';
  let count = 1;
  let hiddenAt = 0;
  let hidden = false;
  let waiting = true;
  let hideId = 0;
  const shown = div('ar-echo', a.play);
  const bar = div('ar-bar', a.play);

  function paint(state: '' | 'right' | 'wrong' = ''): void {
    shown.className = 'ar-echo' + (state ? ' ' + state : '') + (hidden && !state ? ' hid' : '');
    shown.innerHTML = hidden && !state ? a.esc(Array.from(target).map((c) => (c === ' ' ? ' ' : '·')).join('')) : a.W(target);
  }

  function round(): void {
    count = Math.min(3, 1 + Math.floor(r / 3));
    const len = Math.min(8, 3 + Math.floor(r / 2));
    target = Array.from({ length: count }, () => wordOf(a.words, len)).join(' ');
    hidden = false;
    waiting = false;
    paint();
    const ms = 900 + 110 * Array.from(target).length;
    bar.replaceChildren();
    const fill = div('ar-fill', bar);
    fill.style.animationDuration = ms + 'ms';
    bar.dataset.ms = String(ms);
    hideId = a.timer(window.setTimeout(() => {
      hidden = true;
      hiddenAt = a.now();
      paint();
    }, ms));
  }

  a.set({
    input(value) {
      a.showTyped(value);
    },
    enter() {
      if (waiting) return;
      const answer = a.box.value.trim();
      if (!answer) return;
      waiting = true;
      window.clearTimeout(hideId);
      a.box.value = '';
      a.showTyped('');
      const ok = answer === target;
      a.rec('round', { ok, len: Array.from(target).length, words: count, ms: hidden ? Math.round(a.now() - hiddenAt) : 0 });
      hidden = false;
      bar.replaceChildren();
      if (ok) {
        a.setScore(r);
        paint('right');
        r++;
        a.timer(window.setTimeout(round, 500));
        return;
      }
      misses++;
      a.setV3(misses);
      paint('wrong');
      if (misses >= 3) {
        const score = r - 1;
        a.timer(window.setTimeout(() => a.over(score, score + ' remembered in a row.'), 900));
      } else {
        a.timer(window.setTimeout(round, 1100));
      }
    },
    redraw: () => paint(),
  });
  a.setV3(0);
  round();
}

// ---- Ladder ----

/** What rung n asks: a word of min(14, n + 1) letters within max(1600, 1200 + 420 × length − 120 × n) ms. */
export function rungOf(n: number): { len: number; ms: number } {
  const len = Math.min(14, n + 1);
  return { len, ms: Math.max(1600, 1200 + 420 * len - 120 * n) };
}

export function ladder(a: GameApi): void {
  let n = 1;
  let word = '';
  let shownAt = 0;
  let allowed = 0;
  let pending: number[] = [];
  const marks = div('ar-rungs', a.play);
  const shown = div('ar-word', a.play);
  const bar = div('ar-bar', a.play);

  function paint(): void {
    const typed = a.box.value;
    const ok = word.startsWith(typed);
    shown.innerHTML = marked(a, word, ok ? Array.from(typed).length : 0);
    shown.classList.toggle('wrong', !ok);
  }

  function rung(): void {
    const r = rungOf(n);
    word = letters(a, r.len);
    allowed = r.ms;
    shownAt = a.now();
    a.setV3(n);
    marks.innerHTML = Array.from({ length: Math.min(8, n) }, (_, i) => `<i class="${i === Math.min(8, n) - 1 ? 'now' : ''}"></i>`).join('');
    bar.replaceChildren();
    const fill = div('ar-fill', bar);
    fill.style.animationDuration = allowed + 'ms';
    bar.dataset.ms = String(allowed);
    shown.dataset.len = String(r.len);
    paint();
    const at = n;
    const len = r.len;
    pending.push(a.timer(window.setTimeout(() => {
      if (at !== n || !a.live()) return;
      a.over(n - 1, 'Rung ' + (n - 1) + '. The clock caught you at ' + len + ' letters.');
    }, allowed + 5)));
  }

  a.set({
    input(value) {
      const typed = value.replace(/\s+/g, '');
      if (typed !== value) a.box.value = typed;
      const ok = word.startsWith(typed);
      a.showTyped(typed, !ok);
      if (!ok) a.shake();
      if (typed === word) {
        a.rec('rung', { len: Array.from(word).length, ms: Math.round(a.now() - shownAt), of: allowed });
        a.setScore(n);
        for (const id of pending) window.clearTimeout(id);
        pending = [];
        n++;
        a.box.value = '';
        a.showTyped('');
        rung();
        return;
      }
      paint();
    },
    redraw: paint,
  });
  rung();
}

// ---- A to Z ----

export function alphabet(a: GameApi): void {
  const lit = new Set<string>();
  let t0 = -1;
  const board = div('ar-az', a.play);
  const cells = new Map<string, HTMLElement>();

  function paint(): void {
    board.replaceChildren();
    for (let i = 0; i < 26; i++) {
      const c = String.fromCharCode(97 + i);
      const s = board.ownerDocument.createElement('span');
      s.className = 'ar-l' + (lit.has(c) ? ' lit' : '');
      s.dataset.c = c;
      s.innerHTML = a.W(c);
      board.append(s);
      cells.set(c, s);
    }
  }

  const clock = (): void => a.setV3(((a.now() - t0) / 1000).toFixed(1) + ' s');

  a.set({
    input(value) {
      if (t0 < 0 && value !== '') {
        t0 = a.now();
        a.timer(window.setInterval(clock, 100));
      }
      const all = Array.from(value);
      a.showTyped(all.slice(-40).join(''));
      for (const ch of value.toLowerCase()) {
        if (ch < 'a' || ch > 'z' || ch.length !== 1 || lit.has(ch)) continue;
        lit.add(ch);
        cells.get(ch)?.classList.add('lit');
        a.rec('letter', { c: ch, keys: all.length });
        a.setScore(lit.size);
      }
      if (lit.size === 26) {
        const ms = Math.round(a.now() - t0);
        a.setV3((ms / 1000).toFixed(1) + ' s');
        a.over(ms, 'All 26 in ' + (ms / 1000).toFixed(1) + ' seconds, ' + all.length + ' keys.', true);
      }
    },
    redraw: paint,
  });
  paint();
}

// ---- Beat ----

export const BPM = 92;
export const PERIOD = 60000 / BPM;

export type Grade = 'perfect' | 'good' | 'late' | 'no';

/** A key's grade: a wrong letter is "no"; a right one under 60 ms off the beat "perfect", under 130 "good", else "late". */
export function gradeOf(typed: string, want: string, off: number): Grade {
  if (typed.toLowerCase() !== want.toLowerCase()) return 'no';
  const d = Math.abs(off);
  return d < 60 ? 'perfect' : d < 130 ? 'good' : 'late';
}

/** The signed time from the nearest beat of the grid t0 + k × period. */
export function offBeat(t: number, t0: number, period = PERIOD): number {
  const k = Math.round((t - t0) / period);
  return t - (t0 + k * period);
}

/** Scores one grade: the new combo and the points it earns. */
export function scoreOf(grade: Grade, combo: number): { combo: number; points: number } {
  if (grade === 'perfect') {
    const c = combo + 1;
    return { combo: c, points: 3 * Math.min(4, 1 + Math.floor(c / 4)) };
  }
  if (grade === 'good') return { combo: combo + 1, points: 2 };
  if (grade === 'late') return { combo: 0, points: 1 };
  return { combo: 0, points: 0 };
}

const JUDGE: Record<Grade, string> = { perfect: 'Perfect', good: 'Good', late: 'Off the beat', no: 'Wrong key' };

export function beat(a: GameApi): void {
  const phrase = wordOf(a.words, 4) + wordOf(a.words, 4) + wordOf(a.words, 5) + wordOf(a.words, 3);
  const chars = Array.from(phrase);
  const t0 = a.now() + 2 * PERIOD;
  let i = 0;
  let combo = 0;
  let score = 0;
  const grades: string[] = [];
  const pulse = div('ar-pulse', a.play);
  const row = div('ar-phrase', a.play);
  const judge = div('ar-judge', a.play);
  judge.setAttribute('aria-live', 'polite');
  judge.textContent = 'Wait for the beat. Start on the third pulse.';

  // The pulse runs on the grid's clock: its cycle is the period, its delay minus the phase now.
  const phase = (((a.now() - t0) % PERIOD) + PERIOD) % PERIOD;
  pulse.style.animationDuration = PERIOD.toFixed(3) + 'ms';
  pulse.style.animationDelay = (-phase).toFixed(3) + 'ms';

  function paint(): void {
    row.innerHTML = chars.map((c, k) => `<span class="ar-b${k === i ? ' cur' : ''}${grades[k] ? ' ' + grades[k] : ''}">${a.W(c)}</span>`).join('');
  }

  a.set({
    input(value, e) {
      const typed = Array.from(value);
      a.box.value = '';
      if (!typed.length || i >= chars.length) return;
      const ch = typed[typed.length - 1];
      const off = offBeat(e.timeStamp, t0);
      const grade = gradeOf(ch, chars[i], off);
      const s = scoreOf(grade, combo);
      combo = s.combo;
      score += s.points;
      grades[i] = grade === 'perfect' || grade === 'good' ? 'right' : grade === 'late' ? 'late' : 'wrong';
      i++;
      a.setScore(score);
      a.setV3(combo);
      judge.textContent = JUDGE[grade];
      judge.dataset.grade = grade;
      a.rec('hit', { off: Math.round(off), grade, combo });
      paint();
      if (i === chars.length) a.timer(window.setTimeout(() => a.over(score, score + ' points across ' + chars.length + ' beats at ' + BPM + ' a minute.'), 600));
    },
    redraw: paint,
  });
  paint();
}

export const BUILT_IN: Record<GameKey, (a: GameApi) => void> = { rain, sprint, echo, ladder, alphabet, beat };
