// The challenge runner: one modal sheet where a daily challenge is drawn or
// spaced against the clock, scored, and kept in the day's record.
import './runner.css';
import type { Layout, PimMotionApi } from '../motion/types';
import {
  discRadius, evenness, finalScore, findStems, gapScore, inkAgreement, partsOf, spacingScore, stemGaps, stemNote,
  stemPenalty, tierOf, type Box, type Pt, type Strokes, type Tier,
} from './score';
import { clockText, farEnough, fontInking, guideMarkup, inkMarkup, layoutStrokes, pageMotion, stageBox, strokePath, svgPoint } from './ink';
import { addPracticeMinutes, addTry, mondayOf, readDay, readMasterWeek, saveDay, type ChallengeRecord, type Slot } from '../daily/record';
import { iso } from '../days/days';
import { mulberry32 } from '../../site/practice/helpers';
import type { Challenge, ChallengeRunner, RunOptions } from './types';

const SVGNS = 'http://www.w3.org/2000/svg';
const KINDS = ['trace', 'space', 'minims'];
const FONTS = ['display', 'nib', 'textura'];
const SLOT_LABELS: Record<string, string> = {
  quick: 'Quick · about a minute',
  steady: 'Steady · 5 to 10 minutes',
  long: 'Long · 10 to 15 minutes or more',
  personal: 'For you',
  master: "Master's seal",
};
const PASS_LINES = ['Good. Now do it without looking so pleased.', 'The pen did not hurry.', 'Even. Keep it.'];
const MISS_LINES = ['Close is not the same as done.', 'Look again, then draw again.', 'Again. Slower.'];

/** One scored piece of the breakdown: a letter, a gap or a gap between minims. */
interface Piece {
  label: string;
  score: number | null;
}

interface PartResult {
  score: number;
  pieces: Piece[];
  note?: string;
  drew: boolean;
}

