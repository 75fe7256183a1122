import { describe, expect, it } from 'vitest';
import { askTip, endText, nextText, readOptions } from './options';

describe('zen options and items', () => {
  it.each([
    [null, { font: 'display', tips: false }],
    ['junk', { font: 'display', tips: false }],
    [[1, 2], { font: 'display', tips: false }],
    [{ font: '<b>', tips: 'yes' }, { font: 'display', tips: false }],
    [{ font: 'mix', tips: true }, { font: 'mix', tips: true }],
    [{ font: 'textura' }, { font: 'textura', tips: false }],
  ])('stored %j reads as %j', (raw, want) => expect(readOptions(raw)).toEqual(want));

  it('the same letter or word never comes twice in a row, even when chance says so', () => {
    // a generator stuck on one value would give "a" again and again
    const stuck = () => 0;
    expect(nextText('a', stuck)).not.toBe('a');
    let before: string | null = null;
    for (let i = 0; i < 500; i++) {
      const t = nextText(before);
      expect(t).not.toBe(before);
      before = t;
    }
  });

  it('the tip asked for is never the one held', () => {
    for (const r of [0, 0.34, 0.7, 0.999]) for (const held of ['pen', 'brush', 'nib'] as const) expect(askTip(held, () => r)).not.toBe(held);
  });

  it('the end says whole or broken, with the counts', () => {
    expect(endText(true, 1, '', 300)).toEqual({ head: 'five minutes, unbroken.', line: '1 letter or word. Today counts.' });
    expect(endText(false, 12, 'You left the page.', 299).line).toBe('You left the page. 4:59 of 5:00, 12 letters. Begin again when you are ready.');
  });

});
