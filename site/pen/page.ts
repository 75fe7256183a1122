// The pen tutorial: six steps, each drawn over its ghost in the drawing area
// and checked as the person draws. The step shown and the steps passed are
// kept on this computer; undo lasts while on the step.
import { keyName, keys } from '../../shared/ui/keys';
import {
  STEPS,
  STORE_KEY,
  Undo,
  W,
  clampPt,
  copyDrawing,
  emptyDrawing,
  isSmooth,
  judge,
  movePoint,
  moveHandle,
  pathOf,
  pullHandles,
  readProgress,
  removeLast,
  type Drawing,
  type PenPoint,
  type Progress,
  type Pt,
} from './logic';

const doc = document;
const win = window;
const NS = 'http://www.w3.org/2000/svg';
const $ = <T extends Element = HTMLElement>(id: string): T => doc.getElementById(id) as unknown as T;

const area = $<SVGSVGElement>('pnArea');
const marks = $<SVGGElement>('pnMarks');
const next = $<HTMLButtonElement>('pnNext');
const corner = $<HTMLButtonElement>('pnCorner');

function load(): Progress {
  try {
    return readProgress(win.localStorage.getItem(STORE_KEY));
  } catch {
    return readProgress(null);
  }
}
function save(): void {
  try {
    win.localStorage.setItem(STORE_KEY, JSON.stringify(progress));
  } catch {
    /* storage may be off: the step still works */
  }
}

const progress = load();
let drawing: Drawing = emptyDrawing();
const undo = new Undo();
let cornerOn = false;

function el(name: string, attrs: Record<string, string | number>, parent: Element): SVGElement {
  const e = doc.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  parent.appendChild(e);
  return e;
}

// ---- painting ----

function paintGrid(): void {
  const g = $<SVGGElement>('pnGrid');
  for (let y = 80; y <= 600; y += 80) el('line', { x1: 0, y1: y, x2: W, y2: y }, g);
}

function paintArea(): void {
  $('pnGhost').setAttribute('d', STEPS[progress.at].ghost);
  $('pnPath').setAttribute('d', pathOf(drawing));
  marks.replaceChildren();
  drawing.points.forEach((p, i) => {
    for (const which of ['in', 'out'] as const) {
      const h = p[which];
      if (!h) continue;
      el('line', { x1: p.x, y1: p.y, x2: h.x, y2: h.y, class: 'pn-stick' }, marks);
      el('circle', { cx: h.x, cy: h.y, r: 8, class: 'pn-handle', 'data-handle': `${i}:${which}` }, marks);
    }
  });
  drawing.points.forEach((p, i) => {
    const cls = 'pn-pt' + (i === 0 ? ' first' : '');
    if (isSmooth(p)) el('circle', { cx: p.x, cy: p.y, r: 9, class: cls, 'data-point': i, 'data-kind': 'smooth' }, marks);
    else el('rect', { x: p.x - 9, y: p.y - 9, width: 18, height: 18, rx: 2, class: cls, 'data-point': i, 'data-kind': 'corner' }, marks);
  });
  const first = drawing.points[0];
  if (first) el('circle', { cx: first.x, cy: first.y, r: 15, class: 'pn-first' }, marks);
}

function paintChecks(): void {
  const step = progress.at;
  const { ok, say } = judge(step, drawing);
  const sayEl = $('pnSay');
  sayEl.textContent = say;
  sayEl.classList.toggle('ok', ok);
  if (ok && !progress.done.includes(step)) {
    progress.done.push(step);
    progress.done.sort((a, b) => a - b);
    save();
    const flag = STEPS[step].flag;
    if (flag) {
      try {
        win.PimStickers?.flag(flag);
      } catch {
        /* stickers are a bonus */
      }
    }
    paintList();
  }
  const last = step === STEPS.length - 1;
  next.disabled = !ok;
  next.textContent = !last ? 'Next step' : ok ? 'Done. Open the studio' : 'Finish the letter';
  $<HTMLButtonElement>('pnUndo').disabled = undo.size === 0;
}

function paintList(): void {
  const list = $('pnList');
  list.replaceChildren();
  STEPS.forEach((s, i) => {
    const li = doc.createElement('li');
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'pn-item' + (progress.done.includes(i) ? ' done' : '');
    if (i === progress.at) b.setAttribute('aria-current', 'step');
    const n = doc.createElement('span');
    n.className = 'pn-n';
    n.textContent = String(i + 1);
    const t = doc.createElement('span');
    t.textContent = s.title.replace(/\.$/, '');
    b.append(n, t);
    if (progress.done.includes(i)) b.setAttribute('aria-label', `${i + 1} ${t.textContent}, done`);
    b.addEventListener('click', () => goTo(i));
    li.append(b);
    list.append(li);
  });
}

function paintStep(): void {
  const s = STEPS[progress.at];
  $('pnStepNo').textContent = `Step ${progress.at + 1} of ${STEPS.length}`;
  $('pnTitle').textContent = s.title;
  $('pnHow').textContent = s.how;
  $('pnPim').textContent = s.pim;
  paintList();
}

function changed(): void {
  paintArea();
  paintChecks();
}

function goTo(step: number): void {
  progress.at = step;
  save();
  drawing = emptyDrawing();
  undo.clear();
  paintStep();
  changed();
}

// ---- pressing and dragging ----

