// The draw: pull a glyph and a prompt, draw it on the pad, keep it in the jar,
// and build a font from the jar.
import { LINES, SETS, capitalise, glyphText, kindOf, nameOf, setByKey, setOf } from './data';
import {
  STATE_KEY, chooseCp, clampPen, countLine, dayOf, drawnSet, isFilter, keptToast, milestoneOf, passMark, promptFor,
  readState, readTake, sampleLine, streak, takeInUse, takesHeading, takesOf, unmark,
} from './logic';
import {
  DEFAULT_FAMILY, OPEN_FONT_LIMIT, SAMPLE, fillFromHouse, fillFromOpenFont, gapsOf, houseStrokes, makeProject,
  matchedWeight, measure, takesInUse, type Measures, type OtFont,
} from './build';
import { createPad, FRAME, type Pad } from './pad';
import { addStroke, boxOf, strokesSvg } from './render';
import { createPimLib, type PimLibFn } from '../../studio/package/lazy';
import type { DrawState, Fill, JarRecord, OpenFont, PimDrawApi, Pull, Stroke, Tool } from './types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimTipApi } from '../../shared/tips/types';
import type { StrokeFont } from '../../shared/house/types';
import type { PimOpenFontsApi } from '../../shared/openfonts/types';

export const MSG = {
  warnTitle: 'Press R again to pull a new one.',
  warnBody: "This drawing isn't kept yet.",
  unsavedTitle: "That take isn't saved yet.",
  unsavedBody: "This browser is short on room. It's still here until you leave the page.",
  tools: "The font tools didn't load. Check your connection and try again.",
  fetched: " couldn't be fetched. Try another font, or Pim Display.",
  empty: 'Draw a glyph first.',
  noLibrary: "This browser can't keep fonts.",
  failed: "That didn't build. Try again.",
} as const;

export const AGAIN_MS = 2500;
export const UNDO_MS = 6000;
export const RETRY_MS = 12000;

type DrawWindow = Window & {
  PimDraw?: PimDrawApi;
  PimLibrary?: PimLibraryApi;
  PimTip?: PimTipApi;
  PIM_GLYPHS?: StrokeFont;
  PimOpenFonts?: PimOpenFontsApi;
  pimLib?: PimLibFn;
  opentype?: { parse(buffer: ArrayBuffer): OtFont };
  PimTabs?: { open(req: { kind: string; id?: string; title?: string; step?: number }): unknown };
};

const TOOL_NAMES: Record<Tool, string> = { pen: 'Round pen', brush: 'Brush', nib: 'Broad nib' };
const NS = 'http://www.w3.org/2000/svg';
const LINE_FRAME = { top: FRAME.top, bottom: FRAME.bottom };
const HOUSE_MEASURES: Measures = { pen: 104, centre: 468, x: 520 };

