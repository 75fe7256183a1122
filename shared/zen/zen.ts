// Zen: five minutes of drawing what comes, with no pausing. Builds its own
// sheet, so any page with the motion engine and the house strokes can start it.
import './zen.css';
import type { PimMotionApi, Layout } from '../motion/types';
import { closeness, zenScore, type Pt, type Strokes, type ZenScored } from '../challenge/score';
import { clockText, edgeCopies, farEnough, guideMarkup, inkMarkup, layoutStrokes, pageMotion, stageBox, svgPoint, type Inking } from '../challenge/ink';
import { pageStorage, readJson, writeJson } from '../store-kit/storage';
import { addPracticeMinutes, saveDay } from '../daily/record';
import { iso } from '../days/days';
import {
  FONTS, OPTS_KEY, TIPS, WEIGHTS, ZEN_SECONDS, askTip, endText, nextText, readOptions,
  type TipKey, type ZenFont, type ZenOptions,
} from './options';

export interface ZenStartOptions {
  /** the closing button's label; "Back" without it */
  back?: string;
  onClose?: () => void;
}

export interface PimZenApi {
  start(options?: ZenStartOptions): void;
  readonly seconds: number;
}

interface Item {
  text: string;
  font: ZenFont;
  weight: (typeof WEIGHTS)[number];
  layout: Layout;
  pen: number;
  template: Strokes;
  ink: Strokes;
  shown: number;
  first: number | null;
  last: number | null;
  ask: TipKey | null;
  switched: number | null;
}

interface Session {
  start: number;
  count: number;
  scored: ZenScored[];
  quickdraws: number;
  item: Item | null;
  textura: number;
  running: boolean;
  raf: number;
  next: ReturnType<typeof setTimeout> | null;
}

const SVGNS = 'http://www.w3.org/2000/svg';

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function button(text: string, cls = 'btn'): HTMLButtonElement {
  const b = el('button', cls, text);
  b.type = 'button';
  return b;
}

