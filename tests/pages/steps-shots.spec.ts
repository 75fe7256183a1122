// Pictures of the step screens, light and dark, for the docs folder; fails on any page error.
import { test, expect } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { letterGlyphs, openStep } from './steps-support';

const DOCS = fileURLToPath(new URL('../../docs/studio/', import.meta.url));

const PROJECT = {
  v: 3,
  name: 'Marigold',
  fam: { base: 400, weights: [400, 700], italic: true, slant: 12, delta: {} },
  designer: 'Ada Lane',
  guide: 'sans',
  glyphs: letterGlyphs(),
  kern: [{ a: 65, b: 86, v: -40 }, { a: 84, b: 111, v: -60 }],
  ligs: [{ id: 'lig0001', seq: [102, 105], g: null }],
  alts: [{ id: 'alt0001', cp: 97, g: null }],
  tryText: 'Hello Ava, note the row of lines.',
};
const NAMES: Record<number, string> = { 0: 'name', 1: 'style', 2: 'characters', 3: 'lines', 8: 'spacing', 9: 'kerning', 10: 'features', 11: 'family', 12: 'details', 13: 'download' };

test.describe.configure({ timeout: 60_000 });

for (const dark of [false, true]) {
  for (const step of [0, 1, 2, 3, 8, 9, 10, 11, 12, 13]) {
    test(`step ${step} ${NAMES[step]}${dark ? ', dark' : ''}`, async ({ page }) => {
      const errors = await openStep(page, { step, project: PROJECT, dark, height: 1000 });
      await page.waitForTimeout(900);
      await page.screenshot({ path: `${DOCS}step-${step}-${NAMES[step]}${dark ? '-dark' : ''}.png`, fullPage: true });
      expect(errors).toEqual([]);
    });
  }
}
