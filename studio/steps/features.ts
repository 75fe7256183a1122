// Step 10, Features: ligatures of two to four characters and alternates of one
// (stylistic set 1), each with its drawing added from a file or pasted code.
import { randomTail } from '../../shared/store-kit/ids';
import { MAX_FILE_BYTES, MSG_TOO_BIG, createImporter } from '../import/import';
import type { Importer } from '../import/types';
import type { FontProject, GlyphRecord } from '../engine/types';
import { contourPath } from '../glyphs/sheet';
import { glyphName } from '../glyphs/names';
import type { ProjectLike } from '../glyphs/types';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { button, card, charOf, el, twoTap } from './ui';

export const MSG_LIG_LEN = 'Type two to four letters, like fi.';
export const MSG_LIG_DUP = 'That ligature is already here.';
export const MSG_ALT_LEN = 'Type one letter.';
export const MSG_ALT_DUP = 'That letter already has an alternate.';
export const REMOVE_ARM_MS = 4000;

const typed = (text: string): number[] | null => {
  const cps = Array.from(String(text ?? '').trim()).map((c) => c.codePointAt(0) as number);
  return cps.some((c) => (c >= 0xd800 && c <= 0xdfff) || c < 33 || (c >= 0x7f && c <= 0x9f)) ? null : cps;
};

export const newFeatureId = (): string => randomTail(7);

/** Adds a ligature; answers the refusal, or null when added. */
export function addLigature(p: FontProject, text: string, id = newFeatureId()): string | null {
  const seq = typed(text);
  if (!seq || seq.length < 2 || seq.length > 4) return MSG_LIG_LEN;
  if (!Array.isArray(p.ligs)) p.ligs = [];
  if (p.ligs.some((l) => l && Array.isArray(l.seq) && l.seq.length === seq.length && l.seq.every((c, i) => c === seq[i]))) return MSG_LIG_DUP;
  p.ligs.push({ id, seq, g: null });
  return null;
}

/** Adds an alternate; answers the refusal, or null when added. */
export function addAlternate(p: FontProject, text: string, id = newFeatureId()): string | null {
  const cps = typed(text);
  if (!cps || cps.length !== 1) return MSG_ALT_LEN;
  if (!Array.isArray(p.alts)) p.alts = [];
  if (p.alts.some((a) => a && a.cp === cps[0])) return MSG_ALT_DUP;
  p.alts.push({ id, cp: cps[0], g: null });
  return null;
}

/** The line under a ligature. */
export function ligatureLine(p: FontProject, seq: number[], hasOutline: (cp: number) => boolean): string {
  const name = seq.map((c) => glyphName(c, p as ProjectLike)).join('_');
  return name + '. Replaces ' + seq.map(charOf).join('') + (seq.every(hasOutline) ? '' : '; draw its letters first') + '.';
}

export const alternateLine = (p: FontProject, cp: number): string => glyphName(cp, p as ProjectLike) + '.ss01. Switched on with stylistic set 1.';

const hasDrawing = (g: GlyphRecord | null | undefined): boolean => !!g && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string');

const msgs: Record<string, string> = { lig: '', alt: '' };

function picture(kit: ScreenKit, key: string): Element {
  const o = kit.glyphs.outlineOf(key);
  if (!o || !o.subs.length) return el('span', 'featRow-plus', '+');
  const m = kit.api.metrics();
  const w = Math.max(o.adv, (m.asc - m.desc) / 2);
  const NS = 'http://www.w3.org/2000/svg';
  const pic = document.createElementNS(NS, 'svg');
  pic.setAttribute('viewBox', `${Math.round(o.adv / 2 - w / 2)} ${-m.asc} ${Math.round(w)} ${m.asc - m.desc}`);
  pic.setAttribute('class', 'featRow-pic');
  pic.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(NS, 'path');
  path.setAttribute('d', contourPath(o.subs));
  pic.append(path);
  return pic;
}

let importer: Importer | null = null;
let importerKit: ScreenKit | null = null;

/** Takes an SVG drawing's text for a ligature or alternate through the import. */
function takeDrawing(kit: ScreenKit, key: string, text: string): void {
  if (!importer || importerKit !== kit) {
    importer = createImporter(kit);
    importerKit = kit;
  }
  if (importer.importOne(key, text)) kit.redraw();
}