function stillWanted(): boolean {
  try {
    return matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

function optional(name: string, method: string, ...args: unknown[]): unknown {
  try {
    const o = (window as unknown as Record<string, Record<string, unknown> | undefined>)[name];
    const f = o && o[method];
    return typeof f === 'function' ? (f as (...a: unknown[]) => unknown).apply(o, args) : undefined;
  } catch {
    return undefined;
  }
}

export function createZen(win: Window = window): PimZenApi {
  const now = () => performance.now();
  let parts: ReturnType<typeof build> | null = null;
  let session: Session | null = null;
  let opts: ZenOptions = readOptions(readJson(pageStorage(), OPTS_KEY));
  let held: TipKey = 'pen';
  let onClose: (() => void) | null = null;
  let stroke: Pt[] | null = null;
  let pointer: number | null = null;

  const motion = (): PimMotionApi | null => pageMotion(win);

  function build() {
    const dialog = el('dialog', 'dlg zen');
    dialog.setAttribute('aria-labelledby', 'zenTitle');
    const head = el('div', 'zen-head');
    const titles = el('div', 'zen-titles');
    const title = el('h2', 'zen-title', 'Zen · 5 minutes');
    title.id = 'zenTitle';
    const sub = el('p', 'zen-sub', 'draw what comes.');
    const count = el('p', 'zen-count');
    count.setAttribute('aria-live', 'polite');
    titles.append(title, sub, count);
    const timer = el('div', 'zen-timer');
    timer.setAttribute('role', 'timer');
    timer.innerHTML =
      '<svg viewBox="0 0 44 44" aria-hidden="true"><circle class="zen-ring-bg" cx="22" cy="22" r="18"/><circle class="zen-ring" cx="22" cy="22" r="18" pathLength="100" stroke-dasharray="0 100"/></svg>';
    const time = el('span', 'zen-time', '5:00');
    timer.append(time);
    const end = button('End zen', 'btn zen-end');
    head.append(titles, timer, end);

    const options = el('div', 'zen-opts');
    const fonts = el('div', 'seg zen-fonts');
    fonts.setAttribute('role', 'radiogroup');
    fonts.setAttribute('aria-label', 'Letters');
    const fontButtons = [...FONTS.map((f) => ({ key: f.key as string, label: f.label })), { key: 'mix', label: 'Mix it up' }].map((f) => {
      const b = button(f.label, '');
      b.setAttribute('role', 'radio');
      b.dataset.font = f.key;
      fonts.append(b);
      return b;
    });
    const tipsSwitch = button('Switch tips', 'btn zen-switch');
    tipsSwitch.setAttribute('role', 'switch');
    options.append(fonts, tipsSwitch);

    const stage = el('div', 'zen-stage');
    const svg = document.createElementNS(SVGNS, 'svg');
    svg.classList.add('zen-svg');
    svg.setAttribute('role', 'img');
    const leaving = document.createElementNS(SVGNS, 'g');
    const guides = document.createElementNS(SVGNS, 'g');
    guides.classList.add('zen-guides');
    const tpl = document.createElementNS(SVGNS, 'g');
    tpl.classList.add('zen-tpl');
    const ink = document.createElementNS(SVGNS, 'g');
    ink.classList.add('zen-ink');
    svg.append(guides, leaving, tpl, ink);
    stage.append(svg);
    const ask = el('p', 'zen-ask');
    ask.setAttribute('aria-live', 'polite');

    const tips = el('div', 'seg zen-tips');
    tips.setAttribute('role', 'radiogroup');
    tips.setAttribute('aria-label', 'Tip');
    const tipButtons = TIPS.map((t, i) => {
      const b = button('', '');
      b.setAttribute('role', 'radio');
      b.dataset.tip = t.key;
      b.append(document.createTextNode(t.name + ' '));
      const k = el('kbd', '', String(i + 1));
      b.append(k);
      tips.append(b);
      return b;
    });

    const endArea = el('section', 'zen-endarea');
    endArea.hidden = true;
    const endHead = el('h3', 'zen-endhead');
    const endLine = el('p', 'zen-endline');
    const scoreBox = el('div', 'zen-score');
    scoreBox.hidden = true;
    const scoreFig = el('p', 'zen-scorefig');
    const rows = el('dl', 'zen-rows');
    scoreBox.append(el('p', 'zen-scorename', 'zen score'), scoreFig, rows, el('p', 'zen-about', 'Score is how close your strokes came to each letter, times your pace. Steady beats hurried.'));
    const see = button('See your score', 'btn');
    const again = button('Begin again', 'btn ink');
    const back = button('Back', 'btn');
    const acts = el('div', 'zen-acts');
    acts.append(see, again, back);
    endArea.append(endHead, endLine, scoreBox, acts);

    const body = el('div', 'zen-body');
    body.append(head, options, stage, ask, tips, endArea);
    dialog.append(body);
    document.body.append(dialog);

    end.addEventListener('click', () => endSession(false, 'You stopped.'));
    back.addEventListener('click', () => close());
    again.addEventListener('click', () => begin());
    see.addEventListener('click', () => {
      scoreBox.hidden = false;
      see.hidden = true;
    });
    dialog.addEventListener('cancel', (e) => {
      e.preventDefault();
      close();
    });
    dialog.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        close();
        return;
      }
      const t = e.target as HTMLElement | null;
      if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const i = ['1', '2', '3'].indexOf(e.key);
      if (i >= 0) {
        // the page behind (the studio's tool keys) does not see zen's keys
        e.preventDefault();
        e.stopPropagation();
        chooseTip(TIPS[i].key);
      }
    });
    fonts.addEventListener('click', (e) => {
      const b = (e.target as Element).closest<HTMLButtonElement>('[data-font]');
      if (!b) return;
      const f = b.dataset.font;
      opts = { ...opts, font: f === 'nib' || f === 'textura' || f === 'mix' ? f : 'display' };
      saveOptions();
      paintOptions();
    });
    tipsSwitch.addEventListener('click', () => {
      opts = { ...opts, tips: !opts.tips };
      saveOptions();
      paintOptions();
      const it = session?.running ? session.item : null;
      if (it) {
        if (opts.tips && !it.ask) it.ask = askTip(held);
        if (!opts.tips) it.ask = null;
        paintAsk();
      }
    });
    tips.addEventListener('click', (e) => {
      const b = (e.target as Element).closest<HTMLButtonElement>('[data-tip]');
      if (b) chooseTip(b.dataset.tip as TipKey);
    });
    svg.addEventListener('pointerdown', down);
    svg.addEventListener('pointermove', move);
    svg.addEventListener('pointerup', up);
    svg.addEventListener('pointercancel', up);
    return { dialog, count, ring: timer.querySelector('.zen-ring') as SVGCircleElement, time, end, fontButtons, tipsSwitch, options, stage, svg, leaving, guides, tpl, ink, ask, tips, tipButtons, endArea, endHead, endLine, scoreBox, scoreFig, rows, see, again, back };
  }

  function saveOptions(): void {
    writeJson(pageStorage(), OPTS_KEY, opts);
  }

  function paintOptions(): void {
    if (!parts) return;
    for (const b of parts.fontButtons) b.setAttribute('aria-checked', String(b.dataset.font === opts.font));
    parts.tipsSwitch.setAttribute('aria-checked', String(opts.tips));
    for (const b of parts.tipButtons) b.setAttribute('aria-checked', String(b.dataset.tip === held));
  }

  function paintAsk(note?: string): void {
    if (!parts) return;
    const it = session?.item;
    let text = '';
    if (it) {
      if (opts.font === 'mix') text = (FONTS.find((f) => f.key === it.font)?.name ?? '') + ', ' + it.weight.name + (it.ask ? '. ' : '');
      if (it.ask) text += 'Switch to ' + (TIPS.find((t) => t.key === it.ask)?.asked ?? '') + '.';
    }
    parts.ask.textContent = note ?? text;
  }

  function chooseTip(tip: TipKey): void {
    held = tip;
    paintOptions();
    paintInk();
    const it = session?.running ? session.item : null;
    if (!it || !it.ask || it.switched !== null || it.ask !== tip) return;
    it.switched = now() - it.shown;
    if (it.switched <= 1000) {
      session!.quickdraws++;
      paintAsk('Quickdraw.');
    } else paintAsk();
  }

  function inking(it: Item): Inking {
    if (held === 'brush') return { width: Math.round(0.95 * it.pen), copies: [[0, 0]] };
    if (held === 'nib') return { width: Math.max(2, Math.round(0.12 * it.pen)), copies: edgeCopies(1.15 * it.pen, 35, true) };
    return { width: Math.round(0.5 * it.pen), copies: [[0, 0]] };
  }

  function paintInk(): void {
    if (!parts) return;
    const it = session?.item;
    parts.ink.innerHTML = it ? inkMarkup(it.ink, inking(it)) : '';
  }

  function scoreItem(it: Item | null): void {
    if (!session || !it || !it.ink.length || it.first === null) return;
    const end = it.last ?? now();
    session.scored.push({ text: it.text, close: closeness(it.template, it.ink, 1.1 * it.pen), time: Math.max(0, end - it.first) / 1000 });
  }

  function prompt(): void {
    const M = motion();
    if (!parts || !session || !M) return;
    if (session.next !== null) clearTimeout(session.next);
    session.next = null;
    const old = session.item;
    scoreItem(old);
    const text = nextText(old ? old.text : null);
    let font: ZenFont = opts.font === 'mix' ? FONTS[Math.floor(Math.random() * FONTS.length)].key : opts.font;
    let weight = WEIGHTS[1];
    if (opts.font === 'mix') weight = WEIGHTS[Math.floor(Math.random() * WEIGHTS.length)];
    let layout = M.layout(text, M.houseSource(font));
    if (!layout.letters.length) {
      font = 'display';
      layout = M.layout(text, M.houseSource(font));
    }
    if (font === 'textura') session.textura++;
    const pen = layout.pen * weight.f;
    const it: Item = { text, font, weight, layout, pen, template: layoutStrokes(layout), ink: [], shown: now(), first: null, last: null, ask: opts.tips ? askTip(held) : null, switched: null };
    // the old drawing leaves
    const { leaving, tpl, ink, guides, svg } = parts;
    leaving.replaceChildren();
    if (old && !stillWanted()) {
      const g = document.createElementNS(SVGNS, 'g');
      g.innerHTML = tpl.innerHTML + ink.innerHTML;
      g.setAttribute('class', 'zen-tpl');
      leaving.append(g);
      try {
        const a = g.animate([{ opacity: 1, transform: 'translateY(0)' }, { opacity: 0, transform: 'translateY(-40px)' }], { duration: 500, easing: 'ease-in', fill: 'forwards' });
        a.finished.then(() => g.remove(), () => g.remove());
      } catch {
        g.remove();
      }
    }
    session.item = it;
    const box = stageBox(layout);
    svg.setAttribute('viewBox', box.x + ' ' + box.y + ' ' + box.w + ' ' + box.h);
    svg.setAttribute('aria-label', 'Draw ' + text);
    guides.innerHTML = guideMarkup(box, layout.m);
    tpl.innerHTML = inkMarkup(it.template, { width: Math.round(pen), copies: [[0, 0]] });
    paintInk();
    paintAsk();
    if (!session.count) parts.count.textContent = 'Lift the pen and wait a moment for the next.';
  }

  function down(e: PointerEvent): void {
    if (!session?.running || !session.item || !parts) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    if (pointer !== null) return;
    const p = svgPoint(parts.svg, e.clientX, e.clientY);
    if (!p) return;
    e.preventDefault();
    pointer = e.pointerId;
    try {
      parts.svg.setPointerCapture(e.pointerId);
    } catch {
      // a pointer that cannot be captured still draws while it stays on the stage
    }
    if (session.next !== null) clearTimeout(session.next);
    session.next = null;
    const it = session.item;
    if (it.first === null) {
      it.first = now();
      session.count++;
      parts.count.textContent = session.count === 1 ? 'The first.' : session.count + ' so far.';
    }
    stroke = [p];
    it.ink.push(stroke);
    paintInk();
  }

  function move(e: PointerEvent): void {
    if (!session?.running || !parts || pointer !== e.pointerId || !stroke) return;
    const p = svgPoint(parts.svg, e.clientX, e.clientY);
    if (!p || !farEnough(stroke[stroke.length - 1], p)) return;
    stroke.push(p);
    paintInk();
  }

  function up(e: PointerEvent): void {
    if (pointer !== e.pointerId) return;
    pointer = null;
    stroke = null;
    if (!session?.running || !session.item) return;
    session.item.last = now();
    const s = session;
    s.next = setTimeout(() => {
      s.next = null;
      if (session === s && s.running) prompt();
    }, 1100);
  }

  function frame(): void {
    if (!session?.running || !parts) return;
    const gone = (now() - session.start) / 1000;
    parts.ring.setAttribute('stroke-dasharray', Math.min(100, (gone / ZEN_SECONDS) * 100).toFixed(2) + ' 100');
    parts.time.textContent = clockText(ZEN_SECONDS - gone);
    if (gone >= ZEN_SECONDS) {
      endSession(true, '');
      return;
    }
    session.raf = requestAnimationFrame(frame);
  }

  /** The day a whole session earns, read again from storage: zen of at least 300 s, and 5 minutes on the calendar. */
  function writeDay(): void {
    const date = iso(Date.now());
    try {
      saveDay(date, { zen: ZEN_SECONDS });
    } catch {
      // storage that fails is ignored; the end still shows
    }
    try {
      addPracticeMinutes(5, { date, daily: false });
    } catch {
      // as above
    }
  }

  function endSession(whole: boolean, reason: string): void {
    if (!session?.running || !parts) return;
    const s = session;
    s.running = false;
    cancelAnimationFrame(s.raf);
    if (s.next !== null) clearTimeout(s.next);
    s.next = null;
    pointer = null;
    stroke = null;
    scoreItem(s.item);
    s.item = null;
    const seconds = Math.min(ZEN_SECONDS, Math.round((now() - s.start) / 1000));
    if (whole) {
      parts.time.textContent = '0:00';
      parts.ring.setAttribute('stroke-dasharray', '100 100');
      writeDay();
      try {
        document.dispatchEvent(new CustomEvent('kernwell:zen', { detail: { seconds } }));
      } catch {
        // a listener's fault is its own
      }
    }
    const t = endText(whole, s.count, reason, seconds);
    parts.endHead.textContent = t.head;
    parts.endLine.textContent = t.line;
    const z = zenScore(s.scored);
    parts.rows.replaceChildren();
    parts.scoreBox.hidden = true;
    parts.see.hidden = !z;
    if (z) {
      parts.scoreFig.textContent = String(z.score);
      const row = (k: string, v: string) => {
        const d = el('div');
        d.append(el('dt', '', k), el('dd', '', v));
        parts!.rows.append(d);
      };
      const sec = (n: number) => n.toFixed(1) + ' s';
      row('Letters and words', String(s.scored.length));
      row('Closeness', Math.round(z.close * 100) + '%');
      row('Time each', sec(z.time));
      row('Fastest', z.fastest.text + ' · ' + sec(z.fastest.time));
      row('Slowest', z.slowest.text + ' · ' + sec(z.slowest.time));
      row('Closest', z.closest.text + ' · ' + Math.round(z.closest.close * 100) + '%');
      if (s.quickdraws) row('Quickdraws', String(s.quickdraws));
    }
    // stickers, when the page has them
    let flagged = false;
    if (whole && (opts.font === 'textura' || s.textura >= 5)) flagged = optional('PimStickers', 'flag', 'zenTextura') !== undefined || flagged;
    if (whole && z && z.score >= 90) flagged = optional('PimStickers', 'flag', 'flow') !== undefined || flagged;
    if (s.quickdraws >= 3) flagged = optional('PimStickers', 'flag', 'quickdraw') !== undefined || flagged;
    if (flagged || whole) optional('PimStickers', 'check');
    parts.stage.hidden = true;
    parts.tips.hidden = true;
    parts.options.hidden = true;
    parts.ask.hidden = true;
    parts.end.hidden = true;
    parts.endArea.hidden = false;
    parts.leaving.replaceChildren();
    try {
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
    } catch {
      // not in full screen
    }
    if (parts.dialog.open) parts.again.focus();
  }

  function begin(): void {
    if (!parts || !motion()) return;
    if (session?.running) return;
    session = { start: now(), count: 0, scored: [], quickdraws: 0, item: null, textura: 0, running: true, raf: 0, next: null };
    parts.stage.hidden = false;
    parts.tips.hidden = false;
    parts.options.hidden = false;
    parts.ask.hidden = false;
    parts.end.hidden = false;
    parts.endArea.hidden = true;
    parts.time.textContent = clockText(ZEN_SECONDS);
    parts.ring.setAttribute('stroke-dasharray', '0 100');
    parts.count.textContent = '';
    paintOptions();
    if (!parts.dialog.open) {
      try {
        parts.dialog.showModal();
      } catch {
        parts.dialog.setAttribute('open', '');
      }
    }
    document.documentElement.classList.add('zen-lock');
    try {
      if (matchMedia('(pointer: coarse)').matches && document.documentElement.requestFullscreen) {
        void document.documentElement.requestFullscreen().catch(() => undefined);
      }
    } catch {
      // full screen refused: zen runs in the page
    }
    prompt();
    session.raf = requestAnimationFrame(frame);
  }

  function close(): void {
    if (!parts) return;
    if (session?.running) endSession(false, 'You stopped.');
    if (parts.dialog.open) parts.dialog.close();
    parts.dialog.removeAttribute('open');
    document.documentElement.classList.remove('zen-lock');
    const cb = onClose;
    onClose = null;
    if (cb) {
      try {
        cb();
      } catch {
        // the caller's fault is its own
      }
    }
  }

  win.addEventListener('blur', () => endSession(false, 'You left the window.'));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') endSession(false, 'You left the page.');
  });
  win.addEventListener('pagehide', () => endSession(false, 'You closed the page.'));

  return {
    seconds: ZEN_SECONDS,
    start(options: ZenStartOptions = {}): void {
      if (!motion()) return;
      if (!parts || !parts.dialog.isConnected) parts = build();
      const o = options && typeof options === 'object' ? options : {};
      parts.back.textContent = typeof o.back === 'string' && o.back ? o.back : 'Back';
      onClose = typeof o.onClose === 'function' ? o.onClose : null;
      opts = readOptions(readJson(pageStorage(), OPTS_KEY));
      begin();
    },
  };
}