type Drag =
  | { kind: 'new'; i: number; from: Pt; pulled: boolean; alt: boolean }
  | { kind: 'point'; i: number }
  | { kind: 'handle'; i: number; which: 'in' | 'out'; alt: boolean };
let drag: Drag | null = null;
let pointerId: number | null = null;
/** the state before a press that may change the drawing, kept once it does */
let before: Drawing | null = null;
/** whether the press under way has kept its undo state (a cancel takes it back) */
let pressKept = false;

function toArea(e: PointerEvent): Pt {
  const m = area.getScreenCTM();
  if (!m) return { x: 0, y: 0 };
  const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(m.inverse());
  return clampPt({ x: p.x, y: p.y });
}

const near = (a: Pt, b: Pt, r: number): boolean => Math.hypot(a.x - b.x, a.y - b.y) <= r;

function hitHandle(at: Pt): { i: number; which: 'in' | 'out' } | null {
  for (let i = drawing.points.length - 1; i >= 0; i--) {
    const p = drawing.points[i];
    for (const which of ['out', 'in'] as const) {
      const h = p[which];
      if (h && near(h, at, 14)) return { i, which };
    }
  }
  return null;
}

function hitPoint(at: Pt): number {
  for (let i = drawing.points.length - 1; i >= 0; i--) if (near(drawing.points[i], at, 16)) return i;
  return -1;
}

function keepBefore(): void {
  if (before) {
    undo.keep(before);
    before = null;
    pressKept = true;
  }
}

area.addEventListener('pointerdown', (e) => {
  if (e.button !== 0 || pointerId !== null) return;
  const at = toArea(e);
  const alt = cornerOn || e.altKey;
  const h = hitHandle(at);
  const pi = h ? -1 : hitPoint(at);
  before = copyDrawing(drawing);
  pressKept = false;
  if (h) {
    drag = { kind: 'handle', i: h.i, which: h.which, alt };
  } else if (pi === 0 && !drawing.closed && drawing.points.length > 2) {
    keepBefore();
    drawing.closed = true;
    drag = null;
    changed();
    return;
  } else if (pi >= 0) {
    drag = { kind: 'point', i: pi };
  } else if (!drawing.closed) {
    keepBefore();
    drawing.points.push({ x: at.x, y: at.y, in: null, out: null });
    drag = { kind: 'new', i: drawing.points.length - 1, from: at, pulled: false, alt };
    changed();
  } else {
    before = null;
    return;
  }
  e.preventDefault();
  pointerId = e.pointerId;
  try {
    area.setPointerCapture(e.pointerId);
  } catch {
    /* a pointer already gone */
  }
});

area.addEventListener('pointermove', (e) => {
  if (!drag || e.pointerId !== pointerId) return;
  const at = toArea(e);
  const p: PenPoint | undefined = drawing.points[drag.i];
  if (!p) return;
  if (drag.kind === 'new') {
    if (!drag.pulled && !near(drag.from, at, 6)) drag.pulled = true;
    if (!drag.pulled) return;
    pullHandles(p, at, drag.alt || e.altKey);
  } else {
    keepBefore();
    if (drag.kind === 'point') movePoint(p, at);
    else moveHandle(p, drag.which, at, drag.alt);
  }
  changed();
});

function release(e: PointerEvent): void {
  if (e.pointerId !== pointerId) return;
  drag = null;
  pointerId = null;
  before = null;
  changed();
}
area.addEventListener('pointerup', release);
// A press the system took away (a gesture, a lost pointer) was never finished: the drawing goes back to before it.
area.addEventListener('pointercancel', (e) => {
  if (e.pointerId !== pointerId) return;
  if (pressKept) drawing = undo.take() ?? drawing;
  pressKept = false;
  release(e);
});

// ---- keys and buttons ----

function doUndo(): void {
  const d = undo.take();
  if (!d) return;
  drawing = d;
  changed();
}

function doDelete(): void {
  const was = copyDrawing(drawing);
  if (!removeLast(drawing)) return;
  undo.keep(was);
  changed();
}

const inField = (t: EventTarget | null): boolean =>
  t instanceof HTMLElement && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName));

doc.addEventListener('keydown', (e) => {
  if (inField(e.target) || drag) return;
  if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z') {
    e.preventDefault();
    doUndo();
  } else if ((e.key === 'Delete' || e.key === 'Backspace') && !e.ctrlKey && !e.metaKey && !e.altKey) {
    e.preventDefault();
    doDelete();
  }
});

corner.addEventListener('click', () => {
  cornerOn = !cornerOn;
  corner.setAttribute('aria-pressed', String(cornerOn));
});
$('pnUndo').addEventListener('click', doUndo);
$('pnClear').addEventListener('click', () => {
  if (!drawing.points.length) return;
  undo.keep(drawing);
  drawing = emptyDrawing();
  changed();
});
next.addEventListener('click', () => {
  if (!judge(progress.at, drawing).ok) return;
  if (progress.at === STEPS.length - 1) win.location.href = 'studio.html';
  else goTo(progress.at + 1);
});

$('pnKeys').textContent = `${keys('Mod Z')} undoes · Delete takes back the last point · ${keyName('alt')} moves a handle on its own`;
paintGrid();
paintStep();
changed();
doc.documentElement.dataset.penReady = '1';
