// The animation editor: one animation of the store, changed and kept as it
// changes, drawn by the motion engine from a house font or from one of the
// person's own fonts, and taken out as SVG, HTML and CSS, a line for the public
// motion library, or the font's strokes file. Publishes `PimMotionPage` for
// the tab shell.

import type { MotionRecord, PimMotionsApi } from '../motion-store/types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { Layout, MotionSettings, PimMotionApi, PresetKey, StudioProject, SvgResult } from '../../shared/motion/types';
import type { PimMotionPageApi, PimTabsApi } from '../shell/types';
import { checkRadio, menu, radioGroup } from '../ui/menu';
import {
  copyText, fileSafe, hasHost, hostDownloads, libraryLine, offerDownload, reducedMotion, saveWith, strokesFile, strokesFileText,
} from '../../shared/motion-files/index';
import {
  HOUSE, NAME_MAX, WORDS_MAX, cut, drawnWords, fontLabel, isMine, libraryFont, mineFonts, msText, noteFor, wholeMissing, repaired, secondsText, settleFont,
  strokesFileOf, type MineFont,
} from './logic';

export const KEEP_MS = 400;
export const WORDS_MS = 160;
export const RANGE_MS = 120;
export const MESSAGE_MS = 4200;

export const MSG_MISSING_PART = 'This window is missing part of the app. Download kernwell again.';
export const MSG_GONE = "That animation isn't on this computer any more.";
export const MSG_NO_ROOM = 'This computer is out of room for animations. Export this one to keep it.';
export const MSG_NOTHING = 'There is nothing to export yet. Type a few letters.';
export const MSG_SAVE_FAILED = "That file couldn't be saved.";
const NONE_MINE = 'This font has none of these letters drawn yet. Type others, or draw them in the studio.';
const NONE_HOUSE = 'Type a few letters.';
const NO_FONTS = 'Fonts you draw show here once they have a letter.';

type EditorWindow = Window & {
  PimMotion?: PimMotionApi;
  PimMotions?: PimMotionsApi;
  PimLibrary?: PimLibraryApi;
  PimMotionPage?: PimMotionPageApi;
};

/** The tab shell, when this page is a frame of a top window that has it. */
function tabShell(win: Window): PimTabsApi | null {
  try {
    if (win.top === win || !win.top) return null;
    const t = (win.top as Window & { PimTabs?: PimTabsApi }).PimTabs;
    return t && typeof t.report === 'function' ? t : null;
  } catch {
    return null;
  }
}

function must<T extends HTMLElement>(doc: Document, id: string): T {
  const el = doc.getElementById(id);
  if (!el) throw new Error('the editor page lacks #' + id);
  return el as T;
}

