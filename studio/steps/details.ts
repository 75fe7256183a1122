// Step 12, Details: line spacing, underline and strikethrough with their previews,
// and the version, copyright, licence, website and description.
import { familyName } from '../builder/names';
import { linesOf } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';
import type { FontProject } from '../engine/types';
import { type LineProject, lineSvg } from './line';
import { LEFT_OUT_LEAD, missingNote } from './missing';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { card, chip, el, slider, textField } from './ui';

export const LIMITS = { version: 12, copyright: 120, license: 400, designerURL: 120, description: 200 } as const;
export const LICENCES: readonly [key: string, label: string][] = [['ofl', 'SIL Open Font License'], ['arr', 'All rights reserved'], ['custom', 'My own terms']];

export const copyrightPlaceholder = (p: FontProject, year = new Date().getFullYear()): string =>
  'Copyright ' + year + ' ' + ((p.designer ?? '').trim() || familyName(p));

export const DESIGNER_MAX = 60;
export const DESIGNER_HINT = 'Your name goes into the font as its designer. Left blank, the font names none.';
export const COPYRIGHT_HINT = 'Left blank, the font carries no copyright line.';

/**
 * The designer and copyright fields, on Details and, in modes without Details,
 * on the last step: every mode can name the font's maker.
 */
export function creditFields(kit: ScreenKit, prefix: string): HTMLElement[] {
  const S = kit.project();
  const copyright = textField(prefix + 'Copyright', 'Copyright', typeof S.copyright === 'string' ? S.copyright : '', LIMITS.copyright, (v) => {
    S.copyright = v;
    kit.change([], { preview: false });
  }, { placeholder: copyrightPlaceholder(S), hint: COPYRIGHT_HINT });
  const designer = textField(prefix + 'Designer', 'Designer', typeof S.designer === 'string' ? S.designer : '', DESIGNER_MAX, (v) => {
    S.designer = v;
    kit.change([], { preview: false });
    const c = copyright.querySelector('input');
    if (c) c.placeholder = copyrightPlaceholder(S);
  }, { hint: DESIGNER_HINT });
  return [designer, copyright];
}

export function drawDetails(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const previews = el('div', 'detPreviews');
  const paint = (): void => {
    const ul = lineSvg(kit.glyphs, S as LineProject, kit.editStyle(), 'Underlined', { underline: true });
    ul.id = 'ulPreview';
    const st = lineSvg(kit.glyphs, S as LineProject, kit.editStyle(), 'Struck through', { strike: true });
    st.id = 'stPreview';
    const note = missingNote(kit, 'Underlined Struck through', kit.editStyle(), LEFT_OUT_LEAD);
    note.id = 'detMissing';
    previews.replaceChildren(ul, st, note);
  };
  const num = (key: 'gap' | 'ulPos' | 'ulThick' | 'stThick', label: string, min: number, max: number, step: number, dflt: number): HTMLElement =>
    slider('det-' + key, label, min, max, step, typeof S[key] === 'number' ? (S[key] as number) : dflt, (v) => {
      S[key] = v;
      kit.change([]);
      paint();
    });
  const stNow = typeof S.stPos === 'number' ? S.stPos : Math.round(linesOf(S as ProjectLike).x / 2);
  const sliders = el('div', 'sSliders');
  sliders.append(
    num('gap', 'Extra space between lines', 0, 600, 10, 200),
    num('ulPos', 'Underline position', -300, 0, 5, -100),
    num('ulThick', 'Underline thickness', 10, 150, 5, 50),
    slider('det-stPos', 'Strikethrough height', 100, 600, 5, stNow, (v) => {
      S.stPos = v;
      kit.change([]);
      paint();
    }),
    num('stThick', 'Strikethrough thickness', 10, 150, 5, 50),
  );
  paint();

  const text = (key: keyof typeof LIMITS, id: string, label: string, opts: { placeholder?: string; area?: boolean } = {}): HTMLElement =>
    textField(id, label, typeof S[key] === 'string' ? (S[key] as string) : '', LIMITS[key], (v) => {
      S[key] = v;
      kit.change([], { preview: false });
    }, opts);

  const licRow = el('div', 'row chips');
  licRow.setAttribute('role', 'group');
  licRow.setAttribute('aria-label', 'License');
  const licText = text('license', 'detLicense', 'Your license terms', { area: true });
  licText.hidden = S.lic !== 'custom';
  for (const [key, label] of LICENCES) {
    licRow.append(chip(label, (S.lic ?? 'ofl') === key, () => {
      S.lic = key;
      kit.change([], { preview: false });
      for (const b of licRow.querySelectorAll('button')) b.setAttribute('aria-pressed', String(b.dataset.lic === key));
      licText.hidden = key !== 'custom';
    }, { lic: key }));
  }
  const licLab = el('span', 'label', 'License');
  section.replaceChildren(
    card(null, sliders, previews),
    card(null,
      ...creditFields(kit, 'det'),
      text('version', 'detVersion', 'Version'),
      licLab, licRow, licText,
      text('designerURL', 'detURL', 'Designer website (optional)'),
      text('description', 'detDescription', 'Description (optional)', { area: true })),
  );
}

registerScreen(12, drawDetails);
