// The motion maker: one draft (a recipe, its answers, a word and a font)
// shaped moment by moment on a stage drawn by the public library, timed,
// shadowed, made to answer people, checked with the market's rules, tested,
// saved to Mine and taken to a page.
import type { PimMotionApi } from '../../shared/motion/types';
import type { KernwellLibraryApi } from '../library/types';
import type { Channel, CheckResult, PimRecipesApi, Recipe, RecipeKey, Rule, Shadow } from '../recipes/types';
import {
  DRAFT_KEY, History, MINE_KEY, RULES_MAX, STUDIO_KEY, alike, body, cleanId, cleanName, cleanWord, freshDraft, putInMine,
  readItem, readMine, readStored, shadowText, slug, storedShadow, useLines, writeStored,
} from './draft';
import { Stage, reducedMotion } from './stage';
import type { Draft, KeyStore, MakerFont, Mine } from './types';
import { h, seg, slider } from './ui';

export interface MakerDeps {
  K: KernwellLibraryApi;
  R: PimRecipesApi;
  M: PimMotionApi;
  store: KeyStore | null;
  site: string;
  root: HTMLElement;
}

const SAVE_MS = 300;
const CHECK_MS = 140;
const MESSAGE_MS = 4200;
const STEP_MS = 700;
const MAX_KEYS = 12;
const GAP = 0.02;

const TOOLS: ReadonlyArray<{ id: string; name: string; channels: ReadonlyArray<[Channel, string, number, string]> }> = [
  { id: 'move', name: 'Move', channels: [['x', 'Across', 0.01, 'em'], ['y', 'Down', 0.01, 'em']] },
  { id: 'turn', name: 'Turn', channels: [['r', 'Turn', 1, '°']] },
  { id: 'depth', name: 'Depth', channels: [['z', 'Toward you', 0.01, 'em']] },
  { id: 'tilt', name: 'Tilt', channels: [['rx', 'Back, like a page', 1, '°'], ['ry', 'Sideways, like a door', 1, '°']] },
  { id: 'size', name: 'Size', channels: [['s', 'Size', 0.01, '×']] },
  { id: 'fade', name: 'Fade', channels: [['o', 'Shown', 0.01, '%']] },
  { id: 'weight', name: 'Weight', channels: [['w', 'Stroke', 0.01, '×']] },
];
/** The height of one row of moment buttons on the track, in pixels. */
const KEY_ROW = 30;
const SAYS: Record<Channel, string> = { x: 'across', y: 'down', r: 'turned', z: 'toward you', rx: 'tilted back', ry: 'tilted sideways', s: 'at size', o: 'shown', w: 'stroke' };
const UNIT: Record<Channel, string> = { x: ' em', y: ' em', z: ' em', r: '°', rx: '°', ry: '°', s: '×', w: '×', o: '%' };

const STARTS: ReadonlyArray<[string, string, 'motion' | 'interaction', string]> = [
  ['view', 'In view', 'motion', 'view'], ['load', 'On load', 'motion', 'load'], ['loop', 'Repeats', 'motion', 'loop'],
  ['hover', 'Pointed at', 'interaction', 'hover'], ['press', 'Pressed', 'interaction', 'press'], ['click', 'Clicked', 'interaction', 'click'], ['focus', 'Tabbed to', 'interaction', 'focus'],
];
const EASES: ReadonlyArray<readonly [Recipe['ease'], string]> = [['smooth', 'Smooth'], ['snappy', 'Snappy'], ['springy', 'Springy'], ['linear', 'Even']];
const ORDERS: ReadonlyArray<readonly [Recipe['order'], string]> = [['forward', 'Left to right'], ['reverse', 'Right to left'], ['center', 'Middle out'], ['edges', 'Outside in']];
const SHADOW_FONTS: ReadonlyArray<[string, string]> = [
  ['nib', 'Pim Nib'], ['display', 'Pim Display'], ['textura', 'Pim Textura'],
  ['open:DM+Serif+Display', 'DM Serif Display'], ['open:Lora', 'Lora'], ['open:Playfair+Display', 'Playfair Display'],
];
const DIRECTIONS: ReadonlyArray<[number, number, string]> = [
  [-1, -1, 'Up and left'], [0, -1, 'Up'], [1, -1, 'Up and right'],
  [-1, 0, 'Left'], [0, 0, 'Straight behind'], [1, 0, 'Right'],
  [-1, 1, 'Down and left'], [0, 1, 'Down'], [1, 1, 'Down and right'],
];
const EVENTS: ReadonlyArray<[string, string]> = [
  ['hover', 'pointed at'], ['press', 'pressed'], ['click', 'clicked'], ['dbl', 'double clicked'], ['hold', 'held down'], ['drag', 'dragged'],
  ['focus', 'reached with Tab'], ['view', 'in view'], ['open', 'opened (the page)'], ['every-5s', 'shown every 5 seconds'], ['key-space', 'Space is typed'],
];
const PANES: ReadonlyArray<[string, string]> = [['shape', 'Shape'], ['timing', 'Timing'], ['shadow', 'Shadow'], ['answers', 'Answers'], ['check', 'Check']];
const PANE_OF: Record<string, string> = {
  keys: 'shape', channel: 'shape', t: 'shape', bound: 'shape', rest: 'shape', loop: 'shape', away: 'shape', fade: 'shape', flash: 'shape',
  kind: 'timing', on: 'timing', duration: 'timing', stagger: 'timing', total: 'timing', ease: 'timing', order: 'timing', body: 'timing', view: 'timing',
  shadow: 'shadow', rules: 'answers', similar: 'shape',
};
const VIA: Record<string, string> = { keyboard: 'With the keyboard', auto: 'On its own', touch: 'With a touch', pen: 'With a pen', mouse: 'With the mouse' };
const AUTO = (when: string) => when === 'view' || when === 'open' || when.startsWith('every-');

const copy = <T>(v: T): T => JSON.parse(JSON.stringify(v)) as T;
const round2 = (v: number) => Math.round(v * 100) / 100 || 0;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const typing = (t: EventTarget | null): boolean =>
  t instanceof HTMLElement && (t.isContentEditable || t instanceof HTMLTextAreaElement || t instanceof HTMLSelectElement || (t instanceof HTMLInputElement && !['range', 'checkbox', 'radio', 'button'].includes(t.type)));

