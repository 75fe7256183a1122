// The desktop layer over the studio's drawing step: guards that keep a stroke
// from going astray, Space as the pen on a trackpad, the keys for the other
// hand, move mode, holding the letter, the toolbar fitted to the window, the
// line to type on, and the four words in the top bar. It works through
// `KERNWELL`, the studio's own elements and controls, and events; it acts only
// on real (trusted) events, so the events it sends itself pass it by.
import { type KeyStore, pageStorage, readText, writeText } from '../../shared/store-kit/storage';
import type { KernwellApi, Stroke } from '../../studio/engine/types';
import { frameMap, typing } from '../../studio/toolbar/dom';
import { makeHud } from './hud';
import { SMOOTH_NAMES, TOOL_NAMES, clamp, keyAction, nextSmoothing } from './keys';
import { moveStrokes, pickStroke } from './move';
import type { PimDeskApi, PointerMode } from './types';
import { startWords } from './words';

export const SPACE_MS = 130;
export const DOUBLE_ESC_MS = 450;
export const FIT_MS = 600;
export const LETTER_MS = 300;
export const PAD_KEY = 'kernwell:desktop:pad';
const DRAW_STEP = 4;
const SVG_NS = 'http://www.w3.org/2000/svg';

type EscDid = 'pen' | 'tray' | 'all' | 'mode';