export function startDraw(win: Window): PimDrawApi {
  const w = win as DrawWindow;
  if (w.PimDraw) return w.PimDraw;
  const doc = win.document;
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T => doc.getElementById(id) as T;
  const now = (): number => Date.now();

  // ---- storage ----
  const store = ((): Storage | null => { try { return win.localStorage; } catch { return null; } })();
  let state: DrawState = readState(((): string | null => { try { return store?.getItem(STATE_KEY) ?? null; } catch { return null; } })());
  const save = (): void => { try { store?.setItem(STATE_KEY, JSON.stringify(state)); } catch { /* kept in memory for this visit */ } };
  const profileName = (): string => {
    try {
      const p: unknown = JSON.parse(store?.getItem('kernwell:profile') || 'null');
      const n = p && typeof p === 'object' ? (p as { name?: unknown }).name : '';
      return typeof n === 'string' ? n.trim().slice(0, 40) : '';
    } catch { return ''; }
  };

  const lib = (): PimLibraryApi | null => (w.PimLibrary && typeof w.PimLibrary === 'object' ? w.PimLibrary : null);
  const house = (): StrokeFont | null => (w.PIM_GLYPHS && typeof w.PIM_GLYPHS === 'object' ? w.PIM_GLYPHS : null);
  const toast = (title: string, body?: string, action?: { label: string; run: () => void }, ms?: number): void => {
    const t = w.PimTip;
    if (!t || typeof t.toast !== 'function') return;
    try {
      // Over an open modal dialog, the toast itself joins the dialog, so its button answers.
      t.toast({ title, body, action, ms });
    } catch { /* nothing to say it with */ }
  };
  const libLoader: PimLibFn = w.pimLib ?? createPimLib(doc, {
    opentype: async () => {
      const mod = (await import('opentype.js')) as unknown as { parse: (b: ArrayBuffer) => OtFont; default?: { parse: (b: ArrayBuffer) => OtFont } };
      w.opentype = { parse: (mod.parse ?? mod.default?.parse) as (b: ArrayBuffer) => OtFont };
    },
  });
  if (!w.pimLib) w.pimLib = libLoader;
  // The open families ship as WOFF2: read back with the Brotli decoder, both fetched when first needed.
  let woff2: Promise<((b: Uint8Array) => Promise<Uint8Array>) | null> | null = null;
  const woff2Reader = (): Promise<((b: Uint8Array) => Promise<Uint8Array>) | null> => (woff2 ??= Promise.all([import('../../shared/openfonts/woff2'), import('brotli-wasm')])
    .then(async ([reader, lib]) => {
      const brotli = await lib.default;
      return (b: Uint8Array) => reader.woff2ToSfnt(b, (d) => brotli.decompress(d));
    })
    .catch(() => { woff2 = null; return null; }));
  const isWoff2 = (b: Uint8Array): boolean => b.length > 4 && b[0] === 0x77 && b[1] === 0x4f && b[2] === 0x46 && b[3] === 0x32;

  // ---- the jar in memory ----
  let jar: JarRecord[] = [];
  const writeTake = (t: JarRecord): Promise<unknown> => {
    const l = lib();
    return l ? l.jar.put(t) : Promise.reject(new Error('full'));
  };
  const writeBack = (list: JarRecord[]): void => { for (const t of list) writeTake(t).catch(() => { /* the mark is in memory */ }); };

  // ---- the pad ----
  const el = {
    kind: $('kind'), glyph: $('glyph'), name: $('name'), promptT: $('promptT'), promptD: $('promptD'), pullNo: $('pullNo'),
    filter: $<HTMLSelectElement>('filter'), tools: $('tools'), size: $<HTMLInputElement>('size'), sizeOut: $('sizeOut'),
    angle: $<HTMLInputElement>('angle'), angleOut: $('angleOut'), angleBox: $('angleBox'),
    undo: $<HTMLButtonElement>('undo'), again: $<HTMLButtonElement>('again'), keep: $<HTMLButtonElement>('keep'),
    line: $('line'), count: $('count'), tabs: $('tabs'), tiles: $('tiles'), empty: $('empty'), buildBtn: $<HTMLButtonElement>('buildBtn'),
    takes: $<HTMLDialogElement>('takes'), takesKind: $('takesKind'), takesTitle: $('takesTitle'), takeList: $('takeList'),
    another: $<HTMLButtonElement>('another'), takesClose: $<HTMLButtonElement>('takesClose'),
    build: $<HTMLDialogElement>('build'), buildForm: $<HTMLFormElement>('buildForm'), fontName: $<HTMLInputElement>('fontName'),
    sample: $('sample'), buildCounts: $('buildCounts'), openPick: $('openPick'), openBox: $('openBox'), family: $<HTMLSelectElement>('family'),
    weightSays: $('weightSays'), matched: $('matched'), buildMsg: $('buildMsg'), buildGo: $<HTMLButtonElement>('buildGo'),
    buildCancel: $<HTMLButtonElement>('buildCancel'),
  };

  const pad: Pad = createPad($('pad'), {
    pen: () => state.pen,
    changed: () => { paintLine(); syncButtons(); },
  });

  // ---- pulling ----
  function pull(cp?: number, byChoice = false): Pull {
    const current = state.pull ? state.pull.cp : null;
    const want = typeof cp === 'number' && setOf(cp) ? cp : chooseCp(state.filter, drawnSet(jar), current, Math.random);
    const prompt = promptFor(want, Math.random);
    state.pulls += 1;
    state.pull = { cp: want, prompt, n: state.pulls };
    if (prompt.tool) state.pen = { ...state.pen, tool: prompt.tool };
    if (byChoice) state.run = 0;
    save();
    pad.clear();
    showPull();
    showPen();
    return state.pull;
  }

  let warnedAt = -Infinity;
  function pullAgain(fromKey: boolean): void {
    if (fromKey && pad.strokes().length && now() - warnedAt > AGAIN_MS) {
      warnedAt = now();
      toast(MSG.warnTitle, MSG.warnBody);
      return;
    }
    warnedAt = -Infinity;
    pull(undefined, true);
  }

  function showPull(): void {
    const p = state.pull;
    if (!p) return;
    el.kind.textContent = kindOf(p.cp);
    el.glyph.textContent = glyphText(p.cp);
    el.name.textContent = capitalise(nameOf(p.cp));
    el.promptT.textContent = p.prompt.t;
    el.promptD.textContent = p.prompt.d;
    el.pullNo.textContent = 'Pull ' + p.n;
    doc.documentElement.dataset.pulled = String(p.cp);
    paintLine();
  }

  // ---- the pen ----
  function showPen(): void {
    for (const b of el.tools.querySelectorAll<HTMLButtonElement>('button[data-tool]')) {
      b.setAttribute('aria-checked', String(b.dataset.tool === state.pen.tool));
    }
    el.size.value = String(state.pen.size);
    el.sizeOut.textContent = String(state.pen.size);
    el.angle.value = String(state.pen.angle);
    el.angleOut.textContent = state.pen.angle + '°';
    el.angleBox.hidden = state.pen.tool !== 'nib';
  }
  el.tools.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-tool]');
    const tool = b?.dataset.tool;
    if (tool !== 'pen' && tool !== 'brush' && tool !== 'nib') return;
    state.pen = { ...state.pen, tool };
    save();
    showPen();
  });
  el.size.addEventListener('input', () => { state.pen = clampPen({ ...state.pen, size: Number(el.size.value) }); save(); showPen(); });
  el.angle.addEventListener('input', () => { state.pen = clampPen({ ...state.pen, angle: Number(el.angle.value) }); save(); showPen(); });
  el.filter.value = state.filter;
  el.filter.addEventListener('change', () => {
    if (isFilter(el.filter.value)) state.filter = el.filter.value;
    save();
  });
  for (const b of el.tools.querySelectorAll<HTMLButtonElement>('button[data-tool]')) b.title = TOOL_NAMES[b.dataset.tool as Tool];

  function syncButtons(): void {
    const has = pad.strokes().length > 0;
    el.keep.disabled = !has;
    el.undo.disabled = !has;
    el.buildBtn.disabled = !jar.length;
  }

  // ---- keeping ----
  async function keep(): Promise<JarRecord | null> {
    const p = state.pull;
    const strokes = pad.strokes();
    if (!p || !strokes.length) return null;
    const at = now();
    const before = drawnSet(jar);
    const earlier = takesOf(jar, p.cp).length;
    const take: JarRecord = {
      id: 'j' + at.toString(36) + Math.random().toString(36).slice(2, 5).padEnd(3, '0'),
      cp: p.cp,
      at,
      hand: strokes.map((s) => {
        const o: Stroke = { tool: s.tool, size: s.size, pts: (s.pts as number[][]).map((q) => q.slice()) };
        if (typeof s.angle === 'number') o.angle = s.angle;
        return o;
      }),
      prompt: p.prompt.t,
      m: { ...LINES },
      use: true,
    };
    const changed = unmark(jar, p.cp);
    jar.push(take);
    state.days[dayOf(at)] = 1;
    state.kept += 1;
    state.run += 1;
    const t = keptToast(p.cp, earlier + 1, state.kept, streak(state.days, at), milestoneOf(p.cp, before, drawnSet(jar)));
    toast(t.title, t.body);
    pull();
    paintJar();
    writeBack(changed);
    const tryWrite = (): Promise<void> => writeTake(take).then(
      () => undefined,
      () => toast(MSG.unsavedTitle, MSG.unsavedBody, { label: 'Try again', run: () => void tryWrite() }, RETRY_MS),
    );
    await tryWrite();
    return take;
  }

  // ---- the sample line ----
  function letterStrokes(cp: number, fromPad: boolean): { strokes: Stroke[]; faint: boolean } | null {
    if (fromPad && pad.strokes().length) return { strokes: pad.strokes(), faint: false };
    const t = takeInUse(jar, cp);
    if (t) return { strokes: t.hand, faint: false };
    const h = house();
    const hs = h ? houseStrokes(h, cp, HOUSE_MEASURES, LINES.cap) : null;
    return hs ? { strokes: hs, faint: true } : null;
  }
  function glyphBox(parent: Element, cp: number, fromPad: boolean): void {
    const found = letterStrokes(cp, fromPad);
    if (!found) {
      const span = doc.createElement('span');
      span.className = 'dr-ch faint';
      span.textContent = glyphText(cp);
      parent.append(span);
      return;
    }
    const box = boxOf(found.strokes) ?? { x0: 0, x1: 200, y0: 0, y1: 0 };
    const side = 40, wdt = box.x1 - box.x0 + 2 * side;
    const svg = doc.createElementNS(NS, 'svg');
    svg.setAttribute('viewBox', [box.x0 - side, -LINE_FRAME.top, wdt, LINE_FRAME.top - LINE_FRAME.bottom].join(' '));
    svg.setAttribute('class', 'ink' + (found.faint ? ' faint' : ''));
    // as wide as its drawing at the line's height: a share of the word's width would
    // depend on the words around it, and in the build dialog scatter the letters
    svg.style.aspectRatio = wdt + ' / ' + (LINE_FRAME.top - LINE_FRAME.bottom);
    svg.style.width = 'auto';
    svg.setAttribute('aria-hidden', 'true');
    const g = doc.createElementNS(NS, 'g');
    for (const s of found.strokes) addStroke(g, s);
    svg.append(g);
    parent.append(svg);
  }
  function setLine(parent: HTMLElement, text: string, pulled: number | null): void {
    parent.replaceChildren();
    for (const word of text.split(' ')) {
      const wd = doc.createElement('span');
      wd.className = 'dr-word';
      for (const ch of word.replace(/\uFE0E/g, '')) {
        const cp = ch.codePointAt(0) as number;
        glyphBox(wd, cp, cp === pulled);
      }
      parent.append(wd);
    }
  }
  function paintLine(): void {
    const p = state.pull;
    if (!p) return;
    const text = sampleLine(p.cp);
    el.line.setAttribute('aria-label', text.replace(/\uFE0E/g, ''));
    el.line.dataset.text = text.replace(/\uFE0E/g, '');
    setLine(el.line, text, p.cp);
  }

  // ---- the jar ----
  let tab: string = 'lower';
  function tile(cp: number): HTMLButtonElement {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'dr-tile';
    b.dataset.cp = String(cp);
    const takes = takesOf(jar, cp);
    const t = takeInUse(jar, cp);
    const key = setOf(cp)?.key;
    b.setAttribute('aria-label', capitalise(nameOf(cp)) + (takes.length ? ', ' + takesHeading(takes.length) : ', not drawn yet.'));
    if (t) {
      b.classList.add('drawn');
      b.append(strokesSvg(t.hand, key === 'pics' ? 'fit' : 'lines', LINE_FRAME));
    } else {
      const h = house();
      const hs = h && (key === 'lower' || key === 'digits' || key === 'punct') ? houseStrokes(h, cp, HOUSE_MEASURES, LINES.cap) : null;
      if (hs) {
        const svg = strokesSvg(hs, 'lines', LINE_FRAME);
        svg.classList.add('faint');
        b.append(svg);
      } else {
        const s = doc.createElement('span');
        s.className = 'dr-ch faint';
        s.textContent = glyphText(cp);
        b.append(s);
      }
    }
    if (takes.length > 1) {
      const badge = doc.createElement('span');
      badge.className = 'dr-badge';
      badge.textContent = String(takes.length);
      b.append(badge);
    }
    return b;
  }
  function paintJar(): void {
    el.count.textContent = countLine(jar, state.days, now());
    el.empty.hidden = jar.length > 0;
    const drawn = drawnSet(jar);
    el.tabs.replaceChildren();
    for (const s of SETS) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.setAttribute('role', 'tab');
      b.dataset.set = s.key;
      b.setAttribute('aria-selected', String(s.key === tab));
      const n = s.cps.filter((cp) => drawn.has(cp)).length;
      const name = doc.createElement('span');
      name.textContent = s.name;
      const c = doc.createElement('small');
      c.textContent = n + ' of ' + s.cps.length;
      b.append(name, c);
      el.tabs.append(b);
    }
    el.tiles.replaceChildren(...(setByKey(tab)?.cps ?? []).map(tile));
    syncButtons();
  }
  el.tabs.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-set]');
    if (!b || !b.dataset.set) return;
    tab = b.dataset.set;
    paintJar();
  });
  el.tiles.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-cp]');
    if (!b) return;
    const cp = Number(b.dataset.cp);
    if (takesOf(jar, cp).length) openTakes(cp);
    else {
      const p = pull(cp);
      toast('Draw ' + nameOf(cp) + '.', p.prompt.t);
      $('pad').scrollIntoView({ block: 'nearest' });
    }
  });

  // ---- the takes ----
  let takesCp: number | null = null;
  const dateOf = (ms: number): string => {
    try { return new Date(ms).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' }); } catch { return dayOf(ms); }
  };
  function paintTakes(): void {
    const cp = takesCp;
    if (cp === null) return;
    const list = takesOf(jar, cp);
    if (!list.length) { el.takes.close(); return; }
    const inUse = takeInUse(jar, cp);
    el.takesKind.textContent = capitalise(nameOf(cp));
    el.takesTitle.textContent = takesHeading(list.length);
    el.takeList.replaceChildren();
    for (const t of list) {
      const li = doc.createElement('li');
      li.className = 'dr-take' + (t === inUse ? ' use' : '');
      li.dataset.id = t.id;
      const pic = doc.createElement('div');
      pic.className = 'dr-takepic';
      pic.append(strokesSvg(t.hand, setOf(cp)?.key === 'pics' ? 'fit' : 'lines', LINE_FRAME));
      const text = doc.createElement('div');
      const when = doc.createElement('p');
      when.className = 'dr-when';
      when.textContent = dateOf(t.at) + (t === inUse ? ' · in your font' : '');
      const pr = doc.createElement('p');
      pr.className = 'muted';
      pr.textContent = t.prompt;
      const row = doc.createElement('div');
      row.className = 'row';
      const use = doc.createElement('button');
      use.type = 'button';
      use.className = 'btn sm' + (t === inUse ? '' : ' ink');
      use.dataset.act = 'use';
      use.textContent = t === inUse ? 'In your font' : 'Use this one';
      use.disabled = t === inUse;
      const del = doc.createElement('button');
      del.type = 'button';
      del.className = 'btn sm danger';
      del.dataset.act = 'delete';
      del.textContent = 'Delete';
      row.append(use, del);
      text.append(when, pr, row);
      li.append(pic, text);
      el.takeList.append(li);
    }
  }
  function openTakes(cp: number): void {
    takesCp = cp;
    paintTakes();
    if (!el.takes.open) el.takes.showModal();
  }
  function useTake(id: string): void {
    const t = jar.find((x) => x.id === id);
    if (!t) return;
    const changed = unmark(jar, t.cp);
    t.use = true;
    writeBack([...changed, t]);
    paintTakes();
    paintJar();
  }
  function deleteTake(id: string): void {
    const t = jar.find((x) => x.id === id);
    if (!t) return;
    const wasUsed = takeInUse(jar, t.cp) === t;
    jar = jar.filter((x) => x !== t);
    const heir = wasUsed ? passMark(jar, t.cp) : null;
    const l = lib();
    if (l) l.jar.del(t.id).catch(() => { /* gone from the page; the next visit may show it again */ });
    if (heir) writeBack([heir]);
    paintTakes();
    paintJar();
    toast('Take deleted.', undefined, {
      label: 'Undo',
      run: () => {
        if (jar.some((x) => x.id === t.id)) return;
        const changed = wasUsed ? unmark(jar, t.cp) : [];
        t.use = wasUsed;
        jar.push(t);
        writeBack([...changed, t]);
        if (takesCp === t.cp && el.takes.open) paintTakes();
        paintJar();
      },
    }, UNDO_MS);
  }
  el.takeList.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-act]');
    const id = b?.closest<HTMLElement>('li[data-id]')?.dataset.id;
    if (!b || !id) return;
    if (b.dataset.act === 'use') useTake(id);
    else deleteTake(id);
  });
  el.another.addEventListener('click', () => {
    const cp = takesCp;
    el.takes.close();
    if (cp !== null) pull(cp);
  });
  el.takesClose.addEventListener('click', () => el.takes.close());

  // ---- building ----
  let fill: Fill = 'pim';
  let family = DEFAULT_FAMILY;
  const openFonts = (): OpenFont[] => {
    const list: unknown = w.PIM_OPEN_FONTS;
    if (!Array.isArray(list)) return [];
    return list.filter((f): f is OpenFont => !!f && typeof f.family === 'string' && !!f.family.trim() && f.style !== 'blackletter').slice(0, 500);
  };
  const shipped = (): PimOpenFontsApi | null => (w.PimOpenFonts && typeof w.PimOpenFonts.file === 'function' ? w.PimOpenFonts : null);
  const weightsOf = (fam: string): number[] => {
    const fonts = shipped();
    const helper = fonts ? fonts.weights : (w as unknown as { PimAvatar?: { weights?: (f: string) => unknown } }).PimAvatar?.weights;
    if (typeof helper === 'function') {
      try {
        const v = helper(fam);
        if (Array.isArray(v)) {
          const nums = v.filter((x): x is number => typeof x === 'number' && x >= 100 && x <= 900);
          if (nums.length) return nums;
        }
      } catch { /* [400] */ }
    }
    return [400];
  };
  /** Shows the matched weight's line in the family itself once its face is on the page. */
  let shown = '';
  const showFamily = (fam: string, weight: number): void => {
    const fonts = shipped();
    const key = fam + '|' + weight;
    if (shown === key) return;
    shown = key;
    el.weightSays.style.fontFamily = el.weightSays.style.fontWeight = '';
    if (!fonts || !fam) return;
    void fonts.load(fam, weight).then((ok) => {
      if (!ok || shown !== key) return;
      el.weightSays.style.fontFamily = `"${fam}", var(--font-ui)`;
      el.weightSays.style.fontWeight = String(weight);
    });
  };

  function setFill(f: Fill, fam?: string): void {
    fill = f === 'open' || f === 'none' ? f : 'pim';
    if (typeof fam === 'string' && fam.trim()) family = fam.trim();
    const radio = el.buildForm.querySelector<HTMLInputElement>(`input[name="fill"][value="${fill}"]`);
    if (radio) radio.checked = true;
    if (el.family.querySelector(`option[value="${CSS.escape(family)}"]`)) el.family.value = family;
    paintBuild();
  }

  function paintBuild(): void {
    const inUse = takesInUse(jar);
    const m = measure(inUse);
    const project = makeProject({ name: '', designer: '', pen: state.pen, measures: m, fill, inUse, now: now() });
    const gaps = gapsOf(project);
    const h = house();
    const filled = fill === 'none' ? 0
      : fill === 'pim' ? (fillFromHouse(project, h, m), gaps.filter((cp) => project.glyphs?.[String(cp)]).length)
        : gaps.length;
    el.buildCounts.textContent = inUse.length + (inUse.length === 1 ? ' glyph' : ' glyphs') + ' drawn by you. ' +
      (fill === 'none' ? 'The gaps stay empty.' : (fill === 'open' ? 'Up to ' : '') + filled + ' will be filled.');
    const fonts = openFonts();
    el.openPick.hidden = el.openBox.hidden = !fonts.length;
    if (fonts.length && fill === 'open') {
      const weight = matchedWeight(m.pen, m.x, weightsOf(family));
      el.weightSays.textContent = family + ', weight ' + weight + '.';
      showFamily(family, weight);
    } else {
      el.weightSays.textContent = '';
      showFamily('', 0);
    }
    el.openBox.classList.toggle('off', fill !== 'open');
    el.matched.textContent = 'Matched to you: x-height ' + m.x + ', pen ' + Math.round(m.pen) + '.';
  }

  function openBuild(): void {
    if (!jar.length) return;
    const fonts = openFonts();
    el.family.replaceChildren(...fonts.map((f) => {
      const o = doc.createElement('option');
      o.value = f.family;
      o.textContent = f.family;
      return o;
    }));
    if (fonts.length && !fonts.some((f) => f.family === family)) family = fonts.some((f) => f.family === DEFAULT_FAMILY) ? DEFAULT_FAMILY : fonts[0].family;
    if (fonts.length) el.family.value = family;
    if (!fonts.length && fill === 'open') fill = 'pim';
    el.fontName.value = defaultName();
    el.buildMsg.hidden = true;
    setLine(el.sample, SAMPLE, null);
    setFill(fill);
    el.build.showModal();
  }
  const defaultName = (): string => {
    const who = profileName();
    return (state.fontName || (who ? who + ' Hand' : 'My Hand')).slice(0, 60);
  };

  /** A same-site file's bytes, read up to the limit; `fail` when it cannot be. */
  async function readFile(url: string, fail: Error): Promise<Uint8Array> {
    const ctl = new AbortController();
    const timer = win.setTimeout(() => ctl.abort(), 20000);
    try {
      const res = await win.fetch(url, { signal: ctl.signal, credentials: 'same-origin' });
      if (!res.ok || !res.body) throw fail;
      const reader = res.body.getReader();
      const parts: Uint8Array[] = [];
      let total = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.byteLength;
        if (total > OPEN_FONT_LIMIT) { void reader.cancel(); throw fail; }
        parts.push(value);
      }
      const all = new Uint8Array(total);
      let at = 0;
      for (const p of parts) { all.set(p, at); at += p.byteLength; }
      return all;
    } catch {
      throw fail;
    } finally { win.clearTimeout(timer); }
  }

  /** The family's file of that weight as it ships with the site, read into outlines (at that weight, for a variable file). */
  async function fetchOpenFont(fam: string, weight: number): Promise<OtFont> {
    const fail = new Error(fam + MSG.fetched);
    const file = shipped()?.file(fam, weight);
    if (!file) throw fail;
    const all = await readFile(file.url, fail);
    // The font tools are fetched only once there is a file to read.
    if (!(await libLoader('opentype')) || !w.opentype) throw new Error(MSG.tools);
    const unpack = isWoff2(all) ? await woff2Reader() : null;
    if (isWoff2(all) && !unpack) throw new Error(MSG.tools);
    try {
      const font = w.opentype.parse((unpack ? await unpack(all) : all).slice().buffer);
      if (!font || typeof font.charToGlyph !== 'function' || !(font.unitsPerEm > 0)) throw fail;
      if (file.variable) font.variation?.set({ wght: file.weight });
      return font;
    } catch {
      throw fail;
    }
  }

  async function build(options: { name?: string; fill?: Fill; family?: string } = {}): Promise<string> {
    const l = lib();
    const inUse = takesInUse(jar);
    if (!inUse.length) throw new Error(MSG.empty);
    if (!l) throw new Error(MSG.noLibrary);
    const how: Fill = options.fill ?? fill;
    const fam = (options.family ?? family).trim() || DEFAULT_FAMILY;
    const name = (options.name ?? defaultName()).trim().slice(0, 60) || 'My Hand';
    const m = measure(inUse);
    const project = makeProject({ name, designer: profileName(), pen: state.pen, measures: m, fill: how, inUse, now: now() });
    if (how === 'pim') fillFromHouse(project, house(), m);
    else if (how === 'open') {
      const weight = matchedWeight(m.pen, m.x, weightsOf(fam));
      const font = await fetchOpenFont(fam, weight);
      const designer = openFonts().find((f) => f.family === fam)?.designer;
      // The font came from outside: a glyph it cannot give ends the build with the same message, nothing kept.
      try {
        fillFromOpenFont(project, font, fam, typeof designer === 'string' ? designer : undefined, m);
      } catch {
        throw new Error(fam + MSG.fetched);
      }
    }
    const rec = await l.put(project);
    if (!rec) throw new Error(MSG.empty);
    state.fontName = name;
    save();
    let tabs: DrawWindow['PimTabs'] | null = null;
    try { tabs = win.top && win.top !== win ? (win.top as DrawWindow).PimTabs ?? null : null; } catch { tabs = null; }
    if (tabs && typeof tabs.open === 'function') tabs.open({ kind: 'font', id: rec.id, title: rec.name, step: 5 });
    else {
      await l.open(rec.id);
      win.location.assign('studio.html');
    }
    return rec.id;
  }

  el.buildBtn.addEventListener('click', openBuild);
  el.buildCancel.addEventListener('click', () => el.build.close());
  el.buildForm.addEventListener('change', (e) => {
    const t = e.target as HTMLInputElement;
    if (t.name === 'fill') setFill(t.value as Fill);
    else if (t === (el.family as unknown)) setFill('open', el.family.value);
  });
  let building = false;
  el.buildForm.addEventListener('submit', (e) => {
    e.preventDefault();
    if (building) return;
    building = true;
    el.buildGo.disabled = true;
    el.buildMsg.hidden = true;
    el.buildGo.textContent = 'Building…';
    build({ name: el.fontName.value, fill, family }).then(
      () => { if (el.build.open) el.build.close(); },
      (err: unknown) => {
        const m = err instanceof Error && err.message ? err.message : MSG.failed;
        el.buildMsg.textContent = m;
        el.buildMsg.hidden = false;
      },
    ).finally(() => {
      building = false;
      el.buildGo.disabled = false;
      el.buildGo.textContent = 'Build a font';
    });
  });

  // ---- buttons and keys ----
  el.keep.addEventListener('click', () => void keep());
  el.undo.addEventListener('click', () => pad.undo());
  el.again.addEventListener('click', () => pullAgain(false));
  doc.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey || e.repeat) return;
    const t = e.target as HTMLElement | null;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))) return;
    if (doc.querySelector('dialog[open]')) return;
    const k = e.key.toLowerCase();
    if (e.key === 'Enter') {
      if (t && t.closest('button, a, [role="tab"], [role="radio"]')) return;
      e.preventDefault();
      void keep();
    } else if (k === 'z' && !e.shiftKey) {
      e.preventDefault();
      pad.undo();
    } else if (k === 'r' && !e.shiftKey) {
      e.preventDefault();
      pullAgain(true);
    }
  });

  // ---- start ----
  const api: PimDrawApi = {
    pull: (cp?: number) => pull(cp),
    keep,
    get jar() { return jar; },
    strokes(next?: Stroke[]) {
      if (Array.isArray(next)) pad.set(next.map((s) => ({ ...s, pts: (s.pts as number[][]).map((q) => q.slice()) })));
      return pad.strokes();
    },
    build,
    setFill,
  };
  w.PimDraw = api;

  // The pad's ink follows the light, chosen here or by the system.
  try {
    new MutationObserver(() => pad.repaint()).observe(doc.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    win.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => pad.repaint());
  } catch { /* the pad keeps its colours until the next stroke */ }

  showPen();
  if (state.pull) showPull();
  else pull();
  paintJar();
  const l = lib();
  Promise.resolve(l ? l.jar.all() : []).then(
    (list) => {
      const read = (Array.isArray(list) ? list : []).map(readTake).filter((t): t is JarRecord => t !== null);
      const mine = new Set(jar.map((t) => t.id));
      jar = [...read.filter((t) => !mine.has(t.id)), ...jar];
      paintJar();
      paintLine();
      doc.documentElement.dataset.ready = '1';
    },
    () => { doc.documentElement.dataset.ready = '1'; },
  );
  return api;
}