function row(kit: ScreenKit, key: string, label: string, line: string, remove: () => void): HTMLElement {
  const r = el('div', 'featRow');
  r.dataset.key = key;
  const text = el('div', 'featRow-t');
  text.append(el('b', 'featRow-c', label), el('span', 'muted featRow-l', line));
  const acts = el('div', 'row featRow-a');
  const has = hasDrawing(kit.glyph(key));
  const file = el('input');
  file.type = 'file';
  file.accept = '.svg,image/svg+xml';
  file.hidden = true;
  file.addEventListener('change', async () => {
    const f = file.files?.[0];
    file.value = '';
    if (!f) return;
    if (f.size > MAX_FILE_BYTES) {
      kit.api.toast(MSG_TOO_BIG);
      return;
    }
    let t = '';
    try {
      t = await f.text();
    } catch {
      kit.api.toast("That file couldn't be read.");
      return;
    }
    takeDrawing(kit, key, t);
  });
  acts.append(file, button('btn sm', has ? 'Replace' : 'Add drawing', () => file.click()), button('btn sm ghost', 'Paste', () => {
    const t = window.prompt('Paste the SVG code');
    if (t && t.trim()) takeDrawing(kit, key, t);
  }));
  const rm = el('button', 'btn sm ghost danger', 'Remove');
  rm.type = 'button';
  rm.dataset.remove = key;
  if (has) twoTap(rm, 'Tap again to remove', REMOVE_ARM_MS, remove);
  else rm.addEventListener('click', remove);
  acts.append(rm);
  r.append(picture(kit, key), text, acts);
  return r;
}

export function drawFeatures(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const has = (cp: number): boolean => !!kit.glyphs.outlineOf(cp);
  const drop = (list: 'ligs' | 'alts', id: string): void => {
    const arr = (S[list] ?? []) as { id: string }[];
    const i = arr.findIndex((x) => x && x.id === id);
    if (i >= 0) arr.splice(i, 1);
    kit.change(['x:' + id]);
    kit.redraw();
  };
  const adder = (kind: 'lig' | 'alt', label: string, place: string, max: number, run: (t: string) => string | null): HTMLElement => {
    const input = el('input', 'input');
    input.id = kind + 'In';
    input.type = 'text';
    input.placeholder = place;
    input.maxLength = max;
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('aria-label', label);
    const msg = el('p', 'msg', msgs[kind]);
    msg.id = kind + 'Msg';
    msgs[kind] = '';
    const go = (): void => {
      const refusal = run(input.value);
      if (refusal) {
        msg.textContent = refusal;
        return;
      }
      kit.change([], { preview: false });
      kit.redraw();
    };
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        go();
      }
    });
    const b = button('btn', label, go);
    b.id = kind + 'Add';
    const r = el('div', 'row');
    r.append(input, b);
    const box = el('div', 'featAdd');
    box.append(r, msg);
    return box;
  };

  const ligs = (S.ligs ?? []).filter((l) => l && Array.isArray(l.seq));
  const ligRows = ligs.map((l) => row(kit, 'x:' + l.id, l.seq.map(charOf).join(''), ligatureLine(S, l.seq, has), () => drop('ligs', l.id)));
  const alts = (S.alts ?? []).filter((a) => a && Number.isInteger(a.cp));
  const altRows = alts.map((a) => row(kit, 'x:' + a.id, charOf(a.cp) + ' alternate', alternateLine(S, a.cp), () => drop('alts', a.id)));
  section.replaceChildren(
    card('Ligatures', adder('lig', 'Add ligature', 'Letters, like fi', 16, (t) => addLigature(S, t)),
      ...(ligRows.length ? ligRows : [el('p', 'muted', 'None yet. Common ones are fi, fl, ff, ffi and ffl.')])),
    card('Alternates', adder('alt', 'Add alternate', 'A letter, like a', 8, (t) => addAlternate(S, t)),
      ...(altRows.length ? altRows : [el('p', 'muted', 'None yet. A single-story a or a looped g are classic alternates.')])),
  );
}

registerScreen(10, drawFeatures);
