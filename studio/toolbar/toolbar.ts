// The drawing toolbar: the engine's drawing panel, moved under the frame and
// rebuilt into one floating pill each time the engine rebuilds it. The engine's
// own controls are moved in, not copied, and keep their ids. Trays open above
// the pill one at a time; the letter opens the letters pop-up; the reel shows
// the neighbouring letters beside the frame; a trackpad can write by holding
// Space or by clicking to start.
import { type KeyStore, pageStorage, readText, writeText } from '../../shared/store-kit/storage';
import type { KernwellApi } from '../engine/types';
import { button, el, icon, segGroup, typing } from './dom';
import type { Finish, PimToolbarPrefs, Trackpad, TrayName } from './types';
import { keys } from '../../shared/ui/keys';


export const TRACKPAD_KEY = 'kernwell:trackpad';
export const FINISH_KEY = 'kernwell:finish';
export const ZOOM_KEY = 'kernwell:zoom';
export const ZOOMS = [0.5, 0.75, 1, 1.5, 2];
export const FINISHES: [Finish, string][] = [['standard', 'Standard'], ['matte', 'Matte'], ['metallic', 'Metallic']];
export const READING: [number, string][] = [[12, 'Caption'], [16, 'Body text'], [24, 'Subhead'], [48, 'Headline'], [96, 'Display']];
export const STEP_BACK_MS = 1400;
export const PEN_ID = 91;
const DRAW_STEP = 4;

export const TEXT = {
  prev: 'Previous letter (arrow key)',
  next: 'Next letter (arrow key)',
  undo: 'Undo (' + keys('Mod Z') + ')',
  redo: 'Redo (' + keys('Mod Shift Z') + ')',
  clear: 'Clear this letter',
  more: 'More',
  size: 'Pen size',
  view: 'See it at its size',
  trackpad: 'Trackpad writing',
  press: 'Press and drag',
  click: 'Click to start',
  spaceNote: 'Or hold Space with the pointer over the frame: the pen is down while you hold it.',
  autoNext: 'Next letter after a pause',
  borrow: 'Borrow this letter from another font',
  finish: 'Toolbar finish',
  lesson: 'Letters are drawn large and read small. At caption and body sizes only the weight, the rhythm and the spaces between letters are left; from headlines up every curve and join shows. Look at your letter where it will be read before you call it done.',
  letters: 'Letters',
};

/** The kept choices, each out-of-range or unreadable value back at its default. */
export function readToolbarPrefs(store: KeyStore | null): PimToolbarPrefs {
  const t = readText(store, TRACKPAD_KEY);
  const f = readText(store, FINISH_KEY);
  const z = Number(readText(store, ZOOM_KEY));
  return {
    trackpad: t === 'click' ? 'click' : 'off',
    finish: FINISHES.some(([k]) => k === f) ? (f as Finish) : 'metallic',
    zoom: ZOOMS.includes(z) ? z : 1,
  };
}

/** The size button's dot: 4 + 14 × min(1, size / 260) px. */
export const dotPx = (size: number): number => 4 + 14 * Math.min(1, Math.max(0, size) / 260);

/** The reading-size sample: "Handgloves" and the letter twice at the small sizes, else the letter twice and " Hand". */
export function sampleText(ch: string, px: number): string {
  const two = ch + ch.toLowerCase();
  return px <= 16 ? 'Handgloves ' + two : two + ' Hand';
}

const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
};

