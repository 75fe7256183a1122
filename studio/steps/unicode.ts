// Step "Unicode": each character's code point, glyph name and extra code points,
// and the custom (Private Use) characters.
import './steps.css';
import type { FontProject } from '../engine/types';
import { glyphName, standardName } from '../glyphs/names';
import type { GlyphStatus, ProjectLike } from '../glyphs/types';
import { cpFromText } from '../svg/codepoints';
import { charOf, chip, el, outlinePicture, twoTapButton, uPlus } from './kit-ui';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';

export const UNICODE_STEP = 7;
export const MSG_NAME_FORM = 'Glyph names use letters, numbers, periods and underscores, and start with a letter.';
export const MSG_ALSO_FORM = 'Write extra code points like U+00B5, separated by spaces.';
export const MSG_CP_FORM = 'Write a code point like U+E001.';
const SOFT_HYPHEN = 0xad;
const HYPHEN = 0x2d;
const MAX_LABEL = 60;

export const STATUS_WORD: Record<GlyphStatus, string> = {
  drawn: 'Drawn', built: 'Built', waiting: 'Waiting on parts', todo: 'Not drawn', broken: 'Needs a fix',
};
const FILTERS: [string, string][] = [['all', 'All'], ['custom', 'Custom'], ['changed', 'Changed']];

let search = '';

const isCustom = (S: FontProject, cp: number): boolean => (S.custom ?? []).some((c) => c && c.cp === cp);
const ownAlso = (S: FontProject, cp: number): number[] => (Array.isArray(S.also?.[String(cp)]) ? S.also![String(cp)] : []);
const hasOwnName = (S: FontProject, cp: number): boolean => typeof S.names?.[String(cp)] === 'string' && !!S.names![String(cp)].trim();
const drawingAt = (S: FontProject, cp: number): boolean => {
  const has = (g: unknown): boolean => !!g && typeof g === 'object' && ((Array.isArray((g as { hand?: unknown }).hand) && ((g as { hand: unknown[] }).hand.length > 0)) || typeof (g as { svg?: unknown }).svg === 'string');
  return has(S.glyphs?.[String(cp)]) || Object.values(S.over ?? {}).some((m) => has(m?.[String(cp)]));
};

/** A name for a character: '' when it may take it, else the message. Empty or the standard name removes the override. */
export function nameProblem(S: FontProject, list: number[], cp: number, name: string): string {
  if (!name || name === standardName(cp)) return '';
  if (!/^[A-Za-z_][A-Za-z0-9_.]{0,62}$/.test(name)) return MSG_NAME_FORM;
  const other = list.find((c) => c !== cp && glyphName(c, S as ProjectLike) === name);
  if (other !== undefined) return `${name} is already the name of ${charOf(other)}.`;
  return '';
}

/** Applies a name; returns the message when refused. */
export function setName(S: FontProject, list: number[], cp: number, typed: string): string {
  const name = typed.trim();
  const bad = nameProblem(S, list, cp, name);
  if (bad) return bad;
  if (!S.names || typeof S.names !== 'object') S.names = {};
  if (!name || name === standardName(cp)) delete S.names[String(cp)];
  else S.names[String(cp)] = name;
  return '';
}

/** Reads extra code points (spaces or commas between); null when any is unreadable. The character's own code point is dropped. */
export function readAlso(text: string, own: number): number[] | null {
  const out: number[] = [];
  for (const part of text.split(/[\s,]+/).filter(Boolean)) {
    const cp = cpFromText(part);
    if (cp === null) return null;
    if (cp !== own && !out.includes(cp)) out.push(cp);
  }
  return out;
}

/**
 * Moves a character to another code point: its drawing in every style, name, extra code points,
 * custom entry and kerning pairs. Returns the message to show.
 */