export function startMaker(deps: MakerDeps): { draft: () => Draft; check: () => CheckResult | null } {
  const { K, R, M, store, root } = deps;
  const $ = <T extends HTMLElement>(id: string) => root.querySelector<T>(`#${id}`)!;

  // ---- the person's font ----
  // The studio's own project is only read here, never set aside: it belongs to the studio.
  const studio = ((): { glyphs?: Record<string, unknown> } | null => {
    try {
      const v: unknown = JSON.parse(store?.getItem(STUDIO_KEY) ?? 'null');
      return v && typeof v === 'object' ? (v as { glyphs?: Record<string, unknown> }) : null;
    } catch {
      return null;
    }
  })();
  const source = studio && studio.glyphs && typeof studio.glyphs === 'object' && Object.keys(studio.glyphs).length ? M.studioSource(studio as never) : null;
  if (source) (window as Window & { PIM_MINE?: unknown }).PIM_MINE = source;

  // ---- opening ----
  const asked = new URLSearchParams(location.search).get('font');
  let draft: Draft = readItem(readStored(store, DRAFT_KEY), !!source) ?? freshDraft();
  if (asked === 'mine') draft.font = source ? 'mine' : draft.font === 'mine' ? 'display' : draft.font;
  if (draft.font === 'mine' && !source) draft.font = 'display';
  let sel = draft.recipe.keys.length > 2 ? 1 : 0;
  let pane = 'shape';
  let tool = 'move';
  let mine: Mine = readMine(store, !!source);
  let lastCheck: CheckResult | null = null;
  let ruleProblems: string[] = [];
  const hist = new History<{ d: Draft; sel: number }>();
  const stage = new Stage(K, R, $('mkStage'));
  const bookIds = () => new Set(K.recipes().map((r) => r.id));
  const known = (extra?: string) => { const ids = bookIds(); ids.add(extra ?? draft.recipe.id); return (id: string) => ids.has(id); };
  const nameOf = (id: string) => (id === draft.recipe.id ? draft.recipe.name : K.recipe(id)?.name);

  // ---- messages and the state line ----
  let messageTimer = 0;
  const stateLine = $('mkState');
  function stateText(): string {
    const saved = mine.items.find((i) => i.key === draft.key);
    if (!saved) return 'Draft, kept on this device';
    return body(saved) === body(draft) ? 'Saved to Mine' : 'Changed since you saved';
  }
  function say(text: string): void {
    clearTimeout(messageTimer);
    stateLine.textContent = text;
    stateLine.classList.add('mk-said');
    messageTimer = window.setTimeout(() => {
      messageTimer = 0;
      stateLine.classList.remove('mk-said');
      stateLine.textContent = stateText();
    }, MESSAGE_MS);
  }
  const showState = () => { if (!messageTimer) stateLine.textContent = stateText(); };

  // ---- changes ----
  let saveTimer = 0;
  let checkTimer = 0;
  const saveDraft = () => { clearTimeout(saveTimer); saveTimer = 0; writeStored(store, DRAFT_KEY, draft); };
  function changed(full = true): void {
    clearTimeout(saveTimer);
    saveTimer = window.setTimeout(saveDraft, SAVE_MS);
    clearTimeout(checkTimer);
    checkTimer = window.setTimeout(runCheck, CHECK_MS);
    void stage.show(draft, sel);
    showState();
    if (full) render();
    else refresh();
  }
  /** Records the whole draft for undo, then changes it; a run token groups a gesture or a slider run into one step. */
  function change(fn: (d: Draft) => void, run: string | null = null, full = true): void {
    hist.record({ d: copy(draft), sel }, run);
    fn(draft);
    changed(full);
  }
  function restore(to: { d: Draft; sel: number } | null): void {
    if (!to) return;
    stage.stop();
    draft = to.d;
    sel = clamp(to.sel, 0, draft.recipe.keys.length - 1);
    changed();
  }
  const now = () => ({ d: copy(draft), sel });

  // ---- the check ----
  function runCheck(): void {
    clearTimeout(checkTimer);
    lastCheck = R.check(draft.recipe, K.recipes());
    ruleProblems = draft.rules ? R.rules.parse(draft.rules, known()).problems : [];
    const status = $('mkStatus');
    const first = lastCheck.problems[0]?.msg ?? ruleProblems[0];
    if (first) status.textContent = `Fix: ${first}`;
    else {
      const near = lastCheck.nearest[0];
      status.textContent = near ? `Passes every check · closest: ${near.name}, ${alike(near.distance)}% alike` : 'Passes every check';
    }
    status.classList.toggle('mk-bad', !!first);
    if (pane === 'check') renderPane();
    const send = root.querySelector<HTMLButtonElement>('#mkSendGo');
    if (send) send.disabled = !passes();
  }
  const passes = () => !!lastCheck && lastCheck.ok && ruleProblems.length === 0;

  // ---- moments ----
  const keys = () => draft.recipe.keys;
  const locked = (i: number) => i === keys().length - 1 || (i === 0 && draft.recipe.on === 'loop');
  const lockedSay = (i: number, byKeys: boolean) =>
    byKeys ? 'This moment stays at rest.' : i === keys().length - 1 ? 'The end stays at rest. Pick another moment to move the letters.' : 'A loop starts at rest. Pick another moment.';
  function where(i: number, short: boolean): string {
    if (i === 0) return short ? 'The start.' : 'The start';
    if (i === keys().length - 1) return short ? 'The end.' : 'The end, every letter at rest';
    const pct = Math.round(keys()[i].t * 100);
    return short ? `At ${pct}%.` : `At ${pct}% of the way`;
  }
  function select(i: number): void {
    sel = clamp(i, 0, keys().length - 1);
    stage.pose(draft, sel);
    render();
    root.querySelector<HTMLElement>(`#mkTrack [data-i="${sel}"]`)?.focus();
  }
  function setChannel(d: Draft, i: number, c: Channel, v: number): void {
    const key = d.recipe.keys[i] as RecipeKey & Record<string, number>;
    const [lo, hi] = R.BOUND[c];
    const value = round2(clamp(v, lo, hi));
    if (Math.abs(value - R.REST[c]) < 1e-9) delete key[c];
    else key[c] = value;
  }
  function addMoment(): void {
    const ks = keys();
    if (ks.length >= MAX_KEYS) return say(`A motion holds at most ${MAX_KEYS} moments.`);
    const a = sel < ks.length - 1 ? sel : sel - 1;
    const lo = ks[a].t;
    const hi = ks[a + 1].t;
    const mid = round2((lo + hi) / 2);
    if (mid - lo < GAP - 1e-9 || hi - mid < GAP - 1e-9) return say('These two moments are too close for one between them. Drag one apart first.');
    const key: RecipeKey = { t: mid };
    for (const c of R.CHANNELS) {
      const v = round2(R.value(draft.recipe, mid, c));
      if (Math.abs(v - R.REST[c]) > 1e-9) (key as unknown as Record<string, number>)[c] = v;
    }
    change((d) => d.recipe.keys.splice(a + 1, 0, key));
    select(a + 1);
  }
  function deleteMoment(): void {
    if (sel === 0 || sel === keys().length - 1) return say('The first and last moments stay.');
    change((d) => d.recipe.keys.splice(sel, 1));
    select(Math.min(sel, keys().length - 2));
  }
  function retime(i: number, t: number, run: string | null): void {
    const ks = keys();
    if (i <= 0 || i >= ks.length - 1) return;
    const v = round2(clamp(t, ks[i - 1].t + GAP, ks[i + 1].t - GAP));
    if (v === ks[i].t) return;
    change((d) => { d.recipe.keys[i].t = v; }, run, run === null);
    if (run !== null) refresh();
  }

  // ---- the stage: drag, keys, play ----
  const stageEl = $('mkStage');
  let drag: { x: number; y: number; kx: number; ky: number; em: number; run: string } | null = null;
  let runs = 0;
  stageEl.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    if (locked(sel)) return say(lockedSay(sel, false));
    const k = keys()[sel];
    const em = parseFloat(getComputedStyle(stage.el ?? stageEl).fontSize) || 16;
    drag = { x: e.clientX, y: e.clientY, kx: k.x ?? 0, ky: k.y ?? 0, em, run: `drag${++runs}` };
    stageEl.setPointerCapture?.(e.pointerId);
    e.preventDefault();
  });
  stageEl.addEventListener('pointermove', (e) => {
    if (!drag) return;
    const g = drag;
    const x = g.kx + (e.clientX - g.x) / g.em;
    const y = g.ky + (e.clientY - g.y) / g.em;
    change((d) => { setChannel(d, sel, 'x', x); setChannel(d, sel, 'y', y); }, g.run, false);
  });
  const endDrag = () => { if (drag) { drag = null; hist.end(); render(); } };
  stageEl.addEventListener('pointerup', endDrag);
  stageEl.addEventListener('pointercancel', endDrag);
  stageEl.addEventListener('keydown', (e) => {
    const dirs: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (e.key === ' ') {
      e.preventDefault();
      togglePlay();
      return;
    }
    const dir = dirs[e.key];
    if (!dir || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    if (locked(sel)) return say(lockedSay(sel, true));
    const step = e.shiftKey ? 0.1 : 0.02;
    const k = keys()[sel];
    change((d) => { setChannel(d, sel, 'x', (k.x ?? 0) + dir[0] * step); setChannel(d, sel, 'y', (k.y ?? 0) + dir[1] * step); });
  });

  let stepTimer = 0;
  const playBtn = $<HTMLButtonElement>('mkPlay');
  const head = $('mkHead');
  function stopPlay(): void {
    clearTimeout(stepTimer);
    stepTimer = 0;
    stage.stop();
    head.getAnimations().forEach((a) => a.cancel());
    head.hidden = true;
    playBtn.textContent = 'Play';
    playBtn.setAttribute('aria-pressed', 'false');
    root.querySelectorAll('#mkTrack .mk-now').forEach((b) => b.classList.remove('mk-now'));
    stage.pose(draft, sel);
  }
  function togglePlay(): void {
    if (stage.playing || stepTimer) return stopPlay();
    playBtn.textContent = 'Stop';
    playBtn.setAttribute('aria-pressed', 'true');
    const repeat = $<HTMLInputElement>('mkRepeat').checked;
    if (reducedMotion()) {
      let i = 0;
      const step = () => {
        if (i >= keys().length) {
          if (repeat) i = 0;
          else return stopPlay();
        }
        root.querySelectorAll('#mkTrack .mk-now').forEach((b) => b.classList.remove('mk-now'));
        root.querySelector(`#mkTrack [data-i="${i}"]`)?.classList.add('mk-now');
        $('mkWhere').textContent = where(i, false);
        stage.pose(draft, i);
        i += 1;
        stepTimer = window.setTimeout(step, STEP_MS);
      };
      step();
      return;
    }
    const r = draft.recipe;
    const n = Math.max(1, stage.letters.length);
    head.hidden = false;
    head.animate([{ left: '0%' }, { left: '100%' }], { duration: r.duration, delay: (r.stagger * (n - 1)) / 2, easing: 'linear', fill: 'both' });
    stage.play(draft, () => {
      head.getAnimations().forEach((a) => a.cancel());
      if ($<HTMLInputElement>('mkRepeat').checked) {
        stage.stop();
        playBtn.textContent = 'Play';
        togglePlay();
      } else stopPlay();
    });
  }
  playBtn.addEventListener('click', togglePlay);

  // ---- name, word, font ----
  const nameIn = $<HTMLInputElement>('mkName');
  const wordIn = $<HTMLInputElement>('mkWord');
  const fontIn = $<HTMLSelectElement>('mkFont');
  /** Renames a recipe id inside the answers too. */
  function renameId(d: Draft, from: string, to: string): void {
    d.recipe.id = to;
    if (!d.rules) return;
    const parsed = R.rules.parse(d.rules, (id: string) => bookIds().has(id) || id === from);
    if (parsed.problems.length) return;
    d.rules = R.rules.text(parsed.rules.map((r) => (r.play === from ? { ...r, play: to } : r)));
  }
  nameIn.addEventListener('input', () => {
    const v = cleanName(nameIn.value);
    if (v !== nameIn.value) nameIn.value = v;
    const name = v.trim();
    if (name.length < 2) return;
    change((d) => {
      const follows = d.recipe.id === slug(d.recipe.name);
      d.recipe.name = name;
      if (follows) renameId(d, d.recipe.id, slug(name));
    }, 'name', false);
    $('mkId').textContent = draft.recipe.id;
  });
  nameIn.addEventListener('blur', () => { hist.end(); render(); });
  wordIn.addEventListener('input', () => {
    const w = cleanWord(wordIn.value, '');
    if (!w || w === draft.word) return;
    change((d) => { d.word = w; }, 'word', false);
  });
  wordIn.addEventListener('blur', () => { hist.end(); render(); });
  fontIn.addEventListener('change', () => change((d) => { d.font = fontIn.value as MakerFont; }));

  // ---- rendering ----
  /** The moments as the track last showed them: a slider run changes none, so the track stays. */
  let trackShown = '';
  function refresh(): void {
    $('mkWhere').textContent = where(sel, false);
    const track = `${sel}:${keys().map((k) => k.t).join(',')}`;
    if (track !== trackShown) renderTrack();
    const sentence = root.querySelector('#mkSentence');
    if (sentence) sentence.textContent = sentenceOf(keys()[sel]);
    root.querySelectorAll<HTMLButtonElement>('.mk-tools button').forEach((b) => b.classList.toggle('mk-changed', toolChanged(b.dataset.value!)));
    const text = root.querySelector('#mkShadowText');
    const s = currentShadow();
    if (text && s) text.textContent = shadowText(s);
    $<HTMLButtonElement>('mkUndo').disabled = !hist.canUndo;
    $<HTMLButtonElement>('mkRedo').disabled = !hist.canRedo;
  }
  function render(): void {
    if (document.activeElement !== nameIn) nameIn.value = draft.recipe.name;
    if (document.activeElement !== wordIn) wordIn.value = draft.word;
    $('mkId').textContent = draft.recipe.id;
    fontIn.replaceChildren(...(
      [['display', 'Pim Display'], ['nib', 'Pim Nib'], ['textura', 'Pim Textura'], ...(source ? [['mine', 'My font']] : [])] as Array<[string, string]>
    ).map(([v, t]) => h('option', { value: v, text: t })));
    fontIn.value = draft.font;
    refresh();
    renderPane();
    showState();
  }

  function renderTrack(): void {
    const track = $('mkTrack');
    const ks = keys();
    trackShown = `${sel}:${ks.map((k) => k.t).join(',')}`;
    const buttons = ks.map((k, i) => {
      const label = i === 0 ? 'Start' : i === ks.length - 1 ? 'End' : `${Math.round(k.t * 100)}%`;
      const b = h('button', {
        type: 'button', role: 'option', class: 'mk-key', 'data-i': i, 'aria-selected': String(i === sel), tabindex: i === sel ? 0 : -1,
        style: `left:${k.t * 100}%`, text: label, onclick: () => select(i),
      });
      if (i > 0 && i < ks.length - 1) {
        b.addEventListener('pointerdown', (e) => {
          if (e.button !== 0) return;
          const box = track.getBoundingClientRect();
          const run = `retime${++runs}`;
          select(i);
          const move = (m: PointerEvent) => retime(i, (m.clientX - box.left) / box.width, run);
          const up = () => { window.removeEventListener('pointermove', move); window.removeEventListener('pointerup', up); hist.end(); render(); };
          window.addEventListener('pointermove', move);
          window.addEventListener('pointerup', up);
        });
      }
      return b;
    });
    track.replaceChildren(...buttons, head);
    spreadKeys(track, buttons);
    $('mkNote').textContent = `${ks.length} of ${MAX_KEYS}${ks.length > 2 ? ' · drag one to retime it' : ''}`;
    $<HTMLButtonElement>('mkAdd').disabled = ks.length >= MAX_KEYS;
    $<HTMLButtonElement>('mkDel').disabled = sel === 0 || sel === ks.length - 1;
  }
  /**
   * Moments close in time would hide one another: a button that would overlap
   * one already placed goes up a row, and the track grows to hold the rows.
   */
  function spreadKeys(track: HTMLElement, buttons: HTMLElement[]): void {
    const ends: number[] = [];
    for (const b of buttons) {
      b.style.bottom = '';
      const r = b.getBoundingClientRect();
      let row = ends.findIndex((end) => r.left >= end + 2);
      if (row < 0) row = ends.length;
      ends[row] = r.right;
      if (row) b.style.bottom = `${-14 + row * KEY_ROW}px`;
    }
    track.style.height = `${44 + Math.max(0, ends.length - 1) * KEY_ROW}px`;
  }
  new ResizeObserver(() => {
    const track = $('mkTrack');
    spreadKeys(track, Array.from(track.querySelectorAll<HTMLElement>('.mk-key')));
  }).observe($('mkTrack'));

  $('mkTrack').addEventListener('keydown', (e) => {
    const ks = keys();
    if (e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
      e.preventDefault();
      retime(sel, ks[sel].t + (e.key === 'ArrowLeft' ? -GAP : GAP), null);
      root.querySelector<HTMLElement>(`#mkTrack [data-i="${sel}"]`)?.focus();
      return;
    }
    const to = e.key === 'ArrowLeft' ? sel - 1 : e.key === 'ArrowRight' ? sel + 1 : e.key === 'Home' ? 0 : e.key === 'End' ? ks.length - 1 : null;
    if (to === null) return;
    e.preventDefault();
    select(to);
  });
  $('mkAdd').addEventListener('click', addMoment);
  $('mkDel').addEventListener('click', deleteMoment);

  const toolChanged = (id: string) => !!TOOLS.find((t) => t.id === id)?.channels.some(([c]) => typeof keys()[sel]?.[c] === 'number' && keys()[sel][c] !== R.REST[c]);
  function sentenceOf(key: RecipeKey): string {
    const parts: string[] = [];
    for (const c of R.CHANNELS) {
      const v = key[c];
      if (typeof v !== 'number' || v === R.REST[c]) continue;
      // An upward move reads "up", not "down" by a negative number.
      if (c === 'y' && v < 0) parts.push(`up ${-v}${UNIT[c]}`);
      else parts.push(`${SAYS[c]} ${c === 'o' ? Math.round(v * 100) : v}${UNIT[c]}`);
    }
    return parts.length ? `Here the letters are ${parts.join(', ')}.` : 'Here every letter is at rest.';
  }

  // ---- panes ----
  const tabs = $('mkTabs');
  tabs.replaceChildren(...PANES.map(([id, name]) => h('button', { type: 'button', role: 'tab', id: `mkTab-${id}`, 'aria-controls': 'mkPane', 'data-pane': id, text: name, onclick: () => openPane(id) })));
  tabs.addEventListener('keydown', (e) => {
    const i = PANES.findIndex(([id]) => id === pane);
    const to = e.key === 'ArrowRight' ? i + 1 : e.key === 'ArrowLeft' ? i - 1 : e.key === 'Home' ? 0 : e.key === 'End' ? PANES.length - 1 : null;
    if (to === null) return;
    e.preventDefault();
    openPane(PANES[(to + PANES.length) % PANES.length][0]);
    root.querySelector<HTMLElement>(`#mkTab-${pane}`)?.focus();
  });
  function openPane(id: string): void {
    pane = id;
    renderPane();
  }
  $('mkStatus').addEventListener('click', () => { openPane('check'); root.querySelector<HTMLElement>('#mkTab-check')?.focus(); });

  function renderPane(): void {
    for (const b of Array.from(tabs.children) as HTMLElement[]) {
      const on = b.dataset.pane === pane;
      b.setAttribute('aria-selected', String(on));
      b.tabIndex = on ? 0 : -1;
    }
    const box = $('mkPane');
    box.setAttribute('aria-labelledby', `mkTab-${pane}`);
    const parts = pane === 'shape' ? shapePane() : pane === 'timing' ? timingPane() : pane === 'shadow' ? shadowPane() : pane === 'answers' ? answersPane() : checkPane();
    box.replaceChildren(...parts);
  }

  function shapePane(): Node[] {
    const key = keys()[sel];
    const lock = locked(sel);
    const hint = lock
      ? sel === keys().length - 1 ? 'Every letter ends at rest, flat and facing you, so the word ends readable.' : 'A loop starts at rest too, so it repeats without a jump.'
      : 'Pick a tool, then drag the letters or set the numbers.';
    const t = TOOLS.find((x) => x.id === tool) ?? TOOLS[0];
    const tools = h('div', { class: 'seg mk-tools', role: 'group', 'aria-label': 'Tools' }, ...TOOLS.map((x) =>
      h('button', { type: 'button', 'data-value': x.id, 'aria-pressed': String(x.id === tool), class: toolChanged(x.id) ? 'mk-changed' : null, text: x.name, onclick: () => { tool = x.id; renderPane(); } })));
    const sliders = t.channels.map(([c, label, step, unit]) => {
      const run = `shape-${c}-${++runs}`;
      return slider({
        id: `mkCh-${c}`, label, min: R.BOUND[c][0], max: R.BOUND[c][1], step, value: typeof key[c] === 'number' ? key[c]! : R.REST[c], disabled: lock,
        show: (v) => (c === 'o' ? `${Math.round(v * 100)}%` : unit === 'em' ? `${v} em` : `${v}${unit}`),
        input: (v) => change((d) => setChannel(d, sel, c, v), run, false),
        end: () => { hist.end(); refresh(); },
      });
    });
    return [
      h('p', { class: 'mk-where', text: where(sel, true) }),
      h('p', { class: 'muted', text: hint }),
      h('button', { type: 'button', class: 'btn', text: 'Start from…', onclick: openFrom }),
      tools,
      ...sliders,
      h('p', { id: 'mkSentence', class: 'mk-sentence', text: sentenceOf(key) }),
      h('button', { type: 'button', class: 'btn ghost', text: 'Reset this moment', disabled: lock, onclick: () => change((d) => { d.recipe.keys[sel] = { t: d.recipe.keys[sel].t }; }) }),
    ];
  }

  function timingPane(): Node[] {
    const r = draft.recipe;
    const start = r.on;
    const run = () => `timing-${++runs}`;
    const durRun = run();
    const stRun = run();
    const bodyRun = run();
    const viewRun = run();
    return [
      seg('When it plays', STARTS.map(([id, label]) => [id, label] as const), start, (id) => {
        const s = STARTS.find((x) => x[0] === id)!;
        change((d) => {
          d.recipe.kind = s[2];
          d.recipe.on = s[3];
          if (s[3] === 'loop') d.recipe.keys[0] = { t: 0 };
        });
      }),
      slider({ id: 'mkDur', label: 'One letter takes', min: 150, max: 6000, step: 50, value: r.duration, show: (v) => `${v} ms`, input: (v) => change((d) => { d.recipe.duration = v; }, durRun, false), end: () => { hist.end(); refresh(); } }),
      slider({ id: 'mkStagger', label: 'Between letters', min: 0, max: 400, step: 10, value: r.stagger, show: (v) => `${v} ms`, input: (v) => change((d) => { d.recipe.stagger = v; }, stRun, false), end: () => { hist.end(); refresh(); } }),
      seg('Ease', EASES, r.ease, (v) => change((d) => { d.recipe.ease = v; })),
      seg('Order', ORDERS, r.order, (v) => change((d) => { d.recipe.order = v; })),
      slider({
        id: 'mkBody', label: '3D thickness', min: 0, max: 0.3, step: 0.01, value: r.body ?? 0, show: (v) => (v ? `${v} em` : 'Flat'),
        input: (v) => change((d) => { if (v > 0) d.recipe.body = round2(v); else delete d.recipe.body; }, bodyRun, false), end: () => { hist.end(); refresh(); },
      }),
      slider({
        id: 'mkView', label: 'Camera distance', min: 3, max: 20, step: 0.5, value: r.view ?? 8, show: (v) => `${v} em`,
        input: (v) => change((d) => { if (v !== 8) d.recipe.view = v; else delete d.recipe.view; }, viewRun, false), end: () => { hist.end(); refresh(); },
      }),
    ];
  }

  function currentShadow(): Shadow | null {
    if (!draft.recipe.shadow) return null;
    const s = R.shadow(draft.recipe.shadow);
    return 'problems' in s ? { ...R.STYLE } : s;
  }
  function setShadow(fn: (s: Shadow) => void, run: string | null = null, full = true): void {
    change((d) => {
      const s = currentShadow() ?? { ...R.STYLE };
      fn(s);
      if (s.moves !== 'later') s.lag = 0;
      d.recipe.shadow = storedShadow(s, R.STYLE);
    }, run, full);
  }
  function shadowPane(): Node[] {
    const s = currentShadow();
    const sw = h('input', { type: 'checkbox', role: 'switch', id: 'mkShadowOn', checked: !!s });
    sw.addEventListener('change', () => change((d) => {
      if (sw.checked) d.recipe.shadow = { font: 'nib', x: 0.08, y: 0.06 };
      else delete d.recipe.shadow;
    }));
    const out: Node[] = [h('label', { class: 'check mk-switch' }, sw, ' A shadow')];
    if (!s) return out;
    const family = h('input', { class: 'input', id: 'mkFamily', type: 'text', maxlength: 40, autocomplete: 'off', spellcheck: 'false', placeholder: 'Any open family' });
    const takeFamily = () => {
      const name = family.value.replace(/\s+/g, ' ').trim();
      if (!/^[A-Za-z0-9 ]{2,40}$/.test(name)) return say('A family name is 2 to 40 letters, digits and spaces.');
      setShadow((x) => { x.font = `open:${name.replace(/ /g, '+')}`; });
    };
    family.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); takeFamily(); } });
    const dist = Math.max(Math.abs(s.x), Math.abs(s.y));
    const dx = Math.sign(round2(s.x));
    const dy = Math.sign(round2(s.y));
    const distRun = `sd-${++runs}`;
    const zRun = `sz-${++runs}`;
    const lagRun = `sl-${++runs}`;
    out.push(
      h('div', { class: 'mk-tiles', role: 'group', 'aria-label': 'Shadow font' }, ...SHADOW_FONTS.map(([f, name]) =>
        h('button', { type: 'button', class: 'mk-tile', 'aria-pressed': String(s.font === f), text: name, onclick: () => setShadow((x) => { x.font = f; }) }))),
      h('div', { class: 'mk-row' }, h('label', { for: 'mkFamily', class: 'label', text: 'Or any open family' }), family, h('button', { type: 'button', class: 'btn', text: 'Use', onclick: takeFamily })),
      h('div', { class: 'mk-dirs', role: 'group', 'aria-label': 'Where it falls' }, ...DIRECTIONS.map(([x, y, name]) =>
        h('button', { type: 'button', 'aria-label': name, title: name, 'aria-pressed': String(x === dx && y === dy), class: 'mk-dir', 'data-x': x, 'data-y': y,
          onclick: () => setShadow((v) => { const d = Math.max(0.01, dist || 0.08); v.x = round2(x * d); v.y = round2(y * d); }) }))),
      slider({ id: 'mkDist', label: 'Distance', min: 0, max: 0.25, step: 0.01, value: round2(dist), show: (v) => `${v} em`,
        input: (v) => setShadow((x) => { x.x = round2((dx || 0) * v); x.y = round2((dy || 0) * v); }, distRun, false), end: () => { hist.end(); refresh(); } }),
      slider({ id: 'mkDepth', label: 'Pushed back', min: -1, max: 0, step: 0.05, value: s.z, show: (v) => `${v} em`,
        input: (v) => setShadow((x) => { x.z = round2(v); }, zRun, false), end: () => { hist.end(); refresh(); } }),
      seg('Shade', [['light', 'Light'], ['mid', 'Mid'], ['dark', 'Dark']] as const, s.shade, (v) => setShadow((x) => { x.shade = v; })),
      seg('How it moves', [['with', 'With it'], ['later', 'A beat later'], ['still', 'Still']] as const, s.moves, (v) => setShadow((x) => { x.moves = v; if (v === 'later' && !x.lag) x.lag = 200; })),
    );
    if (s.moves === 'later') out.push(slider({ id: 'mkLag', label: 'Later by', min: 0, max: 600, step: 10, value: s.lag, show: (v) => `${v} ms`, input: (v) => setShadow((x) => { x.lag = v; }, lagRun, false), end: () => { hist.end(); refresh(); } }));
    out.push(h('p', { id: 'mkShadowText', class: 'muted mk-mono', text: shadowText(s) }));
    return out;
  }

  function rulesNow(): Rule[] {
    return draft.rules ? R.rules.parse(draft.rules, known()).rules : [];
  }
  function setRules(list: Rule[]): void {
    const text = R.rules.text(list);
    if (text.length > RULES_MAX) return say(`Answers fit in ${RULES_MAX} characters.`);
    change((d) => { if (list.length) d.rules = text; else delete d.rules; });
  }
  function answersPane(): Node[] {
    const list = rulesNow();
    const plays = [...(draft.recipe.kind === 'interaction' ? [[draft.recipe.id, draft.recipe.name]] : []), ...K.recipes().map((r) => [r.id, r.name])] as Array<[string, string]>;
    const rows = list.map((rule, i) => {
      const upd = (patch: Partial<Rule>) => setRules(list.map((r, j) => (j === i ? { ...r, ...patch } : r)));
      const events = EVENTS.some(([e]) => e === rule.when) ? EVENTS : [...EVENTS, [rule.when, R.rules.whenSay(rule.when)] as [string, string]];
      const when = h('select', { class: 'input', 'aria-label': `Answer ${i + 1}: when it's` }, ...events.map(([e, t]) => h('option', { value: e, text: t, disabled: e !== rule.when && list.some((r) => r.when === e) })));
      when.value = rule.when;
      when.addEventListener('change', () => upd({ when: when.value }));
      const play = h('select', { class: 'input', 'aria-label': `Answer ${i + 1}: play` }, ...plays.map(([id, name]) => h('option', { value: id, text: name })));
      play.value = rule.play;
      play.addEventListener('change', () => upd({ play: play.value }));
      const who = h('select', { class: 'input', 'aria-label': `Answer ${i + 1}: which letters` }, ...([['all', 'Every letter'], ['near', 'Near you'], ['one', 'One']] as const).map(([v, t]) => h('option', { value: v, text: t })));
      who.value = rule.who;
      who.addEventListener('change', () => upd({ who: who.value as Rule['who'] }));
      const often = h('select', { class: 'input', 'aria-label': `Answer ${i + 1}: how often` }, ...([['always', 'Every time'], ['once', 'Once']] as const).map(([v, t]) => h('option', { value: v, text: t })));
      often.value = rule.often;
      often.addEventListener('change', () => upd({ often: often.value as Rule['often'] }));
      const way = R.rules.KEYWAY[rule.when] ?? (rule.when.startsWith('key-') ? 'the key itself' : 'on its own');
      return h('li', { class: 'mk-rule' },
        h('div', { class: 'mk-rule-row' }, h('span', { text: "When it's" }), when, h('span', { text: ', play' }), play, who, often,
          h('button', { type: 'button', class: 'btn ghost', 'aria-label': `Remove answer ${i + 1}`, text: 'Remove', onclick: () => setRules(list.filter((_r, j) => j !== i)) })),
        h('p', { class: 'mk-say', text: `${capital(R.rules.say(rule, nameOf))}. Keyboard: ${way}.` }));
    });
    const add = h('button', {
      type: 'button', class: 'btn', text: 'Add an answer', disabled: list.length >= R.rules.MAX,
      onclick: () => {
        const free = EVENTS.find(([e]) => !list.some((r) => r.when === e));
        if (!free) return;
        setRules([...list, { when: free[0], play: draft.recipe.kind === 'interaction' ? draft.recipe.id : 'jump', who: 'all', often: 'always' }]);
      },
    });
    return [h('p', { class: 'mk-lead', text: 'When this happens, play that.' }), h('ol', { class: 'mk-rules' }, ...rows), add,
      ...(ruleProblems.length ? [h('p', { class: 'mk-bad', text: ruleProblems[0] })] : [])];
  }

  function checkPane(): Node[] {
    if (!lastCheck) runCheck();
    const c = lastCheck!;
    const problems = [...c.problems.map((p) => [p.msg, PANE_OF[p.code] ?? 'name'] as const), ...ruleProblems.map((p) => [p, 'answers'] as const)];
    const out: Node[] = [];
    if (problems.length) {
      out.push(h('ul', { class: 'mk-problems' }, ...problems.map(([msg, to]) => h('li', {},
        h('span', { text: msg }), ' ',
        h('button', { type: 'button', class: 'btn ghost', text: to === 'name' ? 'Fix the name' : `Open ${PANES.find(([id]) => id === to)![1]}`,
          onclick: () => { if (to === 'name') nameIn.focus(); else openPane(to); } })))));
    } else out.push(h('p', { class: 'mk-good', text: 'Follows every rule: ends flat and readable, never mostly hidden, never turned away for long, calm, within the limits.' }));
    if (rulesNow().length) out.push(h('p', { text: 'Every answer has a keyboard way in.' }));
    if (c.nearest.length) {
      out.push(h('h3', { text: 'Most alike' }), h('ul', { class: 'mk-near' }, ...c.nearest.slice(0, 3).map((n) => h('li', { text: `${n.name}: ${alike(n.distance)}% alike` }))));
    }
    return out;
  }

  // ---- undo keys ----
  $('mkUndo').addEventListener('click', () => restore(hist.undo(now())));
  $('mkRedo').addEventListener('click', () => restore(hist.redo(now())));
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.key.toLowerCase() !== 'z' || e.altKey) return;
    if (typing(e.target) || document.querySelector('dialog[open]')) return;
    e.preventDefault();
    restore(e.shiftKey ? hist.redo(now()) : hist.undo(now()));
  });

  // ---- dialogs ----
  const dialog = (id: string) => $<HTMLDialogElement>(id);
  for (const d of Array.from(root.querySelectorAll('dialog'))) {
    d.querySelector('[data-close]')?.addEventListener('click', () => d.close());
  }

  function openFrom(): void {
    const dlg = dialog('mkFrom');
    const grid = dlg.querySelector<HTMLElement>('.mk-gallery')!;
    const take = (r: Recipe | null) => {
      change((d) => {
        const src = r ?? freshDraft().recipe;
        const { id, name, shadow } = d.recipe;
        const next: Recipe = copy({ ...src, id, name });
        delete next.by;
        if (src.shadow) next.shadow = copy(src.shadow);
        else if (shadow) next.shadow = shadow;
        else delete next.shadow;
        d.recipe = next;
      });
      sel = keys().length > 2 ? 1 : 0;
      render();
      dlg.close();
    };
    const cards = [null, ...K.recipes()].map((r) => {
      const host = h('div', { class: 'mk-pim' });
      const card = h('button', { type: 'button', class: 'card lift mk-card', onclick: () => take(r) }, host, h('span', { text: r ? r.name : 'A blank start' }));
      return { card, host, r };
    });
    grid.replaceChildren(...cards.map((c) => c.card));
    dlg.showModal();
    for (const c of cards) {
      const recipe = c.r ?? freshDraft().recipe;
      const shown: Recipe = recipe.kind === 'interaction' ? { ...recipe, id: `${recipe.id}-demo`, kind: 'motion', on: 'loop' } : recipe;
      K.mount(c.host, { text: 'pim', recipe: shown, shadow: recipe.shadow ?? null });
    }
  }
  $('mkFromOpen').addEventListener('click', openFrom);
  // Closed, the gallery's words stop: each host gets a still word, then nothing.
  dialog('mkFrom').addEventListener('close', () => {
    for (const host of Array.from(root.querySelectorAll<HTMLElement>('#mkFrom .mk-pim'))) K.mount(host, { text: ' ', still: true });
    root.querySelector('#mkFrom .mk-gallery')!.replaceChildren();
  });

  function save(): boolean {
    const stamped = { ...copy(draft), saved: Date.now() };
    const next = putInMine(mine, stamped);
    if (next === 'full') {
      say('Mine holds 50 motions. Delete an old one first.');
      return false;
    }
    if (!writeStored(store, MINE_KEY, next)) {
      say('This device is out of room. Delete an old motion from Mine first.');
      return false;
    }
    mine = next;
    draft.saved = stamped.saved;
    saveDraft();
    say('Saved to Mine.');
    return true;
  }
  $('mkSave').addEventListener('click', () => { save(); renderMine(); });

  const deleting = new Map<string, number>();
  function renderMine(): void {
    const dlg = dialog('mkMine');
    if (!dlg.open) return;
    const list = dlg.querySelector<HTMLElement>('.mk-mine')!;
    if (!mine.items.length) {
      list.replaceChildren(h('li', { class: 'muted', text: 'Nothing saved yet. Save puts the motion you are making here.' }));
      return;
    }
    const items = mine.items.map((item) => {
      const host = h('div', { class: 'mk-pim' });
      const r = item.recipe;
      const answers = item.rules ? R.rules.parse(item.rules, () => true).rules.length : 0;
      const desc = `${r.kind === 'interaction' ? 'Answers people' : 'Moves on its own'}${R.is3d(r) ? ' · 3D' : ''}${r.shadow ? ' · shadow' : ''}${answers ? ` · ${answers} answer${answers === 1 ? '' : 's'}` : ''}${item.sent ? ' · sent' : ''}${item.key === draft.key ? ' · open now' : ''}`;
      const del = h('button', { type: 'button', class: 'btn ghost', text: deleting.has(item.key) ? 'Tap again' : 'Delete' });
      del.addEventListener('click', () => {
        const at = deleting.get(item.key);
        if (at && Date.now() - at < 4000) {
          deleting.delete(item.key);
          const next: Mine = { v: 1, items: mine.items.filter((i) => i.key !== item.key) };
          if (writeStored(store, MINE_KEY, next)) mine = next;
          renderMine();
          showState();
          return;
        }
        deleting.set(item.key, Date.now());
        del.textContent = 'Tap again';
        window.setTimeout(() => { if (deleting.get(item.key) === at || deleting.has(item.key)) { deleting.delete(item.key); if (del.isConnected) del.textContent = 'Delete'; } }, 4000);
      });
      const li = h('li', { class: 'mk-item card' }, host,
        h('div', { class: 'mk-item-text' }, h('b', { text: r.name }), h('span', { class: 'muted', text: desc })),
        h('div', { class: 'row' },
          h('button', { type: 'button', class: 'btn', text: 'Open', onclick: () => {
            stopPlay();
            hist.record(now());
            draft = copy(item);
            sel = keys().length > 2 ? 1 : 0;
            changed();
            dlg.close();
          } }),
          del));
      return { li, host, item };
    });
    list.replaceChildren(...items.map((i) => i.li));
    for (const { host, item } of items) K.mount(host, { text: item.word, font: item.font, recipe: item.recipe, shadow: item.recipe.shadow ?? null, still: true });
  }
  $('mkMineOpen').addEventListener('click', () => { dialog('mkMine').showModal(); renderMine(); });
  $('mkNew').addEventListener('click', () => {
    stopPlay();
    hist.record(now());
    draft = freshDraft(source && draft.font === 'mine' ? 'mine' : draft.font);
    sel = 1;
    changed();
    say('A new motion. The last one is in Mine if you saved it.');
  });

  let useMode: 'now' | 'market' = 'now';
  let copiedTimer = 0;
  function renderUse(): void {
    const dlg = dialog('mkUse');
    const s = currentShadow();
    const text = useLines(draft, { mode: useMode, site: deps.site, shadow: s ? shadowText(s) : null });
    dlg.querySelector<HTMLTextAreaElement>('#mkUseText')!.value = text;
    for (const b of Array.from(dlg.querySelectorAll<HTMLButtonElement>('[data-mode]'))) b.setAttribute('aria-pressed', String(b.dataset.mode === useMode));
    const notes = [useMode === 'now'
      ? 'Your recipe travels inside the page, checked with the market\'s rules before it plays. It works today.'
      : `Once the market adds ${draft.recipe.id} to kernwell.js, its id is all you need.`];
    if (draft.font === 'mine') notes.push('Your font: export its strokes file from the animation editor, put it on your site as /your-font.json (or change the address), and the word is drawn in your own hand.');
    dlg.querySelector('.mk-notes')!.replaceChildren(...notes.map((n) => h('p', { class: 'muted', text: n })));
  }
  $('mkUseOpen').addEventListener('click', () => { renderUse(); dialog('mkUse').showModal(); });
  for (const b of Array.from(root.querySelectorAll<HTMLButtonElement>('#mkUse [data-mode]'))) b.addEventListener('click', () => { useMode = b.dataset.mode as 'now' | 'market'; renderUse(); });
  $('mkCopy').addEventListener('click', async () => {
    const btn = $('mkCopy');
    const text = $<HTMLTextAreaElement>('mkUseText').value;
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      $<HTMLTextAreaElement>('mkUseText').select();
      document.execCommand?.('copy');
    }
    btn.textContent = 'Copied';
    clearTimeout(copiedTimer);
    copiedTimer = window.setTimeout(() => { btn.textContent = 'Copy'; }, 1500);
  });

  // ---- send ----
  const idIn = $<HTMLInputElement>('mkSendId');
  $('mkSendOpen').addEventListener('click', () => {
    idIn.value = draft.recipe.id;
    runCheck();
    $('mkSendSay').textContent = passes() ? '' : `Fix first: ${lastCheck?.problems[0]?.msg ?? ruleProblems[0] ?? ''}`;
    dialog('mkSend').showModal();
  });
  idIn.addEventListener('input', () => {
    const v = cleanId(idIn.value);
    if (v !== idIn.value) idIn.value = v;
    if (v.length >= 3 && v !== draft.recipe.id) change((d) => renameId(d, d.recipe.id, v), 'send-id', false);
    runCheck();
    $('mkSendSay').textContent = passes() ? '' : `Fix first: ${lastCheck?.problems[0]?.msg ?? ruleProblems[0] ?? ''}`;
  });
  $('mkSendGo').addEventListener('click', () => {
    hist.end();
    // Sending needs a signed-in session, which this page never has: the motion is kept in Mine instead.
    const kept = save();
    const msg = 'Sign in to send a motion. It is saved in Mine meanwhile.';
    $('mkSendSay').textContent = kept ? msg : stateLine.textContent ?? '';
    if (kept) say(msg);
  });

  // ---- test ----
  const log: string[] = [];
  const tried = new Set<string>();
  function testRules(): string | null {
    if (draft.rules) return draft.rules;
    const r = draft.recipe;
    return r.kind === 'interaction' ? `${r.on}:${r.id}` : null;
  }
  function renderTest(): void {
    const dlg = dialog('mkTest');
    const list = testRules() ? R.rules.parse(testRules(), known()).rules : [];
    const items: Array<[string, string]> = [];
    for (const r of list) {
      const event = R.rules.whenSay(r.when);
      if (AUTO(r.when)) items.push([`${r.when}:auto`, `${capital(event)}, on its own`]);
      else {
        if (!r.when.startsWith('key-')) items.push([`${r.when}:pointer`, `${capital(event)}, with a pointer`]);
        const way = R.rules.KEYWAY[r.when];
        if (way || r.when.startsWith('key-')) items.push([`${r.when}:keyboard`, `${capital(event)}, with the keyboard (${way ?? 'the key'})`]);
      }
    }
    dlg.querySelector('.mk-ways')!.replaceChildren(...items.map(([k, t]) => h('li', { class: tried.has(k) ? 'mk-tried' : null, text: `${tried.has(k) ? '✓ ' : ''}${t}` })));
    dlg.querySelector('.mk-log')!.replaceChildren(...(log.length ? log.map((l) => h('li', { text: l })) : [h('li', { class: 'muted', text: list.length ? 'Try each way in: the answers show up here.' : 'This motion plays on its own.' })]));
  }
  function mountTest(): void {
    const host = $('mkTestStage');
    const rules = testRules();
    K.mount(host, { text: draft.word, font: draft.font, recipe: draft.recipe, shadow: draft.recipe.shadow ?? null, rules });
    renderTest();
  }
  $('mkTestStage').addEventListener('pim:fire', (e) => {
    const d = (e as CustomEvent).detail as { when: string; play: string; via: string; letters: number[] };
    const n = stage.letters.length;
    const whom = d.letters.length >= n && n > 1 ? 'on every letter' : d.letters.length === 1 ? 'on one letter' : `on ${d.letters.length} letters`;
    const name = nameOf(d.play) ?? d.play;
    log.unshift(`${VIA[d.via] ?? VIA.mouse}: ${R.rules.whenSay(d.when)}, ${name} ${whom}`);
    log.length = Math.min(log.length, 6);
    tried.add(`${d.when}:${d.via === 'keyboard' ? 'keyboard' : d.via === 'auto' ? 'auto' : 'pointer'}`);
    renderTest();
  });
  $('mkTestOpen').addEventListener('click', () => {
    stopPlay();
    log.length = 0;
    tried.clear();
    dialog('mkTest').showModal();
    mountTest();
  });
  $('mkAgain').addEventListener('click', mountTest);
  dialog('mkTest').addEventListener('close', () => {
    const host = $('mkTestStage');
    K.mount(host, { text: ' ', still: true });
    host.replaceChildren();
  });

  // ---- start ----
  root.hidden = false;
  render();
  void stage.show(draft, sel);
  runCheck();
  saveDraft();
  return { draft: () => draft, check: () => lastCheck };
}

const capital = (s: string) => (s ? s[0].toUpperCase() + s.slice(1) : s);