export function startToolbar(K: KernwellApi, opts: { storage?: KeyStore | null } = {}): void {
  const doc = document;
  const root = doc.documentElement;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const prefs = readToolbarPrefs(store);
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => doc.getElementById(id) as T | null;
  const panel = $('dPanel');
  const box = $('canvasBox');
  const stage = box?.closest<HTMLElement>('.d-stage') ?? null;
  if (!panel || !box || !stage) return;

  root.dataset.finish = prefs.finish;
  let tray: TrayName | null = null;
  let pill: HTMLElement | null = null;
  const trays = new Map<TrayName, HTMLElement>();
  const trayBtns = new Map<TrayName, HTMLButtonElement>();

  // The panel goes right under the frame; the side column it leaves closes up.
  stage.append(panel);
  stage.closest('.d-wrap')?.classList.add('tb-wrap');
  panel.classList.add('tb-panel');

  // ---- the frame scale ----

  function applyZoom(): void {
    box!.style.setProperty('--tb-zoom', String(prefs.zoom));
    box!.dataset.zoom = String(prefs.zoom);
  }
  applyZoom();

  // ---- building the pill ----

  const tool = (): string => String(K.state().draw?.tool ?? 'pen');
  const size = (): number => Number(K.state().draw?.size) || 8;

  function dress(b: HTMLElement | null, ic: string, title: string): void {
    if (!b) return;
    b.title = title;
    b.setAttribute('aria-label', title.replace(/ \(.*\)$/, ''));
    b.className = 'btn icon ghost tb-btn';
    b.replaceChildren(icon(ic));
  }

  function rebuild(): void {
    const prev = $('dPrev'), next = $('dNext'), head = $('dHead');
    const chips = Array.from(panel!.querySelectorAll<HTMLButtonElement>('.dTools [data-tool]'));
    const sliders = ['dSize', 'dAngle', 'dSmooth'].map((id) => $(id)?.closest<HTMLElement>('.dSlider')).filter((x): x is HTMLElement => !!x);
    const undo = $('dUndo'), redo = $('dRedo'), clear = $<HTMLButtonElement>('dClear');
    const switches = Array.from(panel!.querySelectorAll<HTMLElement>(':scope > .dSwitch'));
    const note = $('dNote'), tip = $('dTip');

    dress(prev, 'prev', TEXT.prev);
    dress(next, 'next', TEXT.next);
    dress(undo, 'undo', TEXT.undo);
    dress(redo, 'redo', TEXT.redo);
    dress(clear, 'clear', TEXT.clear);
    if (head) {
      head.setAttribute('role', 'button');
      head.tabIndex = 0;
      head.title = TEXT.letters;
      head.setAttribute('aria-haspopup', 'dialog');
      head.setAttribute('aria-controls', 'dLetters');
      head.addEventListener('click', () => toggleLetters());
      head.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          toggleLetters();
        }
      });
    }
    const letter = el('div', 'tb-letter');
    letter.append(...[prev, head, next].filter((x): x is HTMLElement => !!x));

    const tools = el('div', 'dTools tb-tools');
    tools.setAttribute('role', 'group');
    tools.setAttribute('aria-label', 'Tool');
    for (const c of chips) {
      const name = c.textContent ?? '';
      c.title = name;
      c.setAttribute('aria-label', name);
      c.className = 'btn icon ghost tb-btn tb-tool';
      c.replaceChildren(icon(c.dataset.tool ?? ''));
      tools.append(c);
    }

    const sizeBtn = button('btn ghost tb-sizebtn', TEXT.size);
    sizeBtn.id = 'dSizeBtn';
    const dot = el('i', 'tb-dot');
    const num = el('span', 'tb-num');
    sizeBtn.append(dot, num);
    const paintSize = (): void => {
      const px = dotPx(size());
      dot.style.width = dot.style.height = px.toFixed(1) + 'px';
      num.textContent = String(size());
    };
    paintSize();
    const viewBtn = button('btn ghost tb-viewbtn', TEXT.view);
    viewBtn.id = 'dViewBtn';
    viewBtn.append(icon('view'), el('span', 'tb-num', prefs.zoom + '×'));
    const acts = el('div', 'tb-acts');
    acts.append(...[undo, redo, clear].filter((x): x is HTMLElement => !!x));
    const moreBtn = button('btn ghost tb-morebtn', TEXT.more);
    moreBtn.id = 'dMoreBtn';
    moreBtn.append(icon('more'));

    trayBtns.clear();
    trayBtns.set('size', sizeBtn);
    trayBtns.set('view', viewBtn);
    trayBtns.set('more', moreBtn);
    for (const [name, b] of trayBtns) {
      b.setAttribute('aria-expanded', 'false');
      b.addEventListener('click', () => toggleTray(name));
    }

    const bar = el('div', 'tb-pill');
    bar.id = 'dPill';
    bar.setAttribute('role', 'toolbar');
    bar.setAttribute('aria-label', 'Drawing tools');
    bar.append(letter, sep(), tools, sep(), sizeBtn, viewBtn, sep(), acts, moreBtn);
    pill = bar;

    // the trays
    trays.clear();
    const sizeTray = makeTray('size', TEXT.size);
    sizeTray.append(...sliders);
    sizeTray.addEventListener('input', paintSize);
    const moreTray = makeTray('more', TEXT.more);
    moreTray.append(...switches, ...preferences(clear), ...(tip ? [tip] : []));
    const viewTray = makeTray('view', TEXT.view);
    viewTray.append(...viewParts());
    const holder = el('div', 'tb-trays');
    holder.append(sizeTray, moreTray, viewTray);

    const keep = Array.from(panel!.children).filter((c) => c.id === 'dShapes');
    panel!.replaceChildren(...keep, ...(note ? [note] : []), holder, bar);
    observer.takeRecords();
    if (tray) showTray(tray, false);
    if (lettersOpen()) fillLetters();
    refreshReel();
    doc.dispatchEvent(new CustomEvent('kernwell:pill'));
  }

  const sep = (): HTMLElement => {
    const s = el('span', 'tb-sep');
    s.setAttribute('aria-hidden', 'true');
    return s;
  };

  function makeTray(name: TrayName, title: string): HTMLElement {
    const t = el('section', 'tb-tray');
    t.dataset.name = name;
    t.id = 'dTray-' + name;
    t.hidden = true;
    t.tabIndex = -1;
    t.setAttribute('role', 'dialog');
    t.setAttribute('aria-label', title);
    const h = el('div', 'tb-tray-head');
    const close = button('btn icon ghost sm tb-close', 'Close');
    close.append(icon('close'));
    close.addEventListener('click', () => closeTray(true));
    h.append(el('h3', '', title), close);
    t.append(h);
    trays.set(name, t);
    return t;
  }

  function segRow(label: string, list: [string, string][], cur: string, pick: (k: string) => void): HTMLElement {
    const wrap = el('div', 'tb-pref');
    wrap.append(el('span', 'label', label), segGroup('', label, list, cur, pick));
    return wrap;
  }

  function preferences(clear: HTMLButtonElement | null): HTMLElement[] {
    const out: HTMLElement[] = [];
    const pad = segRow(TEXT.trackpad, [['off', TEXT.press], ['click', TEXT.click]], prefs.trackpad, (k) => {
      prefs.trackpad = k === 'click' ? 'click' : 'off';
      writeText(store, TRACKPAD_KEY, prefs.trackpad);
      penUp();
    });
    pad.id = 'dTrackpad';
    pad.append(el('small', 'muted', TEXT.spaceNote));
    out.push(pad);

    const shellSw = $<HTMLInputElement>('autoNextSw');
    const row = $('autoNextRow');
    if (shellSw && row && !row.hidden) {
      const wrap = el('label', 'check dSwitch');
      const sw = el('input');
      sw.type = 'checkbox';
      sw.id = 'dAutoNext';
      sw.setAttribute('role', 'switch');
      sw.checked = shellSw.checked;
      sw.addEventListener('change', () => {
        // the shell's own switch does the work
        shellSw.click();
        sw.checked = shellSw.checked;
      });
      wrap.append(sw, el('span', '', TEXT.autoNext));
      out.push(wrap);
    }

    if (window.PimShapes) {
      const b = button('btn sm', TEXT.borrow, TEXT.borrow);
      b.id = 'dBorrowBtn';
      b.addEventListener('click', () => {
        closeTray(false);
        window.PimShapes?.borrow();
      });
      out.push(b);
    }

    out.push(segRow(TEXT.finish, FINISHES, prefs.finish, (k) => {
      prefs.finish = k as Finish;
      root.dataset.finish = prefs.finish;
      writeText(store, FINISH_KEY, prefs.finish);
    }));

    if (clear) {
      const c2 = button('btn sm danger', TEXT.clear, TEXT.clear);
      c2.id = 'dClear2';
      c2.disabled = clear.disabled;
      c2.addEventListener('click', () => {
        $<HTMLButtonElement>('dClear')?.click();
        c2.disabled = !!$<HTMLButtonElement>('dClear')?.disabled;
      });
      out.push(c2);
    }
    return out;
  }

  function previewFamily(): string {
    return $('dHead')?.querySelector<HTMLElement>('.inFont')?.style.fontFamily ?? '';
  }

  function viewParts(): HTMLElement[] {
    const helpers = el('div', 'tb-helpers');
    helpers.id = 'dViewHelpers';
    const scale = el('div', 'tb-pref');
    scale.append(el('span', 'label', 'Frame scale'));
    const chips = el('div', 'tb-chips');
    chips.setAttribute('role', 'group');
    chips.setAttribute('aria-label', 'Frame scale');
    for (const z of ZOOMS) {
      const c = button('chip', z + '×', z + '×');
      c.dataset.zoom = String(z);
      c.setAttribute('aria-pressed', String(z === prefs.zoom));
      c.addEventListener('click', () => {
        prefs.zoom = z;
        writeText(store, ZOOM_KEY, String(z));
        applyZoom();
        chips.querySelectorAll('button').forEach((x) => x.setAttribute('aria-pressed', String(x === c)));
        const n = $('dViewBtn')?.querySelector('.tb-num');
        if (n) n.textContent = z + '×';
      });
      chips.append(c);
    }
    scale.append(chips);
    const ch = charOf(K.drawingCp());
    const family = previewFamily();
    const list = el('div', 'tb-sizes');
    for (const [px, name] of READING) {
      const r = el('div', 'tb-sizerow');
      const lab = el('span', 'tb-sizelab');
      lab.append(el('b', '', name), el('small', 'muted', px + ' px'));
      const s = el('span', 'tb-sample inFont', sampleText(ch, px));
      s.style.fontSize = px + 'px';
      if (family) s.style.fontFamily = family;
      r.append(lab, s);
      list.append(r);
    }
    return [helpers, scale, list, el('p', 'tb-lesson muted', TEXT.lesson)];
  }

  doc.addEventListener('kernwell:preview', (e) => {
    const fam = (e as CustomEvent<{ family?: string | null }>).detail?.family;
    const stack = fam ? `"${fam}", "Google Sans", Arial, sans-serif` : '';
    panel.querySelectorAll<HTMLElement>('.tb-sample').forEach((s) => { s.style.fontFamily = stack; });
  });

  // ---- trays ----

  function showTray(name: TrayName, focus: boolean): void {
    tray = name;
    for (const [k, t] of trays) t.hidden = k !== name;
    for (const [k, b] of trayBtns) b.setAttribute('aria-expanded', String(k === name));
    if (pill) pill.dataset.tray = name;
    const c2 = $<HTMLButtonElement>('dClear2'), c1 = $<HTMLButtonElement>('dClear');
    if (c2 && c1) c2.disabled = c1.disabled;
    const a2 = $<HTMLInputElement>('dAutoNext'), a1 = $<HTMLInputElement>('autoNextSw');
    if (a2 && a1) a2.checked = a1.checked;
    if (focus) trays.get(name)?.focus();
  }
  function closeTray(refocus: boolean): void {
    if (!tray) return;
    const was = tray;
    tray = null;
    for (const t of trays.values()) t.hidden = true;
    for (const b of trayBtns.values()) b.setAttribute('aria-expanded', 'false');
    if (pill) delete pill.dataset.tray;
    if (refocus) trayBtns.get(was)?.focus();
  }
  function toggleTray(name: TrayName): void {
    closeLetters();
    if (tray === name) closeTray(false);
    else showTray(name, true);
  }

  // ---- the letters pop-up ----

  const letters = el('div', 'tb-letters card');
  letters.id = 'dLetters';
  letters.hidden = true;
  letters.setAttribute('role', 'dialog');
  letters.setAttribute('aria-label', TEXT.letters);
  stage.append(letters);
  const lettersOpen = (): boolean => !letters.hidden;
  function fillLetters(): void {
    const tiles = Array.from(doc.querySelectorAll<HTMLButtonElement>('#dStrip .tile'));
    const grid = el('div', 'tb-letters-grid');
    for (const t of tiles) {
      const cp = Number(t.dataset.cp);
      const b = button('tb-lt inFont', t.title || charOf(cp), charOf(cp));
      b.style.fontFamily = previewFamily();
      if (t.getAttribute('aria-current') === 'true') b.setAttribute('aria-current', 'true');
      if (t.classList.contains('has')) b.classList.add('has');
      b.addEventListener('click', () => {
        closeLetters();
        const tile = doc.querySelector<HTMLButtonElement>(`#dStrip .tile[data-cp="${cp}"]`);
        tile?.click();
      });
      grid.append(b);
    }
    letters.replaceChildren(grid);
  }
  function toggleLetters(): void {
    if (lettersOpen()) {
      closeLetters();
      return;
    }
    closeTray(false);
    fillLetters();
    letters.hidden = false;
    $('dHead')?.setAttribute('aria-expanded', 'true');
    letters.querySelector<HTMLElement>('[aria-current="true"]')?.focus();
  }
  function closeLetters(): void {
    if (letters.hidden) return;
    letters.hidden = true;
    $('dHead')?.setAttribute('aria-expanded', 'false');
  }

  // Escape, and a press outside, close the open tray or the letters.
  doc.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    if (lettersOpen()) {
      e.preventDefault();
      closeLetters();
      $('dHead')?.focus();
    } else if (tray) {
      e.preventDefault();
      closeTray(true);
    }
  });
  doc.addEventListener('pointerdown', (e) => {
    const t = e.target as Node | null;
    if (tray && t && !panel.contains(t)) closeTray(false);
    if (lettersOpen() && t && !letters.contains(t) && !$('dHead')?.contains(t)) closeLetters();
  }, true);

  // ---- the reel and stepping back ----

  const reelL = el('div', 'tb-reel tb-reel-l');
  const reelR = el('div', 'tb-reel tb-reel-r');
  for (const r of [reelL, reelR]) r.setAttribute('aria-hidden', 'true');
  stage.append(reelL, reelR);
  function reelOf(tile: Element | null, into: HTMLElement): void {
    if (!tile || !tile.classList.contains('tile')) {
      into.replaceChildren();
      return;
    }
    into.replaceChildren(...Array.from(tile.childNodes).map((n) => n.cloneNode(true)));
  }
  let reelTimer: ReturnType<typeof setTimeout> | null = null;
  function refreshReel(): void {
    if (reelTimer) clearTimeout(reelTimer);
    reelTimer = setTimeout(() => {
      reelTimer = null;
      const cur = doc.querySelector('#dStrip .tile[aria-current="true"]');
      reelOf(cur?.previousElementSibling ?? null, reelL);
      reelOf(cur?.nextElementSibling ?? null, reelR);
    }, 60);
  }
  doc.addEventListener('kernwell:change', refreshReel);

  let backTimer: ReturnType<typeof setTimeout> | null = null;
  function stepBack(): void {
    if (backTimer) clearTimeout(backTimer);
    backTimer = null;
    root.classList.add('tb-back');
  }
  function stepForwardSoon(): void {
    if (backTimer) clearTimeout(backTimer);
    backTimer = setTimeout(() => {
      backTimer = null;
      if (!pen) root.classList.remove('tb-back');
    }, STEP_BACK_MS);
  }
  box.addEventListener('pointerdown', (e) => {
    if (e.button === 0 && tool() !== 'shape') stepBack();
  });
  box.addEventListener('pointerup', () => {
    if (root.classList.contains('tb-back')) stepForwardSoon();
  });
  box.addEventListener('pointercancel', () => {
    if (root.classList.contains('tb-back')) stepForwardSoon();
  });

  // ---- writing with a trackpad ----

  let pen = false;
  let hover = false;
  let last: [number, number] | null = null;
  let swallow: number | null = null;

  const frameSvg = (): SVGSVGElement | null => box.querySelector<SVGSVGElement>('svg.dFrame');
  function sendPen(type: 'pointerdown' | 'pointermove' | 'pointerup'): void {
    const svg = frameSvg();
    if (!svg || !last) return;
    svg.dispatchEvent(new PointerEvent(type, {
      pointerId: PEN_ID, pointerType: 'mouse', isPrimary: true, bubbles: true, cancelable: true, composed: true,
      button: type === 'pointermove' ? -1 : 0, buttons: type === 'pointerup' ? 0 : 1, clientX: last[0], clientY: last[1],
    }));
  }
  const canWrite = (): boolean => K.step() === DRAW_STEP && tool() !== 'shape';
  function penDown(): void {
    if (pen || !last || !canWrite()) return;
    pen = true;
    box!.dataset.inking = '';
    sendPen('pointerdown');
  }
  function penUp(): void {
    if (!pen) return;
    pen = false;
    delete box!.dataset.inking;
    sendPen('pointerup');
  }

  box.addEventListener('pointermove', (e) => {
    if (e.pointerId === PEN_ID) return;
    last = [e.clientX, e.clientY];
    hover = true;
    if (pen) sendPen('pointermove');
  });
  box.addEventListener('pointerenter', (e) => {
    if (e.pointerId !== PEN_ID) hover = true;
  });
  box.addEventListener('pointerleave', (e) => {
    if (e.pointerId === PEN_ID) return;
    hover = false;
    if (pen && prefs.trackpad !== 'click') penUp();
  });
  // In "Click to start", a click puts the pen down and the next lifts it; the click never reaches the engine.
  box.addEventListener('pointerdown', (e) => {
    if (prefs.trackpad !== 'click' || !e.isTrusted || e.pointerType !== 'mouse' || e.button !== 0 || !canWrite()) return;
    e.stopPropagation();
    e.preventDefault();
    swallow = e.pointerId;
    last = [e.clientX, e.clientY];
    if (pen) penUp();
    else penDown();
  }, true);
  const swallowEnd = (e: PointerEvent): void => {
    if (swallow === null || e.pointerId !== swallow || !e.isTrusted) return;
    e.stopPropagation();
    swallow = null;
  };
  box.addEventListener('pointerup', swallowEnd, true);
  box.addEventListener('pointercancel', swallowEnd, true);
  box.addEventListener('click', (e) => {
    if (prefs.trackpad === 'click' && e.isTrusted) e.stopPropagation();
  }, true);

  const isSpace = (e: KeyboardEvent): boolean => e.code === 'Space' || e.key === ' ';
  // A Space the page sends itself counts too, so a layer above can hold the real key back and send its own.
  doc.addEventListener('keydown', (e) => {
    if (!isSpace(e) || e.repeat || e.defaultPrevented || typing(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
    if (!hover || !canWrite()) return;
    e.preventDefault();
    penDown();
  });
  doc.addEventListener('keyup', (e) => {
    if (!isSpace(e)) return;
    if (pen) e.preventDefault();
    if (prefs.trackpad !== 'click') penUp();
  });
  window.addEventListener('blur', penUp);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') penUp();
  });
  doc.addEventListener('kernwell:leave', penUp);

  // ---- keep the pill as the engine rebuilds its panel ----

  const observer = new MutationObserver(() => {
    if (panel.querySelector(':scope > .dNav')) rebuild();
  });
  observer.observe(panel, { childList: true });
  doc.addEventListener('kernwell:step', () => {
    if (K.step() !== DRAW_STEP) {
      closeTray(false);
      closeLetters();
      penUp();
    }
  });
  if (panel.querySelector(':scope > .dNav')) rebuild();
}