export function startDesk(K: KernwellApi, opts: { storage?: KeyStore | null } = {}): PimDeskApi | null {
  const doc = document;
  const win = window;
  const root = doc.documentElement;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => doc.getElementById(id) as T | null;
  const box = $('canvasBox');
  const stage = box?.closest<HTMLElement>('.d-stage') ?? null;
  if (!box || !stage) return null;

  const hud = makeHud(stage);
  const words = startWords(K, store);

  let mode: PointerMode = 'draw';
  let holding = false;
  let pick: number[] = [];
  let pickCp = K.drawingCp();
  let drag: { id: number; start: [number, number]; off: [number, number]; hand: Stroke[]; picked: number[]; inkD: string; pickD: string; whole: boolean } | null = null;
  let live: { id: number; type: string; x: number; y: number } | null = null;
  let esc: { t: number; did: EscDid } | null = null;
  let hover = false;
  let spaceTimer: ReturnType<typeof setTimeout> | null = null;

  // ---- what is where ----

  const onDrawing = (): boolean => {
    if (K.step() !== DRAW_STEP) return false;
    const r = box.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  const inFrame = (t: EventTarget | null): boolean => t instanceof Node && box.contains(t);
  const inking = (): boolean => box.hasAttribute('data-inking');
  const tool = (): string => String(K.state().draw?.tool ?? 'pen');
  const clickMode = (): boolean => readText(store, 'kernwell:trackpad') === 'click';
  const trayOpen = (): boolean => {
    const p = $('dPill');
    const l = $('dLetters');
    return !!p?.dataset.tray || (!!l && !l.hidden);
  };
  /** Something of the studio's own is open: a dialog, the theme sticker's menu, the side rail, a step menu, the keys card. */
  const studioOpen = (): boolean => {
    if (doc.querySelector('dialog[open]')) return true;
    if (doc.querySelector('.tsk.open')) return true;
    if (doc.body.classList.contains('rail-open')) return true;
    const where = $('wherePop');
    if (where && !where.hidden) return true;
    const borrow = $('dBorrow');
    if (borrow && !borrow.hidden) return true;
    return words.menuOpen() || hud.cardOpen();
  };
  const stop = (e: Event): void => {
    e.preventDefault();
    e.stopImmediatePropagation();
  };
  const frameSvg = (): SVGSVGElement | null => box.querySelector<SVGSVGElement>('svg.dFrame');

  function sendPointer(type: 'pointerup' | 'pointercancel', p: { id: number; type: string; x: number; y: number }): void {
    frameSvg()?.dispatchEvent(new PointerEvent(type, {
      pointerId: p.id, pointerType: p.type || 'mouse', isPrimary: true, bubbles: true, cancelable: true, composed: true,
      button: 0, buttons: 0, clientX: p.x, clientY: p.y,
    }));
  }
  function releaseLive(): void {
    if (!live) return;
    const l = live;
    live = null;
    sendPointer('pointerup', l);
  }
  /** Lifts the toolbar's pen (it lifts on a window blur) and releases a live press. */
  function liftPen(): void {
    if (inking()) win.dispatchEvent(new Event('blur'));
    releaseLive();
  }

  // ---- the pick and its outline ----

  let pickPath: SVGPathElement | null = null;
  let dragPath: SVGPathElement | null = null;
  /** A path of the layer's own in the frame's font-unit group, made again when the engine rebuilds the frame. */
  function ownPath(cur: SVGPathElement | null, cls: string): SVGPathElement | null {
    const flip = frameSvg()?.querySelector<SVGGElement>('g[transform]');
    if (!flip) return null;
    if (cur && flip.contains(cur)) return cur;
    const p = doc.createElementNS(SVG_NS, 'path');
    p.setAttribute('class', cls);
    flip.append(p);
    return p;
  }
  function outline(d: string, dx = 0, dy = 0): void {
    pickPath = ownPath(pickPath, 'desk-pick');
    if (!pickPath) return;
    pickPath.setAttribute('d', d);
    if (dx || dy) pickPath.setAttribute('transform', `translate(${dx} ${dy})`);
    else pickPath.removeAttribute('transform');
  }
  function showPick(): void {
    const hand = K.hand();
    const list = holding ? hand : pick.map((i) => hand[i]).filter((s): s is Stroke => !!s);
    outline((mode === 'move' || holding) && list.length ? K.inkPathOf(list) : '');
  }
  function forgetPick(): void {
    pick = [];
    showPick();
  }
  function hold(on: boolean): void {
    if (holding === on) return;
    holding = on;
    root.classList.toggle('desk-all', on);
    hud.flag('hold', on);
    showPick();
  }
  function setMode(next: PointerMode): void {
    if (next === mode) return;
    if (next === 'move') liftPen();
    mode = next;
    pick = [];
    dropDrag();
    root.classList.toggle('desk-move', next === 'move');
    hud.flag('move', next === 'move');
    showPick();
  }

  // ---- move drags ----
  // The ink is the letter less the picked strokes, drawn once, with the picked
  // strokes' outline on top, moved by the offset each frame. A letter with shapes
  // that cut or intersect is drawn again whole each frame, as the cut depends on
  // where the strokes are.

  let rafId = 0;
  const inkEl = (): SVGPathElement | null => box!.querySelector<SVGPathElement>('.dInk');
  function paintDrag(): void {
    rafId = 0;
    if (!drag) return;
    const [dx, dy] = drag.off;
    if (drag.whole) inkEl()?.setAttribute('d', K.inkPathOf(moveStrokes(drag.hand, drag.picked, dx, dy)));
    else dragPath?.setAttribute('transform', `translate(${dx} ${dy})`);
    outline(drag.pickD, dx, dy);
  }
  function startDrag(e: PointerEvent): void {
    const fm = frameMap();
    if (!fm) return;
    const [x, y] = fm.toFont(e.clientX, e.clientY);
    const hand = K.hand();
    let picked: number[];
    if (holding) picked = hand.map((_, i) => i);
    else {
      const i = pickStroke(hand, x, y, fm.scale);
      picked = i >= 0 ? [i] : [];
    }
    pick = holding ? [] : picked;
    pickCp = K.drawingCp();
    showPick();
    if (!picked.length) return;
    const set = new Set(picked);
    const whole = hand.some((s) => s.tool === 'shape' && (s.op === 'sub' || s.op === 'int'));
    const pickD = K.inkPathOf(hand.filter((_, i) => set.has(i)));
    drag = { id: e.pointerId, start: [x, y], off: [0, 0], hand, picked, inkD: inkEl()?.getAttribute('d') ?? '', pickD, whole };
    if (!whole) {
      inkEl()?.setAttribute('d', K.inkPathOf(hand.filter((_, i) => !set.has(i))));
      dragPath = ownPath(dragPath, 'desk-drag');
      dragPath?.setAttribute('d', pickD);
      dragPath?.removeAttribute('transform');
    }
    try {
      box!.setPointerCapture(e.pointerId);
    } catch {
      /* moves still arrive over the window */
    }
  }
  function moveDrag(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.id) return;
    const fm = frameMap();
    if (!fm) return;
    const [x, y] = fm.toFont(e.clientX, e.clientY);
    const off: [number, number] = [Math.round(x - drag.start[0]), Math.round(y - drag.start[1])];
    if (off[0] === drag.off[0] && off[1] === drag.off[1]) return;
    drag.off = off;
    if (!rafId) rafId = requestAnimationFrame(paintDrag);
  }
  function endDrag(keep: boolean): void {
    if (!drag) return;
    const d = drag;
    drag = null;
    if (rafId) cancelAnimationFrame(rafId);
    rafId = 0;
    dragPath?.setAttribute('d', '');
    if (keep && (d.off[0] || d.off[1])) {
      K.replaceGlyph({ hand: moveStrokes(d.hand, d.picked, d.off[0], d.off[1]) as never });
    } else inkEl()?.setAttribute('d', d.inkD);
    showPick();
  }
  function dropDrag(): void {
    endDrag(false);
  }
  function nudge(dx: number, dy: number): boolean {
    const hand = K.hand();
    const picked = holding ? hand.map((_, i) => i) : pick.filter((i) => i < hand.length);
    if (!picked.length) return false;
    K.replaceGlyph({ hand: moveStrokes(hand, picked, dx, dy) as never });
    showPick();
    return true;
  }

  // ---- guards: presses, moves and releases ----

  win.addEventListener('pointerdown', (e) => {
    if (!e.isTrusted) return;
    const t = e.target as Node | null;
    if (hud.cardOpen() && !words.owns(t)) {
      hud.closeCard();
      stop(e);
      return;
    }
    if (!onDrawing()) return;
    if (!inFrame(t)) {
      // a click in the drawing panel or the letter strip lets the letter go
      const el = t instanceof Element ? t : null;
      if (holding && el && el.closest('#dPanel, #dStrip')) hold(false);
      return;
    }
    if (studioOpen()) return; // 1
    if (mode === 'move') { // 2
      stop(e);
      if (e.button === 0 && !e.ctrlKey) startDrag(e);
      return;
    }
    if (trayOpen()) { // 3
      stop(e);
      doc.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
      const l = $('dLetters');
      if (l && !l.hidden) {
        l.hidden = true;
        $('dHead')?.setAttribute('aria-expanded', 'false');
      }
      return;
    }
    if (e.button !== 0 || e.ctrlKey) { // 4
      stop(e);
      return;
    }
    hold(false); // 5
    if (!clickMode()) live = { id: e.pointerId, type: e.pointerType, x: e.clientX, y: e.clientY };
  }, true);

  win.addEventListener('pointermove', (e) => {
    if (!e.isTrusted) return;
    hover = inFrame(e.target) || (() => {
      const r = box.getBoundingClientRect();
      return e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
    })();
    if (drag && e.pointerId === drag.id) {
      if (e.buttons === 0) endDrag(true);
      else moveDrag(e);
      stop(e);
      return;
    }
    if (live && e.pointerId === live.id) {
      live.x = e.clientX;
      live.y = e.clientY;
      if (e.buttons === 0) releaseLive(); // 6: the release was never heard
    }
    if (clickMode() && inking() && !hover) liftPen(); // 7
  }, true);

  const onUp = (e: PointerEvent): void => {
    if (!e.isTrusted) return;
    if (live && e.pointerId === live.id) live = null; // 8
    if (drag && e.pointerId === drag.id) {
      endDrag(e.type === 'pointerup');
      stop(e);
    }
  };
  win.addEventListener('pointerup', onUp, true);
  win.addEventListener('pointercancel', onUp, true);

  win.addEventListener('blur', (e) => { // 9
    if (!e.isTrusted) return;
    releaseLive();
    dropDrag();
    cancelSpace();
  });
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState !== 'hidden') return;
    liftPen();
    dropDrag();
    cancelSpace();
  });
  box.addEventListener('contextmenu', (e) => {
    if (K.step() === DRAW_STEP) e.preventDefault();
  });

  // Choosing a tool from the toolbar leaves move mode.
  doc.addEventListener('click', (e) => {
    const t = e.target as Element | null;
    if (e.isTrusted && t && t.closest && t.closest('#dPill [data-tool]')) setMode('draw');
  }, true);

  // The pen-down flag follows the toolbar's ink marker.
  new MutationObserver(() => hud.flag('pen', inking())).observe(box, { attributes: true, attributeFilter: ['data-inking'] });

  // ---- Space: the pen on a trackpad ----

  function cancelSpace(): void {
    if (spaceTimer) clearTimeout(spaceTimer);
    spaceTimer = null;
  }
  const isSpace = (e: KeyboardEvent): boolean => e.code === 'Space' || e.key === ' ';

  // ---- the line to type on ----

  const pad = doc.createElement('div');
  pad.className = 'desk-pad';
  pad.id = 'deskPad';
  pad.hidden = true;
  const padLabel = doc.createElement('label');
  padLabel.htmlFor = 'deskPadIn';
  padLabel.textContent = 'Type with it';
  const padIn = doc.createElement('input');
  padIn.id = 'deskPadIn';
  padIn.type = 'text';
  padIn.className = 'inFont desk-pad-in';
  padIn.autocomplete = 'off';
  padIn.spellcheck = false;
  padIn.maxLength = 400;
  padIn.value = readText(store, PAD_KEY) ?? '';
  const padHide = doc.createElement('button');
  padHide.type = 'button';
  padHide.className = 'btn sm ghost';
  padHide.textContent = 'Hide';
  pad.append(padLabel, padIn, padHide);
  box.before(pad);
  const topName = $('topName');
  const padFont = (): void => {
    if (topName) padIn.style.fontFamily = topName.style.fontFamily;
  };
  padIn.addEventListener('input', () => writeText(store, PAD_KEY, padIn.value));
  padHide.addEventListener('click', () => {
    pad.hidden = true;
    fit();
  });
  doc.addEventListener('kernwell:preview', () => setTimeout(padFont, 0));
  function showPad(): void {
    pad.hidden = false;
    padFont();
    fit();
    padIn.focus();
    padIn.select();
  }

  // ---- keys ----

  function press(id: string): void {
    $<HTMLButtonElement>(id)?.click();
  }
  function slide(id: string, v: number): boolean {
    const s = $<HTMLInputElement>(id);
    if (!s) return false;
    s.value = String(v);
    s.dispatchEvent(new Event('input', { bubbles: true }));
    return true;
  }
  function chooseTool(t: string): void {
    setMode('draw');
    const chip = doc.querySelector<HTMLButtonElement>(`#dPanel [data-tool="${t}"]`);
    if (chip) chip.click();
    else K.setTool(t);
    hud.say(TOOL_NAMES[t] ?? t);
  }
  function leaveFullScreen(): void {
    root.classList.remove('desk-focus');
    try {
      if (doc.fullscreenElement) void doc.exitFullscreen().catch(() => undefined);
    } catch {
      /* not in full screen */
    }
    try {
      const core = win.__KERNWELL__?.core;
      if (core) void core.invoke('leave_fullscreen').catch(() => undefined);
    } catch {
      /* no host here */
    }
  }
  function clearAll(): void {
    K.replaceGlyph({ hand: [] as never });
    hold(false);
    hud.say('Cleared');
  }

  function onEsc(e: KeyboardEvent): void {
    if (studioOpen()) return;
    const now = e.timeStamp || performance.now();
    if (esc && now - esc.t <= DOUBLE_ESC_MS) {
      const was = esc;
      esc = null;
      if (was.did === 'mode') setMode(mode === 'move' ? 'draw' : 'move');
      leaveFullScreen();
      stop(e);
      return;
    }
    if (mode === 'draw' && tool() === 'shape' && !inking() && !live) return;
    let did: EscDid;
    if (inking() || live) {
      liftPen();
      did = 'pen';
    } else if (trayOpen()) {
      esc = { t: now, did: 'tray' };
      return; // the studio closes its tray
    } else if (holding) {
      hold(false);
      did = 'all';
    } else {
      setMode(mode === 'move' ? 'draw' : 'move');
      did = 'mode';
    }
    esc = { t: now, did };
    stop(e);
  }

  win.addEventListener('keydown', (e) => {
    if (!e.isTrusted) return;
    if (e.key === 'Escape' && words.menuOpen()) {
      words.closeMenu(true);
      stop(e);
      return;
    }
    if (!onDrawing()) return;
    // Space over the frame: held back for 130 ms, so a brush of the thumb draws nothing.
    if (isSpace(e) && !e.ctrlKey && !e.metaKey && !e.altKey && !typing(e.target) && hover && mode === 'draw' && !studioOpen()) {
      stop(e);
      if (e.repeat || spaceTimer || inking()) return;
      spaceTimer = setTimeout(() => {
        spaceTimer = null;
        hold(false);
        doc.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', code: 'Space', bubbles: true, cancelable: true }));
      }, SPACE_MS);
      return;
    }
    if (e.target === padIn && e.key === 'Escape') {
      padIn.blur();
      stop(e);
      return;
    }
    if (doc.querySelector('dialog[open]') || typing(e.target)) return;
    if (hud.cardOpen()) {
      hud.closeCard();
      stop(e);
      return;
    }
    const a = keyAction(e, mode === 'move');
    const modKey = ['Shift', 'Control', 'Meta', 'Alt', 'AltGraph', 'CapsLock'].includes(e.key);
    if (holding && !modKey && !(a && ['hold', 'delete', 'nudge', 'esc'].includes(a.act))) hold(false);
    if (!a) return;
    if (a.act === 'esc') {
      onEsc(e);
      return;
    }
    if (studioOpen()) return;
    const d = K.state().draw ?? { size: 90, angle: 30, smooth: 0 };
    switch (a.act) {
      case 'prev': press('dPrev'); break;
      case 'next': press('dNext'); break;
      case 'enter': {
        const f = doc.activeElement;
        if ((f && f.closest && f.closest('button, a, summary')) || tool() === 'shape') return;
        press('dNext');
        break;
      }
      case 'size': {
        const v = clamp((Number(d.size) || 8) + a.by, 8, 260);
        if (!slide('dSize', v)) d.size = v;
        hud.say('Size ' + v);
        break;
      }
      case 'angle': {
        if (tool() !== 'nib') {
          hud.say('The angle belongs to the Flat nib: press 3');
          break;
        }
        const v = clamp((Number(d.angle) || 0) + a.by, 0, 90);
        slide('dAngle', v);
        hud.say('Angle ' + v + ' degrees');
        break;
      }
      case 'smooth': {
        const v = nextSmoothing(Number(d.smooth) || 0);
        if (!slide('dSmooth', v)) d.smooth = v;
        hud.say(SMOOTH_NAMES[v]);
        break;
      }
      case 'tool': chooseTool(a.tool); break;
      case 'undo': press('dUndo'); break;
      case 'redo': press('dRedo'); break;
      case 'hold':
        if (!K.hand().length) {
          hud.say('Nothing drawn here yet');
          break;
        }
        liftPen();
        pickCp = K.drawingCp();
        hold(true);
        break;
      case 'clear': press('dClear'); break;
      case 'delete':
        if (holding) clearAll();
        else if (mode === 'move' && pick.length) {
          const keepIdx = new Set(pick);
          K.replaceGlyph({ hand: K.hand().filter((_, i) => !keepIdx.has(i)) as never });
          forgetPick();
        } else if (mode === 'draw' && tool() === 'shape') return;
        else press('dUndo');
        break;
      case 'nudge':
        if (!nudge(a.dx, a.dy)) {
          if (a.dx) press(a.dx < 0 ? 'dPrev' : 'dNext');
          else return;
        }
        break;
      case 'tab': {
        const f = doc.activeElement;
        if (f && f !== doc.body && f !== root && !box.contains(f)) return;
        root.classList.toggle('desk-focus');
        break;
      }
      case 'focus': root.classList.toggle('desk-focus'); break;
      case 'guides': {
        const off = root.classList.toggle('desk-noguides');
        hud.say(off ? 'Guides off' : 'Guides on');
        break;
      }
      case 'type': showPad(); break;
      case 'lesson': {
        const off = readText(store, 'kernwell:lesson-off') === '1';
        writeText(store, 'kernwell:lesson-off', off ? '0' : '1');
        press('dNext');
        press('dPrev');
        hud.say(off ? 'Lesson on' : 'Lesson off');
        break;
      }
      case 'card': hud.openCard(); break;
      default: return;
    }
    stop(e);
  }, true);

  win.addEventListener('keyup', (e) => {
    if (!e.isTrusted || !isSpace(e)) return;
    if (spaceTimer) cancelSpace(); // a tap: nothing drawn
  }, true);

  // ---- the letter check ----

  setInterval(() => {
    const cp = K.drawingCp();
    if (cp === pickCp) return;
    pickCp = cp;
    pick = [];
    hold(false);
    showPick();
  }, LETTER_MS);
  doc.addEventListener('kernwell:step', () => {
    if (K.step() !== DRAW_STEP) {
      dropDrag();
      hold(false);
      setMode('draw');
    }
    setTimeout(fit, 0);
  });
  // Another font loaded: nothing of the last one stays picked or held.
  doc.addEventListener('kernwell:leave', (e) => {
    if ((e as CustomEvent<{ what?: string }>).detail?.what !== 'project') return;
    dropDrag();
    pick = [];
    hold(false);
    showPick();
  });
  doc.addEventListener('kernwell:change', () => {
    if (mode === 'move' || holding) requestAnimationFrame(showPick);
  });

  // ---- fitting the toolbar ----

  let trim = 0;
  const NARROW_W = 900;
  const SHORT_H = 700;
  function fit(): void {
    if (K.step() !== DRAW_STEP) return;
    const pill = $('dPill');
    const top = doc.querySelector<HTMLElement>('.st-top');
    const foot = doc.querySelector<HTMLElement>('.st-foot');
    const ph = pill ? pill.getBoundingClientRect().height : 0;
    let avail = win.innerHeight - (top?.offsetHeight ?? 0) - (foot?.offsetHeight ?? 0) - ph - 78 - (pad.hidden ? 0 : pad.offsetHeight);
    // In a small window, where the page is one column, the frame takes the height from its own top
    // down, and the trim below gives back what the toolbar needs to stay in view.
    const box = $('canvasBox');
    if (box && (win.innerWidth <= NARROW_W || win.innerHeight <= SHORT_H)) avail = win.innerHeight - (box.getBoundingClientRect().top + win.scrollY) - 12;
    if (pill) {
      const over = pill.getBoundingClientRect().bottom + win.scrollY - (win.innerHeight - 10);
      trim = Math.max(0, Math.round(trim + over));
    }
    root.style.setProperty('--desk-trim', trim + 'px');
    root.style.setProperty('--desk-frame-h', Math.max(220, Math.round(avail - trim)) + 'px');
  }
  win.addEventListener('resize', fit);
  setInterval(fit, FIT_MS);
  doc.addEventListener('kernwell:pill', () => setTimeout(fit, 0));
  fit();

  const api: PimDeskApi = { mode: () => mode, holding: () => holding, fit };
  win.PimDesk = api;
  return api;
}