interface Run {
  challenge: Challenge;
  slot: string;
  tier: Tier;
  daily: number;
  onDone: (() => void) | null;
  parts: string[];
  index: number;
  results: PartResult[];
  start: number;
  allowed: number;
  layout: Layout;
  box: Box;
  template: Strokes;
  strokes: Strokes;
  shifts: number[];
  startShifts: number[];
  done: boolean;
  closed: boolean;
  raf: number;
  fade: Animation | null;
  /** minims: the stems found in the last part scored */
  stems?: number[];
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function svgEl(tag: string, cls?: string): SVGElement {
  const e = document.createElementNS(SVGNS, tag) as SVGElement;
  if (cls) e.setAttribute('class', cls);
  return e;
}

function button(text: string, cls = 'btn'): HTMLButtonElement {
  const b = el('button', cls, text);
  b.type = 'button';
  return b;
}


/** The starting shifts of a spacing part: each letter after the first moved by the one before's shift plus a seeded step. */
export function startShifts(count: number, pen: number, seed: number): number[] {
  const rnd = mulberry32(seed);
  const out = [0];
  for (let i = 1; i < count; i++) out.push(out[i - 1] + Math.round((rnd() - 0.5) * 1.6 * pen));
  return out;
}

function reducedMotion(): boolean {
  try {
    return matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

/** The day's number when the page gives none: days since 2024-01-01, local time. */
function dayNumber(): number {
  const d = new Date();
  return Math.floor((Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) - Date.UTC(2024, 0, 1)) / 86400000) + 1;
}

function optional(name: string, method: string, ...args: unknown[]): { ok: boolean; value?: unknown } {
  try {
    const o = (window as unknown as Record<string, Record<string, unknown> | undefined>)[name];
    const f = o && o[method];
    if (typeof f !== 'function') return { ok: false };
    return { ok: true, value: (f as (...a: unknown[]) => unknown).apply(o, args) };
  } catch {
    return { ok: false };
  }
}

export function createRunner(win: Window = window): ChallengeRunner {
  let ui: ReturnType<typeof build> | null = null;
  let run: Run | null = null;
  let pointer: number | null = null;
  let stroke: Pt[] | null = null;
  let drag: { i: number; x: number; base: number[] } | null = null;
  const now = () => performance.now();

  const motion = (): PimMotionApi | null => pageMotion(win);

  function build() {
    const dialog = el('dialog', 'dlg chr');
    dialog.setAttribute('aria-labelledby', 'chrTitle');
    const head = el('div', 'chr-head');
    const titles = el('div', 'chr-titles');
    const label = el('p', 'eyebrow chr-label');
    const title = el('h2', 'chr-title');
    title.id = 'chrTitle';
    const how = el('p', 'chr-how');
    titles.append(label, title, how);
    const timer = el('div', 'chr-timer');
    timer.setAttribute('role', 'timer');
    timer.innerHTML =
      '<svg viewBox="0 0 44 44" aria-hidden="true"><circle class="chr-ring-bg" cx="22" cy="22" r="18"/><circle class="chr-ring" cx="22" cy="22" r="18" pathLength="100" stroke-dasharray="0 100"/></svg>';
    const time = el('span', 'chr-time');
    timer.append(time);
    const x = button('×', 'btn chr-x');
    x.setAttribute('aria-label', 'Close the challenge');
    head.append(titles, timer, x);
    const partLine = el('p', 'chr-part');
    partLine.setAttribute('aria-live', 'polite');
    const stage = el('div', 'chr-stage');
    const svg = svgEl('svg', 'chr-svg') as SVGSVGElement;
    svg.setAttribute('role', 'group');
    const guides = svgEl('g', 'chr-guides');
    const tpl = svgEl('g', 'chr-tpl');
    const letters = svgEl('g', 'chr-letters');
    const ink = svgEl('g', 'chr-ink');
    const marks = svgEl('g', 'chr-marks');
    svg.append(guides, tpl, letters, ink, marks);
    stage.append(svg);
    const tools = el('div', 'chr-tools');
    const undo = button('Undo');
    const over = button('Start over');
    const done = button('Done', 'btn ink');
    tools.append(undo, over, done);
    const result = el('section', 'chr-result');
    result.hidden = true;
    result.setAttribute('aria-live', 'polite');
    const score = el('p', 'chr-score');
    const bar = el('p', 'chr-bar');
    const sentence = el('p', 'chr-sentence');
    const breakdown = el('div', 'chr-breakdown');
    const acts = el('div', 'chr-acts');
    const again = button('Try again', 'btn ink');
    const back = button('Back to today');
    acts.append(again, back);
    result.append(score, bar, sentence, breakdown, acts);
    const body = el('div', 'chr-body');
    body.append(head, partLine, stage, tools, result);
    dialog.append(body);
    document.body.append(dialog);

    x.addEventListener('click', () => close());
    back.addEventListener('click', () => close());
    again.addEventListener('click', () => {
      if (run) begin(run.challenge, run.slot, run.tier, run.daily, run.onDone);
    });
    dialog.addEventListener('cancel', (e) => {
      e.preventDefault();
      close();
    });
    undo.addEventListener('click', () => {
      if (!run || run.done) return;
      if (run.challenge.kind === 'space') return;
      run.strokes.pop();
      paintInk();
    });
    over.addEventListener('click', () => {
      if (!run || run.done) return;
      if (run.challenge.kind === 'space') {
        run.shifts = run.startShifts.slice();
        paintLetters();
      } else {
        run.strokes = [];
        paintInk();
      }
    });
    done.addEventListener('click', () => finishPart(false));
    svg.addEventListener('pointerdown', down);
    svg.addEventListener('pointermove', move);
    svg.addEventListener('pointerup', up);
    svg.addEventListener('pointercancel', up);
    svg.addEventListener('keydown', key);
    return { dialog, label, title, how, time, timer, ring: timer.querySelector('.chr-ring') as SVGCircleElement, partLine, svg, guides, tpl, letters, ink, marks, tools, done, result, score, bar, sentence, breakdown, again };
  }

  // ---- a part ----

  function setPart(i: number): void {
    const M = motion();
    if (!run || !ui || !M) return;
    const r = run;
    r.index = i;
    const text = r.parts[i];
    const src = M.houseSource(r.challenge.font);
    r.layout = M.layout(text, src);
    const L = r.layout;
    const space = r.challenge.kind === 'space';
    r.box = stageBox(L, space ? 2.4 * L.pen : 0);
    r.template = layoutStrokes(L);
    r.strokes = [];
    r.startShifts = space ? startShifts(L.letters.length, L.pen, r.daily * 31 + i) : [];
    r.shifts = r.startShifts.slice();
    const { svg, guides, tpl, letters, ink, marks, partLine } = ui;
    svg.setAttribute('viewBox', r.box.x + ' ' + r.box.y + ' ' + r.box.w + ' ' + r.box.h);
    guides.innerHTML = guideMarkup(r.box, L.m);
    ink.replaceChildren();
    marks.replaceChildren();
    letters.replaceChildren();
    r.fade?.cancel();
    r.fade = null;
    const showTemplate = r.challenge.kind === 'trace' || (r.challenge.kind === 'minims' && r.tier.key === 'initiate');
    tpl.innerHTML = showTemplate ? inkMarkup(r.template, fontInking(L)) : '';
    if (showTemplate && !reducedMotion()) {
      try {
        if (r.tier.key === 'practitioner') r.fade = tpl.animate([{ opacity: 1 }, { opacity: 0.06 }], { duration: (r.allowed * 800) / r.parts.length, fill: 'forwards' });
        else if (r.tier.key === 'master') r.fade = tpl.animate([{ opacity: 1 }, { opacity: 0 }], { delay: 1000, duration: 300, fill: 'forwards' });
      } catch {
        r.fade = null;
      }
    } else if (showTemplate && r.tier.key !== 'initiate') {
      // with reduced motion the template rests where its fade ends
      (tpl as SVGGElement).style.opacity = r.tier.key === 'master' ? '0' : '0.06';
    }
    if (!r.fade && r.tier.key === 'initiate') (tpl as SVGGElement).style.opacity = '';
    partLine.textContent = r.parts.length > 1 ? i + 1 + ' of ' + r.parts.length + ': ' + text : '';
    partLine.hidden = r.parts.length < 2;
    if (space) {
      svg.setAttribute('aria-label', 'The letters of ' + text + '. Drag them, or use the arrow keys.');
      paintLetters();
    } else svg.setAttribute('aria-label', 'Drawing surface. Draw ' + text + '.');
  }

  function paintInk(): void {
    if (!run || !ui) return;
    ui.ink.innerHTML = inkMarkup(run.strokes, fontInking(run.layout));
  }

  function paintLetters(): void {
    if (!run || !ui) return;
    const r = run;
    const L = r.layout;
    const focused = document.activeElement;
    const keep = focused instanceof SVGElement && focused.dataset.i !== undefined ? Number(focused.dataset.i) : -1;
    ui.letters.replaceChildren();
    const inking = fontInking(L);
    L.letters.forEach((l, i) => {
      const g = svgEl('g', 'chr-letter' + (i === 0 ? ' fixed' : ''));
      g.dataset.i = String(i);
      g.setAttribute('tabindex', '0');
      g.setAttribute('role', i === 0 ? 'img' : 'slider');
      g.setAttribute('aria-label', i === 0 ? 'Letter ' + l.ch + ', fixed. Move the letters after it.' : 'Letter ' + l.ch + '. Arrow keys move it and every letter after it.');
      if (i > 0) g.setAttribute('aria-valuenow', String(r.shifts[i]));
      g.setAttribute('transform', 'translate(' + r.shifts[i] + ' 0)');
      const hit = svgEl('rect', 'chr-hit');
      hit.setAttribute('x', String(Math.round(l.x - 10)));
      hit.setAttribute('width', String(Math.round(l.adv + 20)));
      hit.setAttribute('y', String(-L.m.asc));
      hit.setAttribute('height', String(L.m.asc - L.m.desc));
      g.append(hit);
      g.insertAdjacentHTML('beforeend', inkMarkup(l.strokes, inking));
      ui!.letters.append(g);
    });
    if (keep >= 0) (ui.letters.querySelector('[data-i="' + keep + '"]') as SVGGElement | null)?.focus();
  }

  function shiftFrom(i: number, by: number, base = run?.shifts): void {
    if (!run || !base || i < 1) return;
    run.shifts = base.map((s, k) => (k >= i ? s + by : s));
    paintLetters();
  }

  function key(e: KeyboardEvent): void {
    if (!run || run.done || run.challenge.kind !== 'space') return;
    const t = e.target as SVGElement;
    const i = Number(t?.dataset?.i);
    if (!(i >= 1)) return;
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const step = e.shiftKey ? 25 : 5;
    shiftFrom(i, e.key === 'ArrowLeft' ? -step : step);
  }

  function down(e: PointerEvent): void {
    if (!run || run.done || !ui || pointer !== null) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    const p = svgPoint(ui.svg, e.clientX, e.clientY);
    if (!p) return;
    if (run.challenge.kind === 'space') {
      const g = (e.target as Element).closest('.chr-letter') as SVGElement | null;
      const i = g ? Number(g.dataset.i) : 0;
      if (!(i >= 1)) return;
      e.preventDefault();
      drag = { i, x: p[0], base: run.shifts.slice() };
      (g as unknown as HTMLElement).focus();
    } else {
      e.preventDefault();
      stroke = [p];
      run.strokes.push(stroke);
      paintInk();
    }
    pointer = e.pointerId;
    try {
      ui.svg.setPointerCapture(e.pointerId);
    } catch {
      // drawing goes on while the pointer stays on the stage
    }
  }

  function move(e: PointerEvent): void {
    if (!run || run.done || !ui || pointer !== e.pointerId) return;
    const p = svgPoint(ui.svg, e.clientX, e.clientY);
    if (!p) return;
    if (drag) shiftFrom(drag.i, p[0] - drag.x, drag.base);
    else if (stroke && farEnough(stroke[stroke.length - 1], p)) {
      stroke.push(p);
      paintInk();
    }
  }

  function up(e: PointerEvent): void {
    if (pointer !== e.pointerId) return;
    pointer = null;
    stroke = null;
    drag = null;
  }

  // ---- the clock ----

  function frame(): void {
    if (!run || run.done || run.closed || !ui) return;
    const left = run.allowed - (now() - run.start) / 1000;
    ui.ring.setAttribute('stroke-dasharray', Math.min(100, Math.max(0, (1 - left / run.allowed) * 100)).toFixed(2) + ' 100');
    ui.time.textContent = clockText(Math.max(0, left));
    ui.timer.classList.toggle('late', left < Math.min(10, 0.2 * run.allowed));
    if (left <= 0) {
      finishPart(true);
      return;
    }
    run.raf = requestAnimationFrame(frame);
  }

  // ---- scoring and finishing ----

  function scorePart(r: Run): PartResult {
    const L = r.layout;
    const kind = r.challenge.kind;
    if (kind === 'space') {
      const s = spacingScore(L.letters.map((l) => l.strokes), r.shifts, L.m.x, discRadius(L));
      const measured = s.gaps.filter((g, i) => s.ratios[i] !== null);
      const mean = measured.length ? measured.reduce((a, b) => a + b, 0) / measured.length : 0;
      const pieces = s.ratios.map((ratio, i) => ({
        label: L.letters[i].ch + L.letters[i + 1].ch,
        score: ratio === null ? null : gapScore(s.gaps[i], mean),
      }));
      return { score: s.score, pieces, drew: true };
    }
    const drew = r.strokes.some((s) => s.length);
    if (kind === 'minims') {
      const stems = findStems(r.strokes, L.m.x, L.nib ? L.nib.w : L.pen);
      const gaps = stemGaps(stems);
      let score = evenness(gaps);
      if (!drew) score = 0;
      const asked = typeof r.challenge.stems === 'number' && r.challenge.stems > 0 ? r.challenge.stems : stems.length;
      let note: string | undefined;
      if (stems.length !== asked) {
        score = stemPenalty(score, stems.length, asked);
        note = stemNote(stems.length, asked);
      }
      const mean = gaps.length ? gaps.reduce((a, b) => a + b, 0) / gaps.length : 0;
      const pieces = gaps.map((g, i) => ({ label: i + 1 + '–' + (i + 2), score: gapScore(g, mean) }));
      r.stems = stems;
      return { score, pieces, note, drew };
    }
    const score = inkAgreement(r.strokes, r.template, L, r.box);
    const pieces: Piece[] = [];
    if (L.letters.length > 1) {
      const own: Strokes[] = L.letters.map(() => []);
      for (const s of r.strokes) {
        if (!s.length) continue;
        const mx = s.reduce((a, p) => a + p[0], 0) / s.length;
        const k = L.letters.findIndex((l) => mx >= l.x - 10 && mx <= l.x + l.adv + 10);
        if (k >= 0) own[k].push(s);
      }
      L.letters.forEach((l, k) => pieces.push({ label: l.ch, score: own[k].length ? inkAgreement(own[k], l.strokes, L, r.box) : null }));
    }
    return { score, pieces, drew };
  }

  function finishPart(timedOut: boolean): void {
    if (!run || run.done || run.closed) return;
    const r = run;
    r.results.push(scorePart(r));
    if (!timedOut && r.index + 1 < r.parts.length) {
      setPart(r.index + 1);
      return;
    }
    r.done = true;
    cancelAnimationFrame(r.raf);
    pointer = null;
    stroke = null;
    drag = null;
    finish(r, timedOut);
  }

  function finish(r: Run, timedOut: boolean): void {
    if (!ui) return;
    const scores = r.results.map((p) => p.score);
    const score = finalScore(scores, r.parts.length);
    const passed = score >= r.tier.target;
    const rec = keep(r, score, passed);
    optional('PimStickers', 'check', true);
    if (r.onDone) {
      try {
        r.onDone();
      } catch {
        // the page's repaint is its own affair
      }
    }
    showResult(r, score, passed, rec, timedOut);
  }

  /** The slot's record with this try, the day saved, the minutes on the calendar and the master's seal. */
  function keep(r: Run, score: number, passed: boolean): ChallengeRecord | null {
    const date = iso(Date.now());
    const slot = r.slot as Slot;
    let rec: ChallengeRecord | null = null;
    try {
      let old = readDay(date).ch[slot];
      if (slot === 'master') {
        const week = readMasterWeek();
        if (week && week.week === mondayOf(date) && (!old || week.rec.tries > old.tries)) old = week.rec;
      }
      rec = addTry(old, score, r.tier.key, passed);
      // the seal is given once, and only marked given once the ranks helper took it
      if (slot === 'master' && rec.pass && !rec.sealed && optional('PimRanks', 'seal', 'master').ok) rec.sealed = true;
      saveDay(date, { ch: { [slot]: rec } });
    } catch {
      // a write that fails leaves the result to show
    }
    try {
      addPracticeMinutes((now() - r.start) / 60000, { date });
    } catch {
      // as above
    }
    return rec;
  }

  function showResult(r: Run, score: number, passed: boolean, rec: ChallengeRecord | null, timedOut: boolean): void {
    if (!ui) return;
    const L = r.layout;
    const last = r.results[r.results.length - 1];
    // the template comes back to compare
    r.fade?.cancel();
    r.fade = null;
    const tpl = ui.tpl as SVGGElement;
    const from = getComputedStyle(tpl).opacity;
    tpl.style.opacity = '';
    if (!reducedMotion()) {
      try {
        tpl.animate([{ opacity: from }, { opacity: 1 }], { duration: 400 });
      } catch {
        // shown at once
      }
    }
    let marks = '';
    if (r.challenge.kind === 'minims') {
      for (const x of r.stems ?? []) marks += '<path class="chr-tick" d="' + strokePath([[x, 60], [x, 120]]) + '"/>';
    } else if (r.challenge.kind === 'space') {
      const s = spacingScore(L.letters.map((l) => l.strokes), r.shifts, L.m.x, discRadius(L));
      const measured = s.gaps.filter((g, i) => s.ratios[i] !== null);
      const mean = measured.length ? measured.reduce((a, b) => a + b, 0) / measured.length : 0;
      s.gaps.forEach((g, i) => {
        if (s.ratios[i] === null || !(mean > 0)) return;
        const h = Math.max(8, Math.round((110 * g) / mean));
        const cx = Math.round(L.letters[i + 1].x + r.shifts[i + 1] - 20);
        marks += '<rect class="chr-gapbar" x="' + (cx - 9) + '" y="60" width="18" height="' + h + '" rx="4"/>';
      });
    }
    ui.marks.innerHTML = marks;
    if (marks) {
      const b = r.box;
      const bottom = Math.max(b.y + b.h, 60 + (r.challenge.kind === 'space' ? 130 : 70));
      ui.svg.setAttribute('viewBox', b.x + ' ' + b.y + ' ' + b.w + ' ' + (bottom - b.y));
    }
    ui.tools.hidden = true;
    ui.result.hidden = false;
    ui.score.textContent = score + '%';
    ui.bar.textContent = (passed ? 'Passed. ' : '') + r.tier.target + '% passes at ' + r.tier.name + '.';
    let sentence: string;
    const note = r.results.find((p) => p.note)?.note;
    if (note) sentence = note;
    else if (timedOut && r.challenge.kind !== 'space' && !r.results.some((p) => p.drew)) sentence = 'Time ran out before the pen moved.';
    else sentence = (passed ? PASS_LINES : MISS_LINES)[(((r.daily + score) % 3) + 3) % 3];
    ui.sentence.textContent = sentence;
    paintBreakdown(r, score, rec);
    ui.again.focus();
  }

  function paintBreakdown(r: Run, score: number, rec: ChallengeRecord | null): void {
    if (!ui) return;
    const box = ui.breakdown;
    box.replaceChildren();
    const hist = rec && rec.hist.length ? rec.hist : [{ s: score, t: r.tier.key }];
    const tries = rec ? rec.tries : 1;
    const avg = rec && rec.hist.length ? rec.avg : score;
    const head = el('p', 'chr-avg');
    head.append(el('span', 'chr-avg-k', 'Your average'), ' ', el('strong', '', avg + '%'), ' ', el('span', '', 'over ' + tries + (tries === 1 ? ' try' : ' tries')));
    box.append(head);
    if (tries > 1) {
      const bars = el('div', 'chr-tries');
      bars.setAttribute('aria-hidden', 'true');
      for (const h of hist) {
        const b = el('span', 'chr-try');
        b.style.height = Math.max(4, h.s) + '%';
        bars.append(b);
      }
      box.append(bars);
    }
    let title = '';
    let pieces: Piece[] = [];
    if (r.challenge.kind === 'trace' && r.parts.length > 1) {
      title = 'Each letter';
      pieces = r.parts.map((p, i) => ({ label: p, score: r.results[i] && r.results[i].drew ? r.results[i].score : null }));
    } else if (r.challenge.kind === 'trace') {
      title = 'Each letter';
      pieces = r.results[0]?.pieces ?? [];
    } else if (r.challenge.kind === 'space') {
      title = 'Each gap';
      pieces = r.results[0]?.pieces ?? [];
    } else {
      title = 'Each gap between minims';
      pieces = r.results[0]?.pieces ?? [];
    }
    if (!pieces.length) return;
    box.append(el('h3', 'chr-bd-title', title));
    const list = el('ul', 'chr-bd');
    for (const p of pieces) {
      const li = el('li', p.score !== null && p.score >= r.tier.target ? 'ok' : '');
      const bar = el('span', 'chr-bd-bar');
      const fill = el('span', 'chr-bd-fill');
      fill.style.width = (p.score ?? 0) + '%';
      bar.append(fill);
      const measured = r.challenge.kind === 'space' ? 'not measured' : 'not drawn';
      li.append(el('span', 'chr-bd-k', p.label), bar, el('span', 'chr-bd-v', p.score === null ? measured : p.score + '%'));
      list.append(li);
    }
    box.append(list);
  }

  // ---- opening and closing ----

  function begin(challenge: Challenge, slot: string, tier: Tier, daily: number, onDone: (() => void) | null): void {
    const M = motion();
    if (!M) return;
    if (run) cancelAnimationFrame(run.raf);
    if (!ui || !ui.dialog.isConnected) ui = build();
    const parts = partsOf(challenge.kind, challenge.text);
    const allowed = Math.round(challenge.sec * tier.time);
    run = {
      challenge, slot, tier, daily, onDone, parts, index: 0, results: [], start: now(), allowed,
      layout: M.layout('', M.houseSource(challenge.font)), box: { x: 0, y: 0, w: 1, h: 1 }, template: [], strokes: [],
      shifts: [], startShifts: [], done: false, closed: false, raf: 0, fade: null,
    };
    ui.label.textContent = (SLOT_LABELS[slot] ?? slot) + ' · ' + tier.name;
    ui.title.textContent = challenge.title ?? challenge.text;
    ui.how.textContent = challenge.how ?? '';
    ui.tools.hidden = false;
    ui.result.hidden = true;
    ui.timer.classList.remove('late');
    ui.time.textContent = clockText(allowed);
    ui.ring.setAttribute('stroke-dasharray', '0 100');
    setPart(0);
    if (!ui.dialog.open) {
      try {
        ui.dialog.showModal();
      } catch {
        ui.dialog.setAttribute('open', '');
      }
    }
    document.documentElement.classList.add('chr-lock');
    run.raf = requestAnimationFrame(frame);
    const first = ui.letters.querySelector<SVGGElement>('.chr-letter:not(.fixed)');
    if (first) first.focus();
    else ui.done.focus();
  }

  function close(): void {
    if (run) {
      run.closed = true;
      cancelAnimationFrame(run.raf);
      run.fade?.cancel();
    }
    pointer = null;
    stroke = null;
    drag = null;
    if (ui?.dialog.open) ui.dialog.close();
    ui?.dialog.removeAttribute('open');
    document.documentElement.classList.remove('chr-lock');
    run = null;
  }

  win.addEventListener('pagehide', () => {
    if (run && !run.done) close();
  });

  return {
    open(challenge: Challenge, slot: string, options: RunOptions = {}): boolean {
      if (run && !run.closed && ui?.dialog.open) return false;
      const c = challenge && typeof challenge === 'object' ? challenge : null;
      if (!c || !KINDS.includes(c.kind) || !FONTS.includes(c.font) || typeof c.text !== 'string' || !c.text.trim()) return false;
      if (!(typeof c.sec === 'number' && Number.isFinite(c.sec) && c.sec > 0)) return false;
      const M = motion();
      if (!M || !M.houseSource(c.font)) return false;
      if (M.layout(c.text.replace(/\s+/g, ''), M.houseSource(c.font)).missing.length) return false;
      if (typeof slot !== 'string' || !slot) return false;
      const o = options && typeof options === 'object' ? options : {};
      const tier = slot === 'master' ? tierOf('master') : tierOf(o.tier);
      const pageNo = (win as unknown as { PimDaily?: { no?: unknown } }).PimDaily?.no;
      const daily = typeof o.daily === 'number' && Number.isFinite(o.daily) ? Math.round(o.daily) : typeof pageNo === 'number' && Number.isFinite(pageNo) ? pageNo : dayNumber();
      begin(c, slot, tier, daily, typeof o.onDone === 'function' ? o.onDone : null);
      return true;
    },
  };
}
