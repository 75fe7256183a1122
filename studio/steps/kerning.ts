// Step 9, Kerning: adding pairs (typed, or the common ones), a slider per pair,
// the preview, and whether accented letters follow their base letter.
import type { FontProject } from '../engine/types';
import { COMMON_PAIRS, KERN_PREVIEW } from './data';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { button, card, charOf, el, inFont, slider, toggle } from './ui';

export const KERN_START = -40;
export const MSG_TWO = 'Type two characters, like AV.';
export const MSG_DRAW_BOTH = 'Draw both characters first.';
export const MSG_LISTED = 'That pair is already in the list.';
export const MSG_COMMON_NONE = 'Draw capitals and lowercase first, then add these.';
export const commonAdded = (n: number): string => 'Added ' + n + ' pairs, each pulled in by 40. Adjust them one by one.';

const isSurrogate = (cp: number): boolean => cp >= 0xd800 && cp <= 0xdfff;

/** The two code points of a typed pair, or null when it is not exactly two characters. */
export function readPair(text: string): [number, number] | null {
  const chars = Array.from(String(text ?? '').trim()).map((c) => c.codePointAt(0) as number);
  if (chars.length !== 2 || chars.some((c) => isSurrogate(c) || c < 33 || (c >= 0x7f && c <= 0x9f))) return null;
  return [chars[0], chars[1]];
}

const kernList = (p: FontProject): { a: number; b: number; v: number }[] => {
  if (!Array.isArray(p.kern)) p.kern = [];
  return p.kern;
};
const listed = (p: FontProject, a: number, b: number): boolean => kernList(p).some((k) => k && k.a === a && k.b === b);

/** Adds a typed pair at the top of the list; answers the refusal, or null when added. */
export function addPair(p: FontProject, text: string, hasOutline: (cp: number) => boolean): string | null {
  const pair = readPair(text);
  if (!pair) return MSG_TWO;
  if (!hasOutline(pair[0]) || !hasOutline(pair[1])) return MSG_DRAW_BOTH;
  if (listed(p, pair[0], pair[1])) return MSG_LISTED;
  kernList(p).unshift({ a: pair[0], b: pair[1], v: KERN_START });
  return null;
}

/** Appends every common pair whose characters have outlines and that is not listed; answers how many. */
export function addCommonPairs(p: FontProject, hasOutline: (cp: number) => boolean): number {
  let n = 0;
  for (const text of COMMON_PAIRS) {
    const pair = readPair(text);
    if (!pair || !hasOutline(pair[0]) || !hasOutline(pair[1]) || listed(p, pair[0], pair[1])) continue;
    kernList(p).push({ a: pair[0], b: pair[1], v: KERN_START });
    n++;
  }
  return n;
}

export const pairsHeading = (n: number): string => (n ? n + (n === 1 ? ' pair' : ' pairs') : 'Pairs');

let message = '';

export function drawKerning(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const has = (cp: number): boolean => !!kit.glyphs.outlineOf(cp);
  const list = kernList(S).filter((k) => k && Number.isInteger(k.a) && Number.isInteger(k.b));
  const msg = el('p', 'msg', message);
  msg.id = 'kernMsg';
  msg.setAttribute('role', 'status');
  message = '';
  const say = (text: string): void => {
    message = text;
    msg.textContent = text;
  };

  const input = el('input', 'input');
  input.id = 'kernIn';
  input.type = 'text';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.placeholder = 'Two letters, like AV';
  input.maxLength = 8;
  input.setAttribute('aria-label', 'Pair');
  const add = (): void => {
    const refusal = addPair(S, input.value, has);
    if (refusal) {
      say(refusal);
      return;
    }
    kit.change([]);
    kit.redraw();
    document.getElementById('kernIn')?.focus();
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      add();
    }
  });
  const addBtn = button('btn', 'Add pair', add);
  addBtn.id = 'kernAdd';
  const common = button('btn ghost', 'Add the common pairs', () => {
    const n = addCommonPairs(S, has);
    message = n ? commonAdded(n) : MSG_COMMON_NONE;
    if (n) kit.change([]);
    kit.redraw();
  });
  common.id = 'kernCommon';
  const adder = el('div', 'row');
  adder.append(input, addBtn, common);

  const rows = el('div', 'kernRows');
  rows.id = 'kernRows';
  for (const k of list) {
    const row = el('div', 'kernRow');
    row.append(inFont(el('span', 'kernRow-p', charOf(k.a) + charOf(k.b)), S));
    row.append(slider('', charOf(k.a) + charOf(k.b), -300, 150, 5, k.v, (v) => {
      k.v = v;
      kit.change([]);
    }));
    row.append(button('btn sm ghost', 'Remove', () => {
      const i = kernList(S).indexOf(k);
      if (i >= 0) kernList(S).splice(i, 1);
      kit.change([]);
      kit.redraw();
    }));
    rows.append(row);
  }
  const heading = el('h2', 'sCard-h', pairsHeading(list.length));
  heading.id = 'kernHead';
  const pairsCard = card(null, heading);
  if (!list.length) pairsCard.append(el('p', 'muted', 'No pairs yet. Add your own, or add the common ones and adjust each.'));
  pairsCard.append(rows);

  const preview = inFont(el('p', 'kernPreview', list.length ? list.map((k) => charOf(k.a) + charOf(k.b)).join(' ') : KERN_PREVIEW), S);
  preview.id = 'kernPreview';
  const fam = toggle('kernFam', 'Accented letters follow their base letter', 'AV also moves ÀV, ÁV, ÂV and the rest', S.kernFam !== false, (v) => {
    S.kernFam = v;
    kit.change([]);
  });
  section.replaceChildren(card(null, adder, msg), card(null, preview), pairsCard, card(null, fam));
}

registerScreen(9, drawKerning);
