// The motion playground: demo words that move by themselves when they come
// into view, and players in which a person types a few words, picks a motion,
// tunes it and takes it home (on the site's motion page with the house fonts,
// in the studio's "Make it move" sheet with the person's own drawings).
// Everything is drawn by the motion engine; saved motions go first into the
// animation editor's list.

import type { Layout, MotionSettings, PimMotionApi, PresetKey, StrokeSource, StudioProject } from '../../shared/motion/types';
import type { KernwellApi } from '../../studio/engine/types';
import type { OstraDownloads } from '../../host/bridge/types';
import type { MotionRecord } from '../../desktop/motion-store/types';
import {
  copyText, hasHost, hostDownloads, libraryLine, offerDownload, reducedMotion, saveWith, strokesFile, strokesFileName, strokesFileText, svgFileName,
} from '../../shared/motion-files/index';
import { pageStorage, readList, writeJson } from '../../shared/store-kit/storage';
import { buildPlayer } from './markup';

export const MOTIONS_KEY = 'kernwell:motions';
export const WORDS_MS = 160;
export const RANGE_MS = 120;
/** How much of a demo must show before it plays again. */
export const DEMO_SHOWN = 0.6;
/** How much of a player's stage must show before it replays, once. */
export const PLAYER_SHOWN = 0.5;

const FONT_NAME: Record<string, string> = { display: 'Pim Display', nib: 'Pim Nib', textura: 'Pim Textura' };
const COPY_LABEL: Record<string, string> = { svg: 'SVG', css: 'HTML and CSS', lib: 'The kernwell.js snippet' };

export const MSG_SAVED = 'Saved. Find it on Your fonts, under Motions.';
export const MSG_NO_STORAGE = "This browser won't save here. Copy the snippet instead.";

type PlayWindow = Window & { PimMotion?: PimMotionApi; KERNWELL?: KernwellApi; IntersectionObserver?: typeof IntersectionObserver };

/** A player's root, with the drawing call the studio makes after it sets the words. */
export type PlayerRoot = HTMLElement & { _render?: (play?: boolean, force?: boolean) => void };

/** A player's settings: the animation record's, with `font` "mine" for the person's drawings in the studio. */
export type PlayerSettings = Pick<MotionRecord, 'preset' | 'duration' | 'stagger' | 'ease' | 'loop' | 'font'>;

/** The record a player's Save puts first in the animation list (the store gives it an id when it next reads the list). */
export function savedMotion(words: string, s: PlayerSettings, font: string, at: number): Record<string, unknown> {
  return { words, preset: s.preset, duration: s.duration, stagger: s.stagger, ease: s.ease, loop: s.loop, font, at };
}

/** The font a studio Save records: the project's library id when it has one, else its name, or "your font". */
export function studioFontOf(project: { pid?: unknown; name?: unknown } | null | undefined): string {
  const pid = project && typeof project.pid === 'string' ? project.pid : '';
  if (pid) return 'mine:' + pid;
  const name = project && typeof project.name === 'string' ? project.name.trim() : '';
  return name || 'your font';
}

/** Puts a record first in the list and keeps every entry; false when storage refuses. */
export function saveFirst(record: Record<string, unknown>): boolean {
  const store = pageStorage();
  const list = readList(store, MOTIONS_KEY);
  list.unshift(record);
  return writeJson(store, MOTIONS_KEY, list);
}

const num = (v: string | undefined, fallback: number): number => {
  const n = v === undefined || v.trim() === '' ? NaN : Number(v);
  return Number.isFinite(n) ? n : fallback;
};

// ---- demo words ----

function startDemo(win: PlayWindow, M: PimMotionApi, el: HTMLElement, seen: IntersectionObserver | null): void {
  const d = el.dataset;
  const word = d.word || 'move';
  const reduce = reducedMotion(win);
  const layout = M.layout(word, M.houseSource('display'));
  if (!layout.letters.length) return;
  const r = M.svg(layout, {
    preset: d.preset || 'write',
    duration: num(d.duration, 1800),
    stagger: num(d.stagger, 60),
    ease: d.ease || 'smooth',
    loop: d.loop !== undefined && !reduce,
  });
  el.innerHTML = r.html;
  M.scrub(el, r.duration);
  if (!reduce && seen) seen.observe(el);
}

// ---- players ----

function byAttr<T extends HTMLElement>(root: HTMLElement, sel: string): T | null {
  return root.querySelector<T>(sel);
}

