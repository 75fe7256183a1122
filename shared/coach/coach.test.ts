import { describe, expect, it } from 'vitest';
import { tourCanShow } from './coach';

const win = (webdriver: boolean, items: Record<string, string>, broken = false) => ({
  navigator: { webdriver },
  get localStorage() {
    if (broken) throw new Error('denied');
    return { getItem: (k: string) => (k in items ? items[k] : null) };
  },
}) as unknown as Window;

describe('whether the studio tour can show', () => {
  it.each([
    [false, {}, false, true],
    [false, { 'kernwell:pim-off': '1' }, false, false],
    [false, { 'kernwell:pim-off': '0' }, false, true],
    [true, {}, false, false],
    [true, { 'kernwell:tips-test': '1' }, false, true],
    [true, { 'kernwell:tips-test': '1', 'kernwell:pim-off': '1' }, false, false],
    [false, {}, true, true],
  ])('webdriver %s, storage %j, failing %s → %s', (wd, items, broken, want) => {
    expect(tourCanShow(win(wd, items, broken))).toBe(want);
  });
});
