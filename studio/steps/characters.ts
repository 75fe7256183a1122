// Step 2, Characters: the language presets, the sets by group, building from parts,
// other characters to add, and the count. None of it rebuilds the preview font.
import { CHAR_SETS, PRESETS } from '../glyphs/charsets';
import { recipeOf } from '../glyphs/recipes';
import type { FontProject } from '../engine/types';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { card, chip, cutChars, el, toggle } from './ui';

export const EXTRA_MAX = 2000;

/** How many distinct code points a preset covers. */
export function presetCount(key: string): number {
  const p = PRESETS.find((x) => x.key === key);
  if (!p) return 0;
  const seen = new Set<number>();
  for (const s of CHAR_SETS) if (p.sets.includes(s.key)) for (const cp of s.cps) seen.add(cp);
  return seen.size;
}

/** A preset is pressed only while exactly its sets are on. */
export function presetOn(key: string, sets: Record<string, boolean> | undefined): boolean {
  const p = PRESETS.find((x) => x.key === key);
  if (!p) return false;
  return CHAR_SETS.every((s) => !!sets?.[s.key] === p.sets.includes(s.key));
}

/** The count line under the characters. */
export function countLine(list: number[], p: FontProject): string {
  let text = list.length + ' characters, plus the space.';
  if (p.auto !== false) {
    const built = list.filter((cp) => recipeOf(cp) && !p.glyphs?.[String(cp)]).length;
    text += ' ' + built + ' of them are built from parts, so you draw about ' + (list.length - built) + '.';
  }
  return text;
}

export function drawCharacters(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  if (!S.sets || typeof S.sets !== 'object') S.sets = {};
  const presetRow = el('div', 'row chips');
  presetRow.setAttribute('role', 'group');
  presetRow.setAttribute('aria-label', 'Presets');
  const count = el('p', 'sCount');
  count.id = 'charCount';
  const switches = new Map<string, HTMLInputElement>();

  const refresh = (): void => {
    for (const b of presetRow.querySelectorAll<HTMLButtonElement>('button')) b.setAttribute('aria-pressed', String(presetOn(b.dataset.preset ?? '', S.sets)));
    for (const [k, input] of switches) input.checked = !!S.sets?.[k];
    count.textContent = countLine(kit.glyphs.charList(), S);
  };
  const changed = (): void => {
    kit.change(undefined, { preview: false });
    refresh();
  };

  for (const p of PRESETS) {
    const b = chip('', false, () => {
      const next: Record<string, boolean> = {};
      for (const s of CHAR_SETS) next[s.key] = p.sets.includes(s.key);
      S.sets = next;
      changed();
    }, { preset: p.key });
    b.append(el('span', '', p.title), el('small', 'chip-n', String(presetCount(p.key))));
    presetRow.append(b);
  }

  const groups: HTMLElement[] = [];
  let last = '';
  let box: HTMLElement | null = null;
  for (const s of CHAR_SETS) {
    if (s.group !== last) {
      last = s.group;
      box = el('div', 'setGroup');
      box.append(el('h3', 'setGroup-h', s.group));
      groups.push(box);
    }
    const row = toggle('set-' + s.key, s.title, s.sample + ' · ' + s.cps.length, !!S.sets[s.key], (v) => {
      S.sets = { ...S.sets, [s.key]: v };
      changed();
    });
    row.dataset.set = s.key;
    switches.set(s.key, row.querySelector('input') as HTMLInputElement);
    box?.append(row);
  }

  const build = toggle('setAuto', 'Build accented letters and similar characters from parts',
    'é is made from e and ´, ² from 2, „ from two commas. Draw any of them yourself to replace the built one.', S.auto !== false, (v) => {
      S.auto = v;
      changed();
    });

  const extra = el('textarea', 'sExtra');
  extra.id = 'extraChars';
  extra.rows = 2;
  extra.spellcheck = false;
  extra.value = S.extra ?? '';
  extra.addEventListener('input', () => {
    const v = cutChars(extra.value, EXTRA_MAX);
    if (v !== extra.value) extra.value = v;
    S.extra = v;
    changed();
  });
  const extraLab = el('label', 'label', 'Other characters to add');
  extraLab.htmlFor = 'extraChars';

  section.replaceChildren(
    card('Presets', presetRow),
    card('Character sets', ...groups),
    card('Building', build),
    card(null, extraLab, extra, count),
  );
  refresh();
}

registerScreen(2, drawCharacters);