function startPlayer(win: PlayWindow, M: PimMotionApi, root: PlayerRoot): void {
  const doc = win.document;
  const studio = !!root.closest('[data-source="studio"]');
  buildPlayer(root);
  const stage = byAttr(root, '[data-mp-stage]');
  if (!stage) return;
  const miss = byAttr(root, '[data-mp-miss]');
  const text = byAttr<HTMLInputElement>(root, '[data-mp-text]');
  const fontSel = byAttr<HTMLSelectElement>(root, '[data-mp="font"]');
  const chips = byAttr(root, '[data-mp-presets]');
  const dur = byAttr<HTMLInputElement>(root, '[data-mp="duration"]');
  const stag = byAttr<HTMLInputElement>(root, '[data-mp="stagger"]');
  const durOut = byAttr(root, '[data-mp-out="duration"]');
  const stagOut = byAttr(root, '[data-mp-out="stagger"]');
  const easeSel = byAttr<HTMLSelectElement>(root, '[data-mp="ease"]');
  const loopBtn = byAttr<HTMLElement>(root, '[data-mp-loop]');
  const playBtn = byAttr(root, '[data-mp-play]');
  const dlBtn = byAttr<HTMLButtonElement>(root, '[data-mp-dl]');
  const saveBtn = byAttr(root, '[data-mp-save]');
  const strokesBtn = byAttr<HTMLButtonElement>(root, '[data-mp-strokes]');
  const note = byAttr(root, '[data-mp-note]');
  const codeWrap = byAttr(root, '[data-mp-codewrap]');
  const code = byAttr<HTMLTextAreaElement>(root, '[data-mp-code]');

  const presetOk = (k: unknown): k is string => typeof k === 'string' && Object.prototype.hasOwnProperty.call(M.PRESETS, k);
  const s: PlayerSettings = {
    preset: presetOk(root.dataset.preset) ? root.dataset.preset : 'write',
    duration: 1600,
    stagger: 60,
    ease: 'smooth',
    loop: false,
    font: studio ? 'mine' : 'display',
  };

  if (fontSel && studio && !fontSel.querySelector('option[value="mine"]')) {
    const o = doc.createElement('option');
    o.value = 'mine';
    o.textContent = 'Your drawings';
    fontSel.prepend(o);
  }
  if (fontSel) fontSel.value = s.font;
  if (dur) dur.value = String(s.duration);
  if (stag) stag.value = String(s.stagger);
  if (easeSel) easeSel.value = s.ease;

  const engine = (): KernwellApi | null => {
    const K = win.KERNWELL;
    return K && typeof K.state === 'function' ? K : null;
  };
  const mine = (): boolean => s.font === 'mine';

  function source(): StrokeSource | null {
    if (mine()) {
      const K = engine();
      if (K) {
        try {
          const src = M.studioSource(K.state() as StudioProject);
          if (src) return src;
        } catch {
          /* the house font below */
        }
      }
      return M.houseSource('display');
    }
    return M.houseSource(s.font);
  }

  function words(): string {
    const w = (text ? text.value : '').trim() || 'move';
    return mine() ? w : w.toLowerCase();
  }

  function settings(): MotionSettings {
    return { preset: s.preset, duration: s.duration, stagger: s.stagger, ease: s.ease, loop: s.loop };
  }

  // The preset chips: one tab stop, arrow keys choose the next or previous.
  const chipList: HTMLButtonElement[] = [];
  if (chips) {
    chips.setAttribute('role', 'radiogroup');
    if (!chips.hasAttribute('aria-label')) chips.setAttribute('aria-label', 'Motion');
    chips.replaceChildren();
    for (const [key, p] of Object.entries(M.PRESETS)) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'chip mp-chip';
      b.setAttribute('role', 'radio');
      b.dataset.preset = key;
      b.textContent = p.name;
      chips.append(b);
      chipList.push(b);
    }
    chips.addEventListener('click', (e) => {
      const b = (e.target as Element | null)?.closest?.('[data-preset]') as HTMLElement | null;
      if (!b || !chips.contains(b)) return;
      s.preset = b.dataset.preset!;
      render(true, false);
    });
    chips.addEventListener('keydown', (e) => {
      const step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
      if (!step || e.altKey || e.ctrlKey || e.metaKey) return;
      e.preventDefault();
      const at = Math.max(0, chipList.findIndex((c) => c.dataset.preset === s.preset));
      const next = chipList[(at + step + chipList.length) % chipList.length];
      s.preset = next.dataset.preset!;
      render(true, false);
      next.focus();
    });
  }

  let timer: ReturnType<typeof setTimeout> | null = null;
  /** A change still waiting on its timer is drawn now, so what is taken home is what was chosen. */
  function settle(): void {
    if (!timer) return;
    clearTimeout(timer);
    timer = null;
    render(true, false);
  }
  function soon(ms: number): void {
    if (timer) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      render(true, false);
    }, ms);
  }

  let layout: Layout | null = null;
  let svgText = '';

  function say(t: string): void {
    if (note) note.textContent = t;
  }

  function showCode(t: string): void {
    if (!codeWrap || !code) return;
    codeWrap.hidden = false;
    code.value = t;
    code.focus();
    code.select();
  }

  function syncControls(): void {
    const p = M.PRESETS[s.preset as PresetKey];
    for (const c of chipList) {
      const on = c.dataset.preset === s.preset;
      c.setAttribute('aria-checked', on ? 'true' : 'false');
      c.setAttribute('aria-pressed', on ? 'true' : 'false');
      c.tabIndex = on ? 0 : -1;
    }
    if (durOut) durOut.textContent = (s.duration / 1000).toFixed(1) + ' s';
    if (stagOut) stagOut.textContent = Math.round(s.stagger) + ' ms';
    if (loopBtn) {
      loopBtn.setAttribute('aria-checked', s.loop ? 'true' : 'false');
      if (loopBtn instanceof HTMLInputElement) loopBtn.checked = s.loop;
    }
    const cssBtn = byAttr<HTMLButtonElement>(root, '[data-mp-copy="css"]');
    if (cssBtn) cssBtn.disabled = !p?.html;
    if (strokesBtn) strokesBtn.hidden = !mine();
  }

  function render(play = true, force = false): void {
    const w = words();
    layout = M.layout(w, source());
    syncControls();
    const L = layout;
    const mineNow = mine();
    if (miss) {
      if (L.letters.length && L.missing.length) {
        const lead = mineNow ? 'Not drawn yet, so left out: ' : (FONT_NAME[s.font] ?? 'Pim Display') + " doesn't have these yet, so they're left out: ";
        miss.textContent = lead + L.missing.join(' ');
        miss.hidden = false;
      } else {
        miss.textContent = '';
        miss.hidden = true;
      }
    }
    if (!L.letters.length) {
      svgText = '';
      const p = doc.createElement('p');
      p.className = 'mp-empty';
      p.textContent = mineNow ? 'Draw a few letters first, then make them move.' : 'Type a few lowercase letters.';
      stage!.replaceChildren(p);
      say('');
      return;
    }
    const r = M.svg(L, settings());
    svgText = r.html;
    stage!.innerHTML = r.html;
    if ((reducedMotion(win) && !force) || !play) M.scrub(stage, r.duration);
    const p = M.PRESETS[s.preset as PresetKey];
    say(p?.html ? 'Copy HTML and CSS to move live text in any font. SVG keeps your exact strokes.' : (p?.name ?? 'Write on') + ' moves the strokes themselves, so it exports as SVG.');
  }
  root._render = (play?: boolean, force?: boolean) => render(play !== false, !!force);

  text?.addEventListener('input', () => soon(WORDS_MS));
  fontSel?.addEventListener('change', () => {
    s.font = fontSel.value;
    soon(RANGE_MS);
  });
  easeSel?.addEventListener('change', () => {
    s.ease = easeSel.value;
    soon(RANGE_MS);
  });
  dur?.addEventListener('input', () => {
    if (!Number.isFinite(dur.valueAsNumber)) return;
    s.duration = dur.valueAsNumber;
    if (durOut) durOut.textContent = (s.duration / 1000).toFixed(1) + ' s';
    soon(RANGE_MS);
  });
  stag?.addEventListener('input', () => {
    if (!Number.isFinite(stag.valueAsNumber)) return;
    s.stagger = stag.valueAsNumber;
    if (stagOut) stagOut.textContent = Math.round(s.stagger) + ' ms';
    soon(RANGE_MS);
  });
  loopBtn?.addEventListener(loopBtn instanceof HTMLInputElement ? 'change' : 'click', () => {
    s.loop = loopBtn instanceof HTMLInputElement ? loopBtn.checked : !s.loop;
    render(true, false);
  });
  playBtn?.addEventListener('click', () => render(true, true));

  // ---- taking it home ----

  const fontAttr = (): string | null => (mine() ? 'your-font.strokes.json' : s.font === 'display' ? null : s.font);

  async function copy(kind: string): Promise<void> {
    settle();
    if (!layout || !layout.letters.length) return;
    let t: string | null = null;
    if (kind === 'svg') t = M.svg(layout, { ...settings(), standalone: true }).html;
    else if (kind === 'css') t = M.css(words(), settings());
    else if (kind === 'lib') t = libraryLine({ preset: s.preset, font: fontAttr(), duration: s.duration, stagger: s.stagger, ease: s.ease, loop: s.loop, words: words() });
    if (!t) return;
    if (await copyText(win, t)) {
      if (codeWrap) codeWrap.hidden = true;
      say(COPY_LABEL[kind] + ' copied. Paste it into your page.');
    } else {
      say(`This browser didn't let the page copy, so ${COPY_LABEL[kind] === 'SVG' ? 'the SVG' : COPY_LABEL[kind].replace(/^The /, 'the ')} is in the box below, selected: copy it from there.`);
      showCode(t);
    }
  }
  root.querySelectorAll<HTMLElement>('[data-mp-copy]').forEach((b) => b.addEventListener('click', () => void copy(b.dataset.mpCopy ?? '')));

  // Outside the studio, with the page bridge, Download waits for the host's downloads.
  let downloads: OstraDownloads | null = null;
  if (dlBtn && !studio && hasHost(win)) {
    dlBtn.hidden = true;
    void hostDownloads(win).then((d) => {
      downloads = d;
      if (d) dlBtn.hidden = false;
    });
  }

  dlBtn?.addEventListener('click', async () => {
    settle();
    if (!layout || !layout.letters.length) return;
    const name = svgFileName(words(), s.preset);
    const svg = M.svg(layout, { ...settings(), standalone: true }).html;
    const K = studio ? engine() : null;
    if (K) {
      await K.save(name, svg);
      return;
    }
    const blob = new Blob([svg], { type: 'image/svg+xml' });
    if (downloads) {
      const outcome = await saveWith(downloads, name, blob);
      if (outcome === 'saved') say('Saved ' + name + '.');
      else if (outcome === 'failed') showCode(svg);
      return;
    }
    if (offerDownload(win, name, blob)) say('Saved ' + name + '.');
    else showCode(svg);
  });

  saveBtn?.addEventListener('click', () => {
    settle();
    const typed = (text ? text.value : '').trim() || 'move';
    const K = studio && mine() ? engine() : null;
    let font = s.font;
    if (mine()) {
      let project: { pid?: unknown; name?: unknown } | null = null;
      try {
        project = K ? K.state() : null;
      } catch {
        project = null;
      }
      font = studioFontOf(project);
    }
    say(saveFirst(savedMotion(typed, s, font, Date.now())) ? MSG_SAVED : MSG_NO_STORAGE);
  });

  strokesBtn?.addEventListener('click', async () => {
    settle();
    const K = engine();
    if (!K) return;
    let project: StudioProject | null = null;
    try {
      project = K.state() as StudioProject;
    } catch {
      project = null;
    }
    const name = project && typeof project.name === 'string' && project.name.trim() ? project.name.trim() : 'My font';
    const file = strokesFile(project, name, (p) => M.studioSource(p));
    if (!file) return;
    const fileName = strokesFileName(name);
    if (await K.save(fileName, strokesFileText(file))) say('Host ' + fileName + ' next to your page and point data-pim-font at it.');
  });

  // Opening: draw, playing unless less motion is asked for; replay once when the stage first comes half into view.
  render(!reducedMotion(win), false);
  if (!reducedMotion(win) && win.IntersectionObserver) {
    const io = new win.IntersectionObserver!(
      (entries: IntersectionObserverEntry[]) => {
        for (const e of entries) {
          if (e.isIntersecting && e.intersectionRatio >= PLAYER_SHOWN - 0.01) {
            io.disconnect();
            if (layout && layout.letters.length) M.replay(stage);
          }
        }
      },
      { threshold: PLAYER_SHOWN },
    );
    io.observe(stage);
  }
}

/** Starts every demo word and player on the page; without the motion engine, nothing. */
export function startPlayground(win: PlayWindow = window as PlayWindow): void {
  const M = win.PimMotion;
  if (!M) return;
  const doc = win.document;
  let seen: IntersectionObserver | null = null;
  if (!reducedMotion(win) && win.IntersectionObserver) {
    const wasIn = new WeakSet<Element>();
    seen = new win.IntersectionObserver!(
      (entries: IntersectionObserverEntry[]) => {
        for (const e of entries) {
          const inView = e.isIntersecting && e.intersectionRatio >= DEMO_SHOWN - 0.01;
          if (inView && !wasIn.has(e.target)) M.replay(e.target);
          if (inView) wasIn.add(e.target);
          else wasIn.delete(e.target);
        }
      },
      { threshold: [0, DEMO_SHOWN] },
    );
  }
  doc.querySelectorAll<HTMLElement>('[data-motion-demo]').forEach((el) => startDemo(win, M, el, seen));
  doc.querySelectorAll<PlayerRoot>('[data-motion]').forEach((root) => startPlayer(win, M, root));
}