export function startEditor(win: EditorWindow): PimMotionPageApi | null {
  const doc = win.document;
  const $ = <T extends HTMLElement>(id: string) => must<T>(doc, id);
  const el = {
    cover: $('cover'),
    coverText: $('coverText'),
    home: $<HTMLAnchorElement>('homeLink'),
    name: $<HTMLInputElement>('mName'),
    saved: $('savedState'),
    play: $<HTMLButtonElement>('playBtn'),
    exportBtn: $<HTMLButtonElement>('exportBtn'),
    words: $<HTMLInputElement>('mWords'),
    fontBtn: $<HTMLButtonElement>('fontBtn'),
    fontName: $('fontName'),
    presets: $('presetSeg'),
    dur: $<HTMLInputElement>('mDur'),
    durOut: $('durOut'),
    stag: $<HTMLInputElement>('mStag'),
    stagOut: $('stagOut'),
    eases: $('easeSeg'),
    loop: $<HTMLButtonElement>('loopBtn'),
    stage: $('stage'),
    note: $('note'),
    fontMenu: $('fontMenu'),
    exportMenu: $('exportMenu'),
    copyBox: $('copyBox'),
    copyText: $<HTMLTextAreaElement>('copyText'),
    copyDone: $<HTMLButtonElement>('copyDone'),
    msg: $('msg'),
  };

  const M = win.PimMotion;
  const store = win.PimMotions;
  const showCover = (text: string): void => {
    el.coverText.textContent = text;
    el.cover.hidden = false;
    el.cover.classList.add('on');
  };
  if (!M || !store) {
    showCover(MSG_MISSING_PART);
    return null;
  }
  const motion = M;
  const motions = store;

  // ---- state ----
  let rec: MotionRecord | null = null;
  let fonts: MineFont[] = [];
  let letGo = false;
  let dirty = false;
  let keepTimer: ReturnType<typeof setTimeout> | null = null;
  let drawTimer: ReturnType<typeof setTimeout> | null = null;
  let msgTimer: ReturnType<typeof setTimeout> | null = null;
  let lastTitle: string | null = null;
  let drawn: { layout: Layout; result: SvgResult; words: string } | null = null;
  let laid: { words: string; font: string; layout: Layout } | null = null;
  /** Counts the loads of the person's fonts: a font of theirs is laid out afresh after each. */
  let fontsLoaded = 0;
  const tabs = tabShell(win);

  // ---- the tab shell ----

  function report(info: { id?: string; title?: string; gone?: string }): void {
    if (!tabs) return;
    try {
      tabs.report(win, { kind: 'motion', ...info });
    } catch {
      /* the shell goes on without the word */
    }
  }

  function reportTitle(): void {
    if (!rec) return;
    const title = motions.titleOf(rec);
    if (title === lastTitle) return;
    lastTitle = title;
    doc.title = title + ' · kernwell';
    report({ id: rec.id, title });
  }

  // ---- messages ----

  function say(text: string): void {
    el.msg.textContent = text;
    el.msg.hidden = false;
    if (msgTimer) clearTimeout(msgTimer);
    msgTimer = setTimeout(() => {
      el.msg.hidden = true;
      msgTimer = null;
    }, MESSAGE_MS);
  }

  // ---- keeping ----

  function cancelKeep(): void {
    if (keepTimer) clearTimeout(keepTimer);
    keepTimer = null;
  }

  /** Puts the record into the store now; with `always` false only when something is not kept yet. */
  function keep(always = false): boolean {
    cancelKeep();
    if (letGo || !rec) return false;
    if (!dirty && !always) return true;
    const ok = motions.put(rec);
    if (ok) dirty = false;
    showKept(ok);
    return ok;
  }

  function showKept(ok: boolean): void {
    el.saved.textContent = ok ? 'Saved' : 'Not saved';
    el.saved.dataset.state = ok ? 'saved' : 'failed';
    if (!ok) say(MSG_NO_ROOM);
  }

  function scheduleKeep(): void {
    if (letGo) return;
    dirty = true;
    el.saved.textContent = '';
    delete el.saved.dataset.state;
    cancelKeep();
    keepTimer = setTimeout(() => {
      keepTimer = null;
      keep();
    }, KEEP_MS);
  }

  /** A change: redraws (playing), reports the title, and keeps the record 400 ms later. */
  function change(): void {
    if (drawTimer) clearTimeout(drawTimer);
    drawTimer = null;
    draw(true);
    reportTitle();
    scheduleKeep();
  }

  /** The words, the duration and the delay share one timer: the last to move decides when the redraw comes. */
  function changeSoon(ms: number): void {
    dirty = true;
    if (drawTimer) clearTimeout(drawTimer);
    drawTimer = setTimeout(() => {
      drawTimer = null;
      change();
    }, ms);
  }

  // ---- drawing ----

  function currentFont(): MineFont | null {
    return rec && isMine(rec.font) ? fonts.find((f) => f.key === rec!.font) ?? null : null;
  }

  function settings(): MotionSettings {
    const r = rec!;
    const p = motion.PRESETS[r.preset as PresetKey];
    return { preset: r.preset, duration: r.duration, stagger: r.stagger, ease: r.ease, loop: r.loop && !!p?.loopable };
  }

  function sourceOf() {
    const r = rec!;
    if (isMine(r.font)) {
      const f = currentFont();
      const s = f ? motion.studioSource(f.data as StudioProject) : null;
      return s ?? motion.houseSource('display');
    }
    return motion.houseSource(r.font);
  }

  function syncControls(): void {
    const r = rec!;
    el.durOut.textContent = secondsText(r.duration);
    el.stagOut.textContent = msText(r.stagger);
    if (el.dur.valueAsNumber !== r.duration) el.dur.value = String(r.duration);
    if (el.stag.valueAsNumber !== r.stagger) el.stag.value = String(r.stagger);
    checkRadio(el.presets, r.preset);
    checkRadio(el.eases, r.ease);
    const p = motion.PRESETS[r.preset as PresetKey];
    const loopable = !!p?.loopable;
    el.loop.disabled = !loopable;
    el.loop.setAttribute('aria-pressed', r.loop && loopable ? 'true' : 'false');
    el.loop.title = loopable ? 'Play it again and again' : (p?.name ?? 'Write on') + ' plays once';
    el.fontName.textContent = fontLabel(r.font, fonts);
    const strokes = el.exportMenu.querySelector<HTMLElement>('[data-export="strokes"]');
    if (strokes) strokes.hidden = !currentFont();
    const css = el.exportMenu.querySelector<HTMLButtonElement>('[data-export="css"]');
    if (css) {
      css.disabled = !p?.html;
      const d = css.querySelector('small');
      if (d) d.textContent = p?.html ? 'Live text that moves, in any font, copied' : (p?.name ?? 'Write on') + ' needs the strokes, so it has no HTML and CSS';
    }
  }

  function draw(play: boolean): void {
    if (!rec) return;
    const r = rec;
    const words = drawnWords(r.words, r.font);
    // The same words in the same font keep their layout, and with it the engine's written paths.
    const font = r.font + '\u0000' + (isMine(r.font) ? fontsLoaded : 0);
    const layout = laid && laid.words === words && laid.font === font ? laid.layout : motion.layout(words, sourceOf());
    laid = { words, font, layout };
    syncControls();
    const mine = isMine(r.font);
    if (!layout.letters.length) {
      drawn = null;
      const p = doc.createElement('p');
      p.className = 'stage-empty';
      p.textContent = mine ? NONE_MINE : NONE_HOUSE;
      el.stage.replaceChildren(p);
      el.note.textContent = '';
      return;
    }
    const result = motion.svg(layout, settings());
    el.stage.innerHTML = result.html;
    if (!play || reducedMotion(win)) motion.scrub(el.stage, result.duration);
    drawn = { layout, result, words };
    el.note.textContent = noteFor({ mine, fontName: fontLabel(r.font, fonts), missing: wholeMissing(words, layout.missing), preset: r.preset, presets: motion.PRESETS });
  }

  // ---- the person's fonts ----

  /** The person's fonts, and whether the library answered. */
  async function loadFonts(): Promise<boolean> {
    fontsLoaded++;
    const lib = win.PimLibrary;
    if (!lib || typeof lib.all !== 'function') {
      fonts = [];
      return false;
    }
    try {
      fonts = mineFonts(await lib.all());
      return true;
    } catch {
      fonts = [];
      return false;
    }
  }

  // ---- controls ----

  function item(role: string, label: string, note: string | null, data: Record<string, string>): HTMLButtonElement {
    const b = doc.createElement('button');
    b.type = 'button';
    b.setAttribute('role', role);
    b.tabIndex = -1;
    for (const [k, v] of Object.entries(data)) b.dataset[k] = v;
    const t = doc.createElement('span');
    t.className = 'mi-label';
    t.textContent = label;
    b.append(t);
    if (note !== null) {
      const s = doc.createElement('small');
      s.textContent = note;
      b.append(s);
    }
    return b;
  }

  function heading(text: string): HTMLElement {
    const h = doc.createElement('p');
    h.className = 'dmenu-head';
    h.setAttribute('role', 'presentation');
    h.textContent = text;
    return h;
  }

  function fillFontMenu(): void {
    const parts: HTMLElement[] = [heading('Yours')];
    if (fonts.length) {
      for (const f of fonts) parts.push(item('menuitemradio', f.name, f.note, { font: f.key }));
    } else {
      const p = doc.createElement('p');
      p.className = 'dmenu-empty';
      p.textContent = NO_FONTS;
      parts.push(p);
    }
    parts.push(heading('The house fonts'));
    for (const h of HOUSE) parts.push(item('menuitemradio', h.name, h.note, { font: h.key }));
    el.fontMenu.replaceChildren(...parts);
    for (const b of el.fontMenu.querySelectorAll<HTMLElement>('[data-font]')) b.setAttribute('aria-checked', rec && b.dataset.font === rec.font ? 'true' : 'false');
  }

  const fontMenu = menu(win, el.fontBtn, el.fontMenu, {
    align: 'start',
    fill: async () => {
      await loadFonts();
      fillFontMenu();
    },
  });
  const exportMenu = menu(win, el.exportBtn, el.exportMenu, { align: 'end' });

  el.fontMenu.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('[data-font]') as HTMLElement | null;
    if (!b || !rec) return;
    fontMenu.close(true);
    if (b.dataset.font === rec.font) return;
    rec.font = b.dataset.font!;
    change();
  });

  el.exportMenu.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('[data-export]') as HTMLButtonElement | null;
    if (!b || b.disabled) return;
    exportMenu.close(true);
    void exportAs(b.dataset.export!);
  });

  for (const [key, p] of Object.entries(motion.PRESETS)) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.setAttribute('role', 'radio');
    b.dataset.value = key;
    b.textContent = p.name;
    el.presets.append(b);
  }
  radioGroup(el.presets, (v) => {
    if (!rec || rec.preset === v) return;
    rec.preset = v;
    change();
  });
  radioGroup(el.eases, (v) => {
    if (!rec || rec.ease === v) return;
    rec.ease = v;
    change();
  });

  el.words.addEventListener('input', () => {
    if (!rec) return;
    if (el.words.value.length > WORDS_MAX) el.words.value = cut(el.words.value, WORDS_MAX);
    rec.words = el.words.value;
    el.name.placeholder = el.words.value.trim() || 'Untitled';
    changeSoon(WORDS_MS);
  });
  el.name.addEventListener('input', () => {
    if (!rec) return;
    if (el.name.value.length > NAME_MAX) el.name.value = cut(el.name.value, NAME_MAX);
    rec.name = el.name.value;
    reportTitle();
    scheduleKeep();
  });
  el.name.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      el.name.blur();
    }
  });
  el.dur.addEventListener('input', () => {
    if (!rec || !Number.isFinite(el.dur.valueAsNumber)) return;
    rec.duration = el.dur.valueAsNumber;
    el.durOut.textContent = secondsText(rec.duration);
    changeSoon(RANGE_MS);
  });
  el.stag.addEventListener('input', () => {
    if (!rec || !Number.isFinite(el.stag.valueAsNumber)) return;
    rec.stagger = el.stag.valueAsNumber;
    el.stagOut.textContent = msText(rec.stagger);
    changeSoon(RANGE_MS);
  });
  el.loop.addEventListener('click', () => {
    if (!rec || el.loop.disabled) return;
    rec.loop = !rec.loop;
    change();
  });

  function replay(): void {
    if (!rec) return;
    draw(true);
  }
  el.play.addEventListener('click', replay);

  const isMac = /Mac/.test(win.navigator.platform || '') || /Macintosh/.test(win.navigator.userAgent || '');
  doc.addEventListener('keydown', (e) => {
    if (!rec) return;
    const mod = isMac ? e.metaKey : e.ctrlKey;
    if (mod && !e.altKey && !e.shiftKey && (e.key === 's' || e.key === 'S')) {
      e.preventDefault();
      keep(true);
      return;
    }
    if (e.key === ' ' && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey) {
      const t = e.target as HTMLElement | null;
      if (t && (t.closest('input, textarea, select, button, a, [contenteditable], [role="menu"]') || t.isContentEditable)) return;
      if (!el.copyBox.hidden) return;
      e.preventDefault();
      replay();
    }
  });

  el.home.addEventListener('click', (e) => {
    keep();
    if (tabs && typeof tabs.home === 'function') {
      e.preventDefault();
      try {
        tabs.home('animations');
      } catch {
        /* the shell stays as it is */
      }
    }
  });

  // ---- export ----

  function showCopyBox(text: string): void {
    el.copyText.value = text;
    el.copyBox.hidden = false;
    el.copyText.focus();
    el.copyText.select();
  }
  function closeCopyBox(): void {
    el.copyBox.hidden = true;
    el.exportBtn.focus();
  }
  el.copyDone.addEventListener('click', closeCopyBox);
  el.copyBox.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      closeCopyBox();
    }
  });

  async function copy(label: string, text: string): Promise<void> {
    if (await copyText(win, text)) say(label + ' copied.');
    else showCopyBox(text);
  }

  async function saveFile(filename: string, blob: Blob): Promise<void> {
    if (hasHost(win)) {
      const outcome = await saveWith(await hostDownloads(win), filename, blob);
      if (outcome === 'saved') say('Saved ' + filename + '.');
      else if (outcome === 'failed') say(MSG_SAVE_FAILED);
      return;
    }
    say(offerDownload(win, filename, blob) ? 'Saved ' + filename + '.' : MSG_SAVE_FAILED);
  }

  async function exportAs(kind: string): Promise<void> {
    if (!rec) return;
    // A redraw still waiting on the words or the timing comes first, so the export is what was typed.
    if (drawTimer) change();
    if (!drawn) {
      say(MSG_NOTHING);
      return;
    }
    keep();
    const r = rec;
    const set = settings();
    const wordsTyped = (r.words || '').trim() || 'move';
    if (kind === 'svg') {
      const out = motion.svg(drawn.layout, { ...set, standalone: true });
      await saveFile(fileSafe(motions.titleOf(r)) + '-' + r.preset + '.svg', new Blob([out.html], { type: 'image/svg+xml' }));
    } else if (kind === 'css') {
      const text = motion.css(wordsTyped, set);
      if (text) await copy('The HTML and CSS', text);
    } else if (kind === 'lib') {
      const line = libraryLine({ preset: r.preset, font: libraryFont(r.font, fonts), duration: r.duration, stagger: r.stagger, ease: r.ease, loop: !!set.loop, words: wordsTyped });
      await copy('The kernwell.js line', line);
    } else if (kind === 'strokes') {
      const f = currentFont();
      const file = f ? strokesFile(f.data as StudioProject, f.fileName, (p) => motion.studioSource(p)) : null;
      if (!f || !file) {
        say(MSG_SAVE_FAILED);
        return;
      }
      await saveFile(strokesFileOf(f), new Blob([strokesFileText(file)], { type: 'application/json' }));
    }
  }

  // ---- other pages ----

  win.addEventListener('storage', (e) => {
    if (letGo || !rec || e.key !== motions.KEY) return;
    const stored = motions.get(rec.id);
    if (!stored || typeof stored.name !== 'string' || stored.name === rec.name) return;
    if (doc.activeElement === el.name) return;
    takeName(stored.name);
  });

  function takeName(name: string): void {
    if (!rec) return;
    rec.name = cut(name, NAME_MAX);
    el.name.value = rec.name;
    reportTitle();
  }

  const onHide = (): void => {
    if (!letGo) keep();
  };
  win.addEventListener('pagehide', onHide);
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') onHide();
  });

  const api: PimMotionPageApi = {
    flush() {
      if (!letGo) keep();
      return Promise.resolve();
    },
    forget() {
      letGo = true;
      cancelKeep();
      if (drawTimer) clearTimeout(drawTimer);
      drawTimer = null;
    },
    reload() {
      if (letGo || !rec) return;
      const stored = motions.get(rec.id);
      if (stored && typeof stored.name === 'string') takeName(stored.name);
    },
  };

  // ---- opening ----

  async function open(): Promise<void> {
    let id = new URLSearchParams(win.location.search).get('id');
    if (!id) {
      try {
        id = motions.create({}).id;
      } catch (err) {
        showCover(err instanceof Error && err.message ? err.message : String(err));
        return;
      }
      try {
        win.history.replaceState(win.history.state, '', 'motion.html?id=' + encodeURIComponent(id));
      } catch {
        /* the address stays; the record is made */
      }
    }
    const found = motions.get(id);
    if (!found) {
      report({ gone: MSG_GONE });
      showCover(MSG_GONE);
      return;
    }
    const answered = await loadFonts();
    if (letGo) return;
    const fresh = motions.get(id) ?? found;
    const work = repaired(fresh, motion.PRESETS, motion.EASE as Record<string, string>);
    rec = work;
    // Without the library's answer a font of the person's own can't be checked: it stays as it is.
    if (answered) {
      const settled = settleFont(fresh.font, fonts);
      if (settled !== fresh.font) {
        // The font is kept at once; the repaired values wait for the next change.
        work.font = settled;
        showKept(motions.put({ ...fresh, font: settled }));
      }
    } else if (typeof fresh.font !== 'string') {
      work.font = 'display';
    }
    el.words.value = work.words;
    el.name.value = work.name;
    el.name.placeholder = work.words.trim() || 'Untitled';
    draw(!reducedMotion(win));
    reportTitle();
    el.cover.classList.remove('on');
    el.cover.hidden = true;
  }

  win.PimMotionPage = api;
  void open();
  return api;
}
