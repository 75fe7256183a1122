// Step 11, Family: the weight of the drawings, the weights to include, how much
// each grows or thins, italics and their slant, and a line set in every style.
import { WEIGHTS, weightName } from '../glyphs/charsets';
import { familyOf, styleKey, styleList } from '../glyphs/styles';
import type { ProjectLike } from '../glyphs/types';
import type { FontProject } from '../engine/types';
import { STYLE_LINE } from './data';
import { type LineProject, lineSvg } from './line';
import { LEFT_OUT_LEAD, missingNote } from './missing';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { card, chip, el, slider, toggle } from './ui';

export const ROWS_MS = 180;

type Fam = NonNullable<FontProject['fam']>;

const famOf = (p: FontProject): Fam => {
  const f = familyOf(p as ProjectLike);
  p.fam = { base: f.base, weights: f.weights.slice(), italic: f.italic, slant: f.slant, delta: { ...(f.delta ?? {}) } };
  return p.fam;
};

/** Makes a weight the base: it joins the weights and becomes the style being drawn. */
export function setBase(p: FontProject, w: number): void {
  const f = famOf(p);
  f.base = w;
  if (!f.weights.includes(w)) f.weights = [...f.weights, w].sort((a, b) => a - b);
  p.edit = styleKey(w, false);
}

/** Switches a weight on or off; the base always stays on. */
export function toggleWeight(p: FontProject, w: number): void {
  const f = famOf(p);
  if (w === f.base) return;
  f.weights = f.weights.includes(w) ? f.weights.filter((x) => x !== w) : [...f.weights, w].sort((a, b) => a - b);
}

let rowDraws = 0;
let rowTimer: ReturnType<typeof setTimeout> | null = null;

function drawRows(box: HTMLElement, kit: ScreenKit): void {
  rowDraws++;
  box.dataset.draws = String(rowDraws);
  const S = kit.project();
  const ink = kit.glyphs.charList().some((cp) => kit.glyphs.outlineOf(cp));
  if (!ink) {
    box.replaceChildren(el('p', 'muted', 'Add drawings to see each style here.'));
    return;
  }
  const note = missingNote(kit, STYLE_LINE, kit.baseStyle(), LEFT_OUT_LEAD);
  note.id = 'famMissing';
  box.replaceChildren(...styleList(S as ProjectLike).map((st) => {
    const r = el('div', 'famRow');
    r.dataset.style = st.key;
    r.append(el('span', 'famRow-n', st.name + ', ' + st.w), lineSvg(kit.glyphs, S as LineProject, st.key, STYLE_LINE));
    return r;
  }), note);
}

export function drawFamily(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const f = famOf(S);
  const rows = el('div', 'famRows');
  rows.id = 'famRows';
  const later = (): void => {
    if (rowTimer) clearTimeout(rowTimer);
    rowTimer = setTimeout(() => {
      rowTimer = null;
      if (rows.isConnected) drawRows(rows, kit);
    }, ROWS_MS);
  };
  const restyle = (): void => {
    kit.api.apply({ fam: S.fam, edit: S.edit });
  };

  const sel = el('select', 'input');
  sel.id = 'famBase';
  for (const [w, name] of WEIGHTS) {
    const o = el('option', '', name + ' (' + w + ')');
    o.value = String(w);
    o.selected = w === f.base;
    sel.append(o);
  }
  sel.addEventListener('change', () => {
    setBase(S, Number(sel.value));
    restyle();
  });
  const baseLine = el('label', 'famBase');
  baseLine.append('My drawings are the ', sel, ' weight');

  const chips = el('div', 'row chips');
  chips.setAttribute('role', 'group');
  chips.setAttribute('aria-label', 'Weights');
  for (const [w, name] of WEIGHTS) {
    const on = w === f.base || f.weights.includes(w);
    const c = chip(name + ' ' + w, on, () => {
      toggleWeight(S, w);
      restyle();
    }, { weight: String(w) });
    if (w === f.base) c.disabled = true;
    chips.append(c);
  }

  const sliders = el('div', 'sSliders');
  for (const st of styleList(S as ProjectLike)) {
    if (st.it || st.w === f.base) continue;
    const word = st.w > f.base ? 'grow' : 'thin';
    sliders.append(slider('famDelta-' + st.w, st.name + ': ' + word + ' outlines by', -80, 120, 2, st.delta, (v) => {
      famOf(S).delta[String(st.w)] = v;
      kit.change();
      later();
    }));
  }

  const italic = toggle('famItalic', 'Include italics', 'A slanted version of every weight', f.italic, (v) => {
    famOf(S).italic = v;
    kit.change(undefined, { redraw: true });
  });
  const parts: HTMLElement[] = [baseLine, chips, sliders, italic];
  if (f.italic) {
    parts.push(slider('famSlant', 'Italic slant', 4, 20, 1, Math.max(4, Math.min(20, f.slant)), (v) => {
      famOf(S).slant = v;
      kit.change();
      later();
    }, '°'));
  }
  section.replaceChildren(card(null, ...parts), card('Styles', rows));
  drawRows(rows, kit);
}

registerScreen(11, drawFamily);
