// Step 8, Spacing: monospacing and its width, or the room beside letters and the
// word space; a sample in the preview font.
import { SPACING_SAMPLES } from './data';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { card, chip, el, inFont, slider, toggle } from './ui';
import { MISSING_LEAD, missingNote } from './missing';

export const EMPTY_SAMPLE = 'Add drawings in step 5 or 6 to see them here.';

/** True when at least one character has an outline. */
export const fontHasInk = (kit: ScreenKit): boolean => kit.glyphs.charList().some((cp) => kit.glyphs.outlineOf(cp));

export function drawSpacing(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const mono = toggle('monoSw', 'Every character the same width', 'Monospaced, like a typewriter or code editor', !!S.mono, (v) => {
    S.mono = v;
    kit.change(undefined, { redraw: true });
  });
  const parts: HTMLElement[] = [mono];
  if (S.mono) {
    parts.push(slider('monoW', 'Width of every character', 300, 1000, 10, S.monoW ?? 600, (v) => {
      S.monoW = v;
      kit.change();
    }));
  } else {
    parts.push(slider('sideW', 'Space on each side of a letter', 0, 200, 5, S.side ?? 50, (v) => {
      S.side = v;
      kit.change();
    }));
    parts.push(slider('wordW', 'Space between words', 100, 600, 10, S.word ?? 250, (v) => {
      S.word = v;
      kit.change();
    }));
    parts.push(el('p', 'muted', 'Letters you spaced one by one keep their own settings.'));
  }
  const idx = Number.isInteger(S.spaceSample) && S.spaceSample! >= 0 && S.spaceSample! < SPACING_SAMPLES.length ? S.spaceSample! : 0;
  const chips = el('div', 'row chips');
  SPACING_SAMPLES.forEach(([label], i) => chips.append(chip(label, i === idx, () => {
    S.spaceSample = i;
    kit.change([], { preview: false, redraw: true });
  })));
  const ink = fontHasInk(kit);
  const sample = ink ? inFont(el('p', 'spaceSample', SPACING_SAMPLES[idx][1]), S) : el('p', 'muted', EMPTY_SAMPLE);
  sample.id = 'spaceSample';
  const note = missingNote(kit, SPACING_SAMPLES[idx][1], kit.editStyle(), MISSING_LEAD);
  note.id = 'spaceMissing';
  if (!ink) note.hidden = true;
  section.replaceChildren(card(null, ...parts), card('Sample', chips, sample, note));
}

registerScreen(8, drawSpacing);