export function moveChar(S: FontProject, list: number[], from: number, typed: string): { ok: boolean; text: string } {
  const to = cpFromText(typed.trim());
  if (to === null) return { ok: false, text: MSG_CP_FORM };
  if (to === from) return { ok: false, text: '' };
  if (drawingAt(S, to)) return { ok: false, text: `${uPlus(to)} already has a drawing.` };
  const k = String(from), n = String(to);
  const moveIn = (map: Record<string, unknown> | undefined): void => {
    if (!map) return;
    if (k in map) {
      map[n] = map[k];
      delete map[k];
    } else delete map[n];
  };
  if (!S.glyphs) S.glyphs = {};
  moveIn(S.glyphs as Record<string, unknown>);
  for (const m of Object.values(S.over ?? {})) moveIn(m as Record<string, unknown>);
  if (S.names) moveIn(S.names);
  if (S.also) {
    moveIn(S.also);
    if (Array.isArray(S.also[n])) {
      S.also[n] = S.also[n].filter((c) => c !== to);
      if (!S.also[n].length) delete S.also[n];
    }
  }
  const custom = (S.custom ?? []).find((c) => c && c.cp === from);
  if (custom) custom.cp = to;
  else if (!list.includes(to)) S.extra = (typeof S.extra === 'string' ? S.extra : '') + charOf(to);
  for (const p of S.kern ?? []) {
    if (p.a === from) p.a = to;
    if (p.b === from) p.b = to;
  }
  return { ok: true, text: `Moved to ${uPlus(to)}.` };
}

/** Adds a custom character at the first free code point from U+E000. */
export function addCustom(S: FontProject, list: number[]): number {
  let cp = 0xe000;
  const taken = new Set([...list, ...(S.custom ?? []).map((c) => c?.cp)]);
  while (taken.has(cp)) cp++;
  if (!Array.isArray(S.custom)) S.custom = [];
  S.custom.push({ cp, label: '' });
  return cp;
}

/** Removes a custom character with its drawing in every style, its name and extra code points. */
export function removeCustom(S: FontProject, cp: number): void {
  S.custom = (S.custom ?? []).filter((c) => c && c.cp !== cp);
  delete S.glyphs?.[String(cp)];
  for (const m of Object.values(S.over ?? {})) if (m) delete m[String(cp)];
  delete S.names?.[String(cp)];
  delete S.also?.[String(cp)];
}

function matches(S: FontProject, cp: number, q: string): boolean {
  if (!q) return true;
  const hex = cp.toString(16).toLowerCase();
  const qq = q.toLowerCase().replace(/^u\+/, '');
  if (charOf(cp) === q) return true;
  if (glyphName(cp, S as ProjectLike).toLowerCase().includes(q.toLowerCase())) return true;
  if (/^[0-9a-f]+$/.test(qq) && (hex === qq.replace(/^0+/, '') || uPlus(cp).toLowerCase() === 'u+' + qq)) return true;
  const label = (S.custom ?? []).find((c) => c && c.cp === cp)?.label;
  return typeof label === 'string' && label.toLowerCase().includes(q.toLowerCase());
}

function field(value: string, label: string, cls: string, apply: (v: string, inp: HTMLInputElement) => void, max = 200): HTMLInputElement {
  const inp = el('input', 'input ' + cls);
  inp.type = 'text';
  inp.value = value;
  inp.maxLength = max;
  inp.spellcheck = false;
  inp.autocomplete = 'off';
  inp.setAttribute('aria-label', label);
  inp.addEventListener('change', () => apply(inp.value, inp));
  inp.addEventListener('keydown', (e) => { if (e.key === 'Enter') inp.blur(); });
  return inp;
}

