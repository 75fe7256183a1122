// The studio shell and its states: the mode picker, the rail and top bar, the
// estimate, the next letter after a pause, mirroring into the font library,
// versions, the proof sheet, the launch, the save pill, the first-letter card,
// the building wait, publishing and the sheets. It works only through
// `KERNWELL`, its events and the page's own elements.
import type { PimLibraryApi, VersionRecord } from '../../shared/library/types';
import { type KeyStore, isRecord, pageStorage, readJson, readText, writeJson, writeText } from '../../shared/store-kit/storage';
import { makeId } from '../../shared/store-kit/ids';
import type { PimTipApi } from '../../shared/tips/types';
import { STEP_NAMES } from '../engine/project-file';
import type { KernwellApi } from '../engine/types';
import {
  type Mode, type ModeKey, type PaceNote, PHASES, SHORT_NAMES, agoWords, buildingWords, dayOf, estimate, hasAlphabet, learnPace,
  type ShownEstimate, LAST_MODE_KEY, estimateSecs, landingStep, modeOf, modePatch, modesInOrder, sketchPunctuation, steadyEstimate, visitedSteps,
} from './modes';
import type { PimShellApi } from './types';
import { startNewFont } from '../steps/newfont';
import { twoTap as twoTapWithin } from '../steps/ui';
import { practiceRunning } from '../../shared/tour/state';

export const MIRROR_MS = 1200;
export const NEXT_MS = 2400;
export const ARM_MS = 4000;

type ShellWindow = Window & {
  KERNWELL?: KernwellApi;
  KERNWELL_STEPS?: number[];
  KERNWELL_MOTION?: () => void;
  PimShell?: PimShellApi;
  PimLibrary?: PimLibraryApi;
  PimTip?: PimTipApi;
  PimZen?: { start?(): void; open?(): void };
};

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};
const button = (cls: string, text: string, run: () => void): HTMLButtonElement => {
  const b = el('button', cls, text);
  b.type = 'button';
  b.addEventListener('click', run);
  return b;
};
const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
};

export interface ShellOptions {
  storage?: KeyStore | null;
  session?: KeyStore | null;
  now?: () => number;
}

export function startShell(K: KernwellApi, opts: ShellOptions = {}): PimShellApi {
  const win = window as ShellWindow;
  const doc = document;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  let session: KeyStore | null = null;
  try {
    session = opts.session === undefined ? window.sessionStorage : opts.session;
  } catch {
    session = null;
  }
  const now = opts.now ?? (() => Date.now());
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => doc.getElementById(id) as T | null;
  const reduced = (): boolean => {
    try {
      return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    } catch {
      return false;
    }
  };
  const S = () => K.state();

  let mode: Mode | null = null;
  let pace = 18;
  let paceNote: PaceNote | null = null;
  let shownEst: ShownEstimate | null = null;

  // ---- the steps the person has been to, per font ----

  const VISITED_KEY = 'kernwell:studio:visited';
  let visitedHere: number[] = [];
  let visitedPid = '';
  function visitedOf(): number[] {
    const pid = S().pid ?? '';
    if (pid !== visitedPid) {
      visitedPid = pid;
      const all = pid ? readJson(store, VISITED_KEY) : null;
      visitedHere = visitedSteps(isRecord(all) ? all[pid] : null);
    }
    return visitedHere;
  }
  function markVisited(step: number): void {
    const list = visitedOf();
    if (list.includes(step)) return;
    visitedHere = visitedSteps([...list, step]);
    const pid = S().pid;
    if (!pid) return;
    const raw = readJson(store, VISITED_KEY);
    const all: Record<string, unknown> = isRecord(raw) ? { ...raw } : {};
    delete all[pid];
    all[pid] = visitedHere;
    const keys = Object.keys(all);
    for (const k of keys.slice(0, Math.max(0, keys.length - 200))) delete all[k];
    writeJson(store, VISITED_KEY, all);
  }

  /** Characters the person drew themselves: not the ones the studio made for them. */
  function ownDrawn(): number {
    const c = K.counts();
    const made = Object.values(S().glyphs ?? {}).filter((g) => g && g.gen === true && Array.isArray(g.hand) && g.hand.length).length;
    return Math.max(0, c.drawn - made);
  }

  /** A button that acts only on a second tap within a few seconds. */
  const twoTap = (b: HTMLButtonElement, armed: string, run: () => void): void => twoTapWithin(b, armed, ARM_MS, run);

  /** No account here (the desktop application): nothing is published. */
  const noAccount = (): boolean => doc.documentElement.getAttribute('data-shell') === 'desktop';

  // ---- modes ----

  function takeMode(m: Mode | null): void {
    mode = m;
    win.KERNWELL_STEPS = m ? m.steps.slice() : undefined;
    if (m) pace = m.pace;
    doc.documentElement.dataset.mode = m ? m.key : '';
  }

  function chooseMode(key: ModeKey): void {
    const m = modeOf(key);
    if (!m) return;
    const before = S().mode;
    const left = K.step();
    takeMode(m);
    writeText(store, LAST_MODE_KEY, key);
    K.apply(modePatch(key, S()));
    if (key === 'sketch') K.generate(sketchPunctuation(S()));
    if (key === 'foundry' && !S().pid) S().pid = 'p' + now().toString(36);
    closePicker();
    K.go(landingStep(m.steps, left, visitedOf()));
    if (before && before !== key) K.toast(m.name + ' mode. Your drawings stay.');
    render();
  }

  function renderPicker(): void {
    const list = $('modeList');
    if (!list) return;
    const rows: HTMLElement[] = [];
    const row = (key: string, name: string, time: string, scope: string, desc: string, action: string, run: () => void, current: boolean): HTMLElement => {
      const r = el('li', 'mode-row' + (current ? ' current' : ''));
      r.dataset.mode = key;
      const text = el('div', 'mode-t');
      const h = el('h3', 'mode-name', name);
      const meta = el('p', 'mode-meta');
      meta.append(el('span', 'chip', time), el('span', 'mode-scope', scope));
      text.append(h, meta, el('p', 'mode-desc', desc));
      const b = button(current ? 'btn' : 'btn ink', action, run);
      b.dataset.mode = key;
      r.append(text, b);
      return r;
    };
    // the way the person chose last comes first, ready for the next font
    const last = readText(store, LAST_MODE_KEY);
    for (const m of modesInOrder(last)) {
      const r = row(m.key, m.name, m.time, m.scope, m.desc, mode?.key === m.key ? 'Current' : 'Start', () => chooseMode(m.key), mode?.key === m.key);
      if (m.key === last) r.classList.add('last');
      rows.push(r);
    }
    rows.push(row('zen', 'Zen', '5 minutes', 'Practice, no font',
      'Letters and words, one after another, with no pausing. Leaving the studio ends it. Five unbroken minutes count as a day of practice.',
      'Begin', () => startZen(), false));
    list.replaceChildren(...rows);
    const back = $('modeBack');
    if (back) back.hidden = !mode;
  }
  function openPicker(): void {
    renderPicker();
    const d = $<HTMLDialogElement>('modePicker');
    if (!d) return;
    if (!d.open) {
      try {
        d.showModal();
      } catch {
        d.setAttribute('open', '');
      }
    }
    // the focus on the first way offered: the last one chosen
    d.querySelector<HTMLButtonElement>('.mode-row button')?.focus();
  }
  function closePicker(): void {
    const d = $<HTMLDialogElement>('modePicker');
    if (d?.open) d.close();
  }
  function startZen(): void {
    const z = win.PimZen;
    if (z && typeof z.start === 'function') z.start();
    else if (z && typeof z.open === 'function') z.open();
    else K.toast('Zen practice is not on this page yet.');
  }
  $('modeBack')?.addEventListener('click', closePicker);
  $('modeOpen')?.addEventListener('click', () => $<HTMLInputElement>('projIn')?.click());
  $('changeMode')?.addEventListener('click', openPicker);
  $<HTMLDialogElement>('modePicker')?.addEventListener('cancel', (e) => {
    if (!mode) e.preventDefault();
  });

  // ---- the rail and the top bar ----

  let fwdWasReady = false;

  function render(): void {
    const c = K.counts();
    const cur = K.step();
    const steps = mode ? mode.steps : Array.from({ length: 14 }, (_, i) => i);
    const pos = Math.max(0, steps.indexOf(cur)) + 1;
    markVisited(cur);
    const visited = visitedOf();
    const secs = mode ? estimateSecs(mode, cur, c.todo, pace) : null;
    shownEst = secs === null ? null : steadyEstimate(shownEst, secs, c.todo, cur);
    const est = mode ? estimate(mode, cur, c.todo, pace, shownEst?.sec) : '';
    const last = steps[steps.length - 1];

    const list = $('railList');
    if (list) {
      const parts: HTMLElement[] = [];
      for (const ph of PHASES) {
        const inPhase = steps.filter((s) => s >= ph.from && s <= ph.to);
        if (!inPhase.length) continue;
        const g = el('li', 'rail-phase');
        g.append(el('h3', 'rail-h', ph.name));
        const ol = el('ol', 'rail-steps');
        for (const s of inPhase) {
          const n = String(steps.indexOf(s) + 1).padStart(2, '0');
          const li = el('li');
          const been = s !== cur && visited.includes(s);
          const b = el('button', 'rail-step ' + (s === cur ? 'here' : been ? 'done' : 'next'));
          b.type = 'button';
          b.dataset.step = String(s);
          if (s === cur) b.setAttribute('aria-current', 'step');
          b.append(el('span', 'rail-n', been ? '✓' : n), el('span', 'rail-name', STEP_NAMES[s]));
          b.addEventListener('click', () => {
            K.go(s);
            closeRail();
          });
          li.append(b);
          ol.append(li);
        }
        g.append(ol);
        parts.push(g);
      }
      list.replaceChildren(...parts);
      $('rail')?.classList.toggle('finished', cur === last);
    }
    const set = (id: string, text: string): void => {
      const e = $(id);
      if (e && e.textContent !== text) e.textContent = text;
    };
    set('topStep', STEP_NAMES[cur]);
    set('topPos', `${pos} / ${steps.length}`);
    set('topMode', mode ? `${mode.name} · ${est}` : '');
    set('railMode', mode ? mode.kicker : 'Choose how you want to work');
    set('railEst', est);
    set('stepLine', `${pos} of ${steps.length}` + (est ? ' · ' + est.replace(' to download', ' to go') : ''));
    set('stepTitle', STEP_NAMES[cur]);
    const title = STEP_NAMES[cur] + ' · kernwell Studio';
    if (doc.title !== title) doc.title = title;

    const fwd = $<HTMLButtonElement>('fwd');
    if (fwd) {
      const i = steps.indexOf(cur);
      const nextStep = i >= 0 ? steps[i + 1] : steps.find((s) => s > cur);
      fwd.hidden = nextStep === undefined || cur === last;
      if (nextStep !== undefined) {
        set('fwdName', SHORT_NAMES[nextStep] ?? STEP_NAMES[nextStep]);
        fwd.dataset.step = String(nextStep);
      }
      const ready = !(cur === 4 && (c.todo > 0 || c.total === 0));
      fwd.classList.toggle('ready', ready);
      if (cur === 4 && ready && !fwdWasReady) {
        fwd.classList.remove('pop');
        void fwd.offsetWidth;
        fwd.classList.add('pop');
      }
      fwdWasReady = cur === 4 ? ready : true;
    }
    // the person's own progress: what they drew, of what is theirs to draw
    const own = ownDrawn();
    const share = own + c.todo > 0 ? own / (own + c.todo) : 0;
    const ring = $('ringArc');
    if (ring) ring.setAttribute('stroke-dasharray', `${(share * 100).toFixed(1)} 100`);
    set('ringText', Math.round(share * 100) + '%');
    // the mark stands whole: a part of its letter alone read as a stray stroke; the ring shows the progress
    doc.querySelectorAll<SVGPathElement>('#studioMark .mk').forEach((p) => {
      if (p.style.strokeDashoffset !== '0') p.style.strokeDashoffset = '0';
    });
    const topName = $<HTMLInputElement>('topName');
    if (topName && doc.activeElement !== topName) topName.value = S().name ?? '';
    renderStates();
  }

  let renderQueued = false;
  function queueRender(): void {
    if (renderQueued) return;
    renderQueued = true;
    requestAnimationFrame(() => {
      renderQueued = false;
      render();
    });
  }
  const watched = ['prog', 'sofar'].map((id) => $(id)).filter((e): e is HTMLElement => !!e);
  if (typeof MutationObserver === 'function') {
    const mo = new MutationObserver(queueRender);
    for (const e of watched) mo.observe(e, { childList: true, subtree: true, characterData: true, attributes: true });
  }

  $('fwd')?.addEventListener('click', () => {
    const s = Number($('fwd')?.dataset.step);
    if (Number.isInteger(s)) K.go(s);
  });

  // The name field in the top bar mirrors the engine's own both ways.
  const topName = $<HTMLInputElement>('topName');
  topName?.addEventListener('input', () => {
    const f = $<HTMLInputElement>('fName');
    if (!f) return;
    f.value = topName.value;
    f.dispatchEvent(new Event('input', { bubbles: true }));
  });
  topName?.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape') topName.blur();
  });

  const wide = (): boolean => window.innerWidth >= 1081;
  function applyRailPref(): void {
    doc.body.classList.toggle('rail-hidden', readText(store, 'kernwell:rail') === 'hidden');
  }
  applyRailPref();
  function closeRail(): void {
    doc.body.classList.remove('rail-open');
  }
  $('railBtn')?.addEventListener('click', () => {
    if (wide()) {
      const hidden = !doc.body.classList.contains('rail-hidden');
      doc.body.classList.toggle('rail-hidden', hidden);
      writeText(store, 'kernwell:rail', hidden ? 'hidden' : 'shown');
    } else doc.body.classList.toggle('rail-open');
  });
  $('railScrim')?.addEventListener('click', closeRail);
  doc.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    if (doc.body.classList.contains('rail-open')) closeRail();
    else if (mode && $<HTMLDialogElement>('modePicker')?.open) closePicker();
  });

  // ---- the next letter after a pause ----

  let nextTimer: ReturnType<typeof setTimeout> | null = null;
  const bar = $('nextBar');
  function cancelNext(): void {
    if (nextTimer) clearTimeout(nextTimer);
    nextTimer = null;
    bar?.classList.remove('run');
  }
  function startNext(): void {
    cancelNext();
    if (!mode || (mode.key !== 'sketch' && mode.key !== 'draft') || S().autoNext !== true || K.step() !== 4) return;
    if (bar) {
      void bar.offsetWidth;
      bar.classList.add('run');
    }
    nextTimer = setTimeout(() => {
      nextTimer = null;
      bar?.classList.remove('run');
      if (K.step() !== 4 || !K.hasInk(K.drawingCp())) return;
      if (!K.drawNext()) {
        K.toast('Every letter is drawn. Try your font.');
        const fwd = $<HTMLButtonElement>('fwd');
        fwd?.focus();
        win.PimTip?.show({ anchor: fwd, title: 'Every letter is drawn', body: 'This turned solid because the step is done. Try your font next.' });
      }
    }, NEXT_MS);
  }
  const box = $('canvasBox');
  box?.addEventListener('pointerdown', cancelNext);
  box?.addEventListener('pointerup', () => {
    startNext();
    checkSoon();
  });
  const autoSw = $<HTMLInputElement>('autoNextSw');
  autoSw?.addEventListener('change', () => {
    S().autoNext = autoSw.checked;
    K.apply({ autoNext: autoSw.checked });
    if (!autoSw.checked) cancelNext();
  });

  // ---- mirroring into the library ----

  let mirrorTimer: ReturnType<typeof setTimeout> | null = null;
  function mirrorNow(): void {
    if (mirrorTimer) clearTimeout(mirrorTimer);
    mirrorTimer = null;
    const lib = win.PimLibrary;
    // a lesson's practice copy never reaches the person's library
    if (!lib || practiceRunning(win)) return;
    try {
      lib.put(S()).catch(() => undefined);
    } catch {
      /* the working key still holds it */
    }
  }
  doc.addEventListener('kernwell:saved', () => {
    if (!S().pid) S().pid = makeId('p', 4, now());
    if (mirrorTimer) clearTimeout(mirrorTimer);
    mirrorTimer = setTimeout(mirrorNow, MIRROR_MS);
  });
  const hide = (): void => {
    K.flush();
    if (mirrorTimer) mirrorNow();
  };
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') hide();
  });
  window.addEventListener('pagehide', hide);

  // ---- versions ----

  const verList = $('verList');
  const when = (t: number): string => {
    try {
      return new Date(t).toLocaleString('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
    } catch {
      return '';
    }
  };
  async function renderVersions(): Promise<void> {
    if (!verList) return;
    const lib = win.PimLibrary;
    const pid = S().pid;
    let list: VersionRecord[] = [];
    try {
      if (!lib) throw new Error('no library');
      list = pid ? await lib.versions(pid) : [];
    } catch {
      verList.replaceChildren(el('li', 'muted', 'Versions can’t be kept in this browser. Save the project file instead.'));
      return;
    }
    if (!list.length) {
      verList.replaceChildren(el('li', 'muted', 'No versions yet. Save one before a big change.'));
      return;
    }
    verList.replaceChildren(...list.slice(0, 12).map((v) => {
      const li = el('li', 'ver');
      const name = v.name.replace(/[<&]/g, '');
      li.append(el('b', 'ver-name', name), el('span', 'ver-when muted', `${when(v.at)} · ${v.drawn} drawn`));
      const acts = el('div', 'ver-acts');
      const restore = el('button', 'btn sm', 'Restore');
      restore.type = 'button';
      twoTap(restore, 'Tap to confirm', () => void restoreVersion(v, name));
      const dl = button('btn sm ghost', 'Download', () => void downloadVersion(v, name));
      const del = el('button', 'btn sm danger', 'Delete');
      del.type = 'button';
      twoTap(del, 'Tap to delete', () => {
        lib?.removeVersion(v.id).catch(() => undefined).finally(() => void renderVersions());
      });
      acts.append(restore, dl, del);
      li.append(acts);
      return li;
    }));
  }
  async function saveVersion(): Promise<void> {
    const lib = win.PimLibrary;
    if (practiceRunning(win)) {
      K.toast('This is a practice copy. Versions wait until the lesson is over.');
      return;
    }
    const input = $<HTMLInputElement>('verName');
    const t = now();
    const name = (input?.value ?? '').trim() || 'Version ' + when(t);
    if (!S().pid) S().pid = makeId('p', 4, t);
    const rec: VersionRecord = { id: 'v' + t.toString(36), pid: S().pid!, name, at: t, drawn: K.counts().drawn, data: K.snapshot() };
    try {
      if (!lib) throw new Error('no library');
      const db = await lib.db();
      await new Promise<void>((res, rej) => {
        const tx = db.transaction('versions', 'readwrite');
        tx.objectStore('versions').put(rec);
        tx.oncomplete = () => res();
        tx.onerror = () => rej(tx.error);
        tx.onabort = () => rej(tx.error);
      });
      if (input) input.value = '';
      K.toast('Saved ' + name + '.');
    } catch {
      K.toast('Couldn’t keep the version. Save the project file instead.');
    }
    void renderVersions();
  }
  async function restoreVersion(v: VersionRecord, name: string): Promise<void> {
    const lib = win.PimLibrary;
    if (!lib) return;
    const keepMode = S().mode;
    try {
      K.flush();
      const rec = await lib.restore(v.id);
      const data = { ...rec.data, mode: keepMode ?? rec.data.mode, pid: rec.id };
      K.load(JSON.stringify(data));
      K.toast('Restored ' + name + '.');
    } catch (e) {
      K.toast(e instanceof Error && e.message ? e.message : 'That version is gone.');
    }
    void renderVersions();
  }
  async function downloadVersion(v: VersionRecord, name: string): Promise<void> {
    let project: unknown;
    try {
      project = JSON.parse(v.data);
    } catch {
      K.toast('That version is gone.');
      return;
    }
    await K.save(`${K.fileSafe(K.familyName())}-${K.fileSafe(name)}-project.json`, JSON.stringify({ kernwell: 1, fontBuilder: 3, project }));
  }
  $('verSave')?.addEventListener('click', () => void saveVersion());

  // ---- sheets: proof and motion ----

  const SIZES = [12, 16, 24, 36, 48, 72, 96];
  function openProof(): void {
    const d = $<HTMLDialogElement>('proofSheet');
    if (!d) return;
    const text = $<HTMLInputElement>('proofText');
    const sizes = $('proofSizes');
    const fill = (): void => {
      const t = text?.value || 'Handgloves Hamburgefonstiv';
      sizes?.replaceChildren(...SIZES.map((px) => {
        const r = el('div', 'proof-row');
        const s = el('p', 'inFont proof-s', t);
        s.style.fontSize = px + 'px';
        r.append(el('span', 'proof-px muted', px + ' px'), s);
        return r;
      }));
    };
    fill();
    if (text && !text.dataset.bound) {
      text.dataset.bound = '1';
      text.addEventListener('input', fill);
    }
    const keys = Object.keys(S().glyphs ?? {}).filter((k) => S().glyphs?.[k]).map(Number).filter(Number.isInteger).sort((a, b) => a - b);
    const chars = $('proofChars');
    if (chars) chars.textContent = keys.length ? keys.map(charOf).join(' ') : 'Draw some characters to see them here.';
    try {
      d.showModal();
    } catch {
      d.setAttribute('open', '');
    }
    K.refresh();
  }
  $('proofBtn')?.addEventListener('click', openProof);
  $<HTMLDialogElement>('proofSheet')?.addEventListener('close', () => K.refresh());

  let motionOpened = false;
  function openMotion(): void {
    const d = $<HTMLDialogElement>('motionSheet');
    if (!d) return;
    const fam = K.familyName();
    const title = $('motionTitle');
    if (title) title.textContent = fam + ', moving';
    if (!motionOpened) {
      motionOpened = true;
      const t = $<HTMLInputElement>('motionText');
      if (t) t.value = fam.slice(0, 28);
    }
    $<HTMLElement & { _render?: (play?: boolean, force?: boolean) => void }>('motionPlayer')?._render?.(true);
    try {
      d.showModal();
    } catch {
      d.setAttribute('open', '');
    }
  }
  win.KERNWELL_MOTION = openMotion;
  $('motionBtn')?.addEventListener('click', openMotion);
  doc.querySelectorAll<HTMLButtonElement>('[data-close]').forEach((b) => b.addEventListener('click', () => b.closest('dialog')?.close()));

  // ---- a new font ----

  const newBtn = $<HTMLButtonElement>('newFont');
  if (newBtn) twoTap(newBtn, 'Tap again for a new font', () => void newFont());
  async function newFont(): Promise<void> {
    if (practiceRunning(win)) {
      K.toast('Leave the lesson first. Your own fonts wait untouched.');
      return;
    }
    await startNewFont(K, win.PimLibrary, () => api.reload());
  }

  // ---- the states ----

  // Launch: once per visit.
  const launch = $('launch');
  if (launch) {
    let seen = false;
    try {
      seen = session?.getItem('kernwell:launched') === '1';
    } catch {
      seen = false;
    }
    if (seen) launch.remove();
    else {
      try {
        session?.setItem('kernwell:launched', '1');
      } catch {
        /* shown again next time */
      }
      const gone = (): void => {
        launch.classList.add('out');
        setTimeout(() => launch.remove(), reduced() ? 0 : 420);
        doc.removeEventListener('pointerdown', gone, true);
        doc.removeEventListener('keydown', gone, true);
      };
      setTimeout(gone, reduced() ? 500 : 1300);
      doc.addEventListener('pointerdown', gone, true);
      doc.addEventListener('keydown', gone, true);
    }
  }

  // The save pill.
  let saveState: 'saving' | 'saved' | 'fail' = 'saved';
  let savedAt = typeof S().savedAt === 'number' ? (S().savedAt as number) : 0;
  function renderPill(): void {
    const pill = $('savePill');
    if (!pill) return;
    pill.dataset.state = saveState;
    const label = saveState === 'saving' ? 'Saving' : saveState === 'fail' ? 'Not saved' : 'Saved';
    const t = $('saveLabel');
    if (t) t.textContent = label;
    const w = $('saveWhen');
    if (w) w.textContent = savedAt ? agoWords(now() - savedAt) : '';
    const pw = $('whereWhen');
    if (pw) pw.textContent = savedAt ? 'Last kept ' + agoWords(now() - savedAt) + '.' : 'Nothing kept yet.';
    const warn = $('whereFail');
    if (warn) warn.hidden = saveState !== 'fail';
  }
  doc.addEventListener('kernwell:saving', () => {
    if (saveState !== 'fail') saveState = 'saving';
    renderPill();
  });
  doc.addEventListener('kernwell:saved', () => {
    saveState = 'saved';
    savedAt = typeof S().savedAt === 'number' ? (S().savedAt as number) : now();
    renderPill();
    notePractice();
    checkSoon();
    queueRender();
  });
  doc.addEventListener('kernwell:savefail', () => {
    saveState = 'fail';
    renderPill();
  });
  setInterval(renderPill, 30000);
  renderPill();

  const pop = $('wherePop');
  function placePop(): void {
    const pill = $('savePill');
    if (!pop || !pill) return;
    const r = pill.getBoundingClientRect();
    const w = Math.min(340, window.innerWidth - 24);
    pop.style.width = w + 'px';
    const left = Math.max(12, Math.min(window.innerWidth - w - 12, r.left + r.width / 2 - w / 2));
    pop.style.left = left + 'px';
    pop.style.top = r.bottom + 8 + 'px';
  }
  $('savePill')?.addEventListener('click', () => {
    if (!pop) return;
    pop.hidden = !pop.hidden;
    $('savePill')?.setAttribute('aria-expanded', String(!pop.hidden));
    if (!pop.hidden) {
      renderPill();
      placePop();
    }
  });
  doc.addEventListener('pointerdown', (e) => {
    if (pop && !pop.hidden && !pop.contains(e.target as Node) && !$('savePill')?.contains(e.target as Node)) pop.hidden = true;
  });
  $('whereVersion')?.addEventListener('click', () => {
    if (pop) pop.hidden = true;
    if (!wide()) doc.body.classList.add('rail-open');
    else doc.body.classList.remove('rail-hidden');
    $('verName')?.focus();
  });
  $('whereFile')?.addEventListener('click', () => {
    if (pop) pop.hidden = true;
    void K.saveProjectFile();
  });

  // Practice days.
  function notePractice(): void {
    const t = now();
    const day = dayOf(t);
    const raw = readJson(store, 'kernwell:days');
    const days = Array.isArray(raw) ? raw.filter((d): d is string => typeof d === 'string') : [];
    if (days[days.length - 1] !== day) {
      days.push(day);
      writeJson(store, 'kernwell:days', days.slice(-400));
    }
    const pr = readJson(store, 'kernwell:practice');
    const map: Record<string, { m: number; last: number }> = isRecord(pr) ? (pr as Record<string, { m: number; last: number }>) : {};
    const minute = Math.floor(t / 60000);
    const e = isRecord(map[day]) ? map[day] : { m: 0, last: -1 };
    if (e.last !== minute) {
      map[day] = { m: (Number(e.m) || 0) + 1, last: minute };
      const keys = Object.keys(map).sort();
      while (keys.length > 400) delete map[keys.shift() as string];
      writeJson(store, 'kernwell:practice', map);
    }
  }

  // Publishing.
  const pubSw = $<HTMLInputElement>('publishSw');
  pubSw?.addEventListener('change', () => {
    const p = S();
    if (noAccount()) return;
    if (p.lic !== 'ofl') K.apply({ lic: 'ofl', publish: true });
    else K.apply({ publish: p.publish === false });
    renderStates();
  });
  function publishNote(): string {
    const p = S();
    if (noAccount()) return 'Off. Publishing needs an account on the web site; here the font stays with you.';
    if (p.lic !== 'ofl') return 'The licence you chose keeps the font private. Switch this on to share it free under the Open Font License instead.';
    if (p.publish === false) return 'Off. The font stays with you. Switch it on to share it free under the Open Font License.';
    return 'Free, under the Open Font License, credited to ' + ((p.designer ?? '').trim() || 'you') + '. Switch it off to keep the font to yourself.';
  }

  // The first-letter card, the pace and the rewards, checked after changes.
  function renderStates(): void {
    const c = K.counts();
    const at = now();
    if (!paceNote || c.drawn !== paceNote.drawn) {
      pace = learnPace(pace, paceNote, c.drawn, at);
      paceNote = { drawn: c.drawn, at };
    }
    const card = $('firstCard');
    if (card) {
      const none = !Object.values(S().glyphs ?? {}).some((g) => g && g.gen !== true && ((Array.isArray(g.hand) && g.hand.length) || typeof g.svg === 'string'));
      card.hidden = !(K.step() === 4 && none);
      const ch = $('firstChar');
      if (ch) ch.textContent = charOf(K.drawingCp());
    }
    if (pubSw) {
      pubSw.disabled = noAccount();
      pubSw.checked = !noAccount() && S().lic === 'ofl' && S().publish !== false;
      const n = $('publishNote');
      if (n) n.textContent = publishNote();
    }
    if (autoSw) autoSw.checked = S().autoNext === true;
    const autoRow = $('autoNextRow');
    if (autoRow) autoRow.hidden = !(mode && (mode.key === 'sketch' || mode.key === 'draft'));
    const vers = $('versions');
    if (vers) {
      const show = mode?.key === 'foundry';
      if (show && vers.hidden) void renderVersions();
      vers.hidden = !show;
    }
    const rank = readJson(store, 'kernwell:rank');
    const rec = isRecord(rank) ? rank : {};
    if (!rec.alphabet && hasAlphabet(S())) {
      writeJson(store, 'kernwell:rank', { ...rec, alphabet: at });
      openSheet('alphaSheet');
    }
  }
  let checkTimer: ReturnType<typeof setTimeout> | null = null;
  function checkSoon(): void {
    if (checkTimer) return;
    checkTimer = setTimeout(() => {
      checkTimer = null;
      renderStates();
    }, 80);
  }
  doc.addEventListener('click', checkSoon);
  doc.addEventListener('kernwell:step', () => {
    cancelNext();
    queueRender();
  });
  doc.addEventListener('kernwell:change', queueRender);

  function openSheet(id: string): void {
    const d = $<HTMLDialogElement>(id);
    if (!d || d.open) return;
    try {
      d.showModal();
    } catch {
      d.setAttribute('open', '');
    }
  }

  // The building wait.
  doc.addEventListener('kernwell:building', (e) => {
    const n = Number((e as CustomEvent).detail?.styles ?? 0);
    const o = $('building');
    if (!o) return;
    const t = $('buildingText');
    if (t) t.textContent = buildingWords(Number.isFinite(n) ? n : 0);
    o.hidden = false;
  });
  doc.addEventListener('kernwell:built', () => {
    const o = $('building');
    if (o) o.hidden = true;
  });

  // After a download: the sheet says where the file went.
  let savedIn: string | null = null;
  doc.addEventListener('kernwell:filesaved', (e) => {
    const folder = (e as CustomEvent<{ folder?: unknown }>).detail?.folder;
    savedIn = typeof folder === 'string' ? folder : '';
  });
  doc.addEventListener('kernwell:downloaded', (e) => {
    if (!(e as CustomEvent).detail?.ok) return;
    const place = $('donePlace');
    if (place) place.textContent = savedIn ? 'It is in ' + savedIn + '.' : 'Your browser keeps it with your other downloads.';
    savedIn = null;
    const line = $('doneLine');
    if (line) line.textContent = !noAccount() && S().lic === 'ofl' && S().publish !== false ? publishNote() : 'Publishing is off. This font is yours alone.';
    openSheet('doneSheet');
    const rank = readJson(store, 'kernwell:rank');
    const rec = isRecord(rank) ? rank : {};
    if (!rec.white) {
      const ranks = win.PimRanks;
      if (ranks && typeof ranks.mark === 'function') ranks.mark('white');
      else writeJson(store, 'kernwell:rank', { ...rec, white: now() });
      setTimeout(() => {
        $<HTMLDialogElement>('doneSheet')?.close();
        openSheet('beltSheet');
      }, 2600);
    }
  });

  // ---- taking up a project ----

  const api: PimShellApi = {
    reload() {
      const p = S();
      let m = modeOf(p.mode);
      if (!m && p.mode) m = modeOf('studio');
      if (!m && (K.counts().drawn > 0 || K.step() > 0)) {
        m = modeOf('studio');
        p.mode = 'studio';
      }
      takeMode(m);
      if (m) {
        closePicker();
        K.go(K.step());
      } else openPicker();
      render();
    },
    pickMode: openPicker,
    choose(key) {
      const m = modeOf(key);
      if (!m) return false;
      chooseMode(m.key);
      return true;
    },
  };

  doc.addEventListener('kernwell:opened', () => {
    if (!modeOf(S().mode)) S().mode = 'studio';
    const before = mode;
    takeMode(modeOf(S().mode));
    closePicker();
    // The engine has already shown the opened project's step; only another
    // mode, with other steps, needs it shown again (a large project's grid
    // is costly to build twice).
    if (mode !== before) K.go(K.step());
    render();
  });
  doc.addEventListener('kernwell:tab', () => api.reload());

  // The page's address: ?mode=, ?step=, ?zen.
  let q: URLSearchParams;
  try {
    q = new URLSearchParams(window.location.search);
  } catch {
    q = new URLSearchParams();
  }
  const askMode = modeOf(q.get('mode'));
  if (!S().mode && askMode) chooseMode(askMode.key);
  else api.reload();
  const askStep = q.get('step');
  if (askStep !== null && /^\d+$/.test(askStep)) {
    const k = Number(askStep);
    if (k >= 0 && k < 14) {
      const m = mode as Mode | null;
      if (!m || !m.steps.includes(k)) chooseMode('studio');
      K.go(k);
    }
  }
  if (q.has('zen')) setTimeout(startZen, 300);

  win.PimShell = api;
  return api;
}