function row(kit: ScreenKit, cp: number, list: number[]): HTMLElement {
  const S = kit.project();
  const r = el('div', 'un-row card');
  r.dataset.cp = String(cp);
  const err = el('p', 'un-err');
  err.hidden = true;
  err.setAttribute('role', 'alert');
  const say = (t: string): void => {
    err.textContent = t;
    err.hidden = !t;
  };
  const pic = el('span', 'un-pic');
  pic.append(outlinePicture(kit.glyphs.peekIn(cp, kit.editStyle()), kit.api.metrics()) ?? el('span', '', charOf(cp)));
  const cpIn = field(uPlus(cp), 'Code point of ' + glyphName(cp, S as ProjectLike), 'un-cp', (v, inp) => {
    const res = moveChar(S, list, cp, v);
    if (!res.ok) {
      if (!res.text) inp.value = uPlus(cp);
      say(res.text);
      return;
    }
    kit.change();
    kit.api.toast(res.text);
    kit.redraw();
  }, 12);
  const nameIn = field(hasOwnName(S, cp) ? S.names![String(cp)] : '', 'Glyph name of ' + charOf(cp), 'un-name', (v, inp) => {
    const bad = setName(S, list, cp, v);
    say(bad);
    if (bad) return;
    inp.value = hasOwnName(S, cp) ? S.names![String(cp)] : '';
    kit.change([cp]);
  }, 100);
  nameIn.placeholder = standardName(cp);
  let alsoIn: HTMLInputElement;
  if (cp === HYPHEN) {
    alsoIn = el('input', 'input un-also');
    alsoIn.value = uPlus(SOFT_HYPHEN);
    alsoIn.readOnly = true;
    alsoIn.setAttribute('aria-label', 'Also types');
  } else {
    alsoIn = field(ownAlso(S, cp).map(uPlus).join(' '), 'Also types for ' + charOf(cp), 'un-also', (v, inp) => {
      const got = readAlso(v, cp);
      if (!got) {
        say(MSG_ALSO_FORM);
        return;
      }
      say('');
      if (!S.also || typeof S.also !== 'object') S.also = {};
      if (got.length) S.also[String(cp)] = got;
      else delete S.also[String(cp)];
      inp.value = got.map(uPlus).join(' ');
      kit.change([cp]);
    });
  }
  const status = el('span', 'un-status', STATUS_WORD[kit.glyphs.status(cp)]);
  const parts: HTMLElement[] = [pic, cpIn, nameIn, alsoIn, status];
  if (isCustom(S, cp)) {
    parts.push(twoTapButton('Remove', 'Tap again to remove', 'sm', () => {
      removeCustom(S, cp);
      kit.change();
      kit.redraw();
    }));
    const entry = S.custom!.find((c) => c && c.cp === cp)!;
    const label = field(entry.label ?? '', 'Label of ' + uPlus(cp), 'un-label', (v) => {
      entry.label = v.slice(0, MAX_LABEL);
      kit.change([], { preview: false });
    }, MAX_LABEL);
    label.placeholder = 'Label, like "logo"';
    parts.splice(5, 0, label);
  } else parts.push(el('span'), el('span'));
  r.append(...parts, err);
  return r;
}

function drawScreen(box: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const list = kit.glyphs.charList();
  const filter = FILTERS.some(([k]) => k === S.uFilter) ? S.uFilter! : 'all';
  const bar = el('div', 'un-bar');
  const q = el('input', 'input un-search');
  q.type = 'search';
  q.placeholder = 'Character, name or U+0041';
  q.setAttribute('aria-label', 'Search by character, name or code point');
  q.value = search;
  const rows = el('div', 'un-rows');
  const fill = (): void => {
    const shown = list.filter((cp) => {
      if (filter === 'custom' && !isCustom(S, cp)) return false;
      if (filter === 'changed' && !(hasOwnName(S, cp) || ownAlso(S, cp).length)) return false;
      return matches(S, cp, search.trim());
    });
    rows.replaceChildren(...(shown.length ? shown.map((cp) => row(kit, cp, list)) : [el('p', 'muted', 'Nothing matches.')]));
  };
  q.addEventListener('input', () => {
    search = q.value;
    fill();
  });
  bar.append(q);
  for (const [k, label] of FILTERS) {
    bar.append(chip(label, filter === k, () => { S.uFilter = k; kit.change([], { preview: false, redraw: true }); }));
  }
  const add = el('button', 'btn sm', 'Add a custom character');
  add.type = 'button';
  add.addEventListener('click', () => {
    const cp = addCustom(S, list);
    kit.change([cp]);
    kit.api.toast(`Added ${uPlus(cp)}. Draw it in step 5 or 6.`);
    kit.redraw();
  });
  bar.append(add);
  fill();
  const cols = el('div', 'un-cols');
  cols.setAttribute('aria-hidden', 'true');
  for (const t of ['', 'Code point', 'Glyph name', 'Also types', 'Status', 'Label', '']) cols.append(el('span', '', t));
  box.replaceChildren(bar, cols, rows);
}

registerScreen(UNICODE_STEP, drawScreen);
