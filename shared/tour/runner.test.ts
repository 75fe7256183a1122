import { describe, expect, test } from 'vitest';
import { cardPlace, withoutTour } from './runner';
import { cleanTabs, withOpen } from '../../studio/tabs/list';
import { readPlayback, speedText, humanText, writeTiming, engineDuration } from '../../studio/playback/timing';

const card = { w: 300, h: 200 };
const view = { w: 1200, h: 800 };
const box = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom });

describe('the card goes below, above, right, left, else the corner, docked under 640 px', () => {
  test.each([
    ['below', box(100, 100, 400, 300), { left: 100, top: 312 }],
    ['above', box(100, 500, 400, 700), { left: 100, top: 288 }],
    ['right', box(100, 60, 400, 700), { left: 412, top: 76 }],
    ['left', box(800, 60, 1150, 700), { left: 488, top: 76 }],
    ['corner', box(20, 60, 1180, 780), { left: 888, top: 588 }],
  ] as const)('%s', (place, r, at) => {
    expect(cardPlace(r, card, view)).toEqual({ place, ...at });
  });
  test('kept 12 px inside the window', () => {
    expect(cardPlace(box(1100, 100, 1190, 150), card, view)).toEqual({ place: 'below', left: 888, top: 162 });
  });
  test('docked on a narrow window', () => {
    expect(cardPlace(box(0, 0, 10, 10), card, { w: 639, h: 800 }).place).toBe('docked');
  });
  test('the address loses only the lesson', () => {
    expect(withoutTour('http://x/studio.html?mode=studio&step=9&tour=kerning#a')).toBe('http://x/studio.html?mode=studio&step=9#a');
  });
});

describe('studio tab list', () => {
  test('the open project joins at the front, cut to three; a known one is renamed', () => {
    const three = [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }, { id: 'c', name: 'C' }];
    expect(withOpen(three, { id: 'n', name: 'N' }).map((t) => t.id)).toEqual(['n', 'a', 'b']);
    expect(withOpen(three, { id: 'b', name: 'Bee' })[1]).toEqual({ id: 'b', name: 'Bee' });
    expect(cleanTabs('nope')).toEqual([]);
  });
});

describe('playback settings', () => {
  test.each([
    [undefined, { on: false, speed: 1, human: 0.5 }],
    [{ on: true, speed: 9, human: -1 }, { on: true, speed: 3, human: 0 }],
    [{ speed: 0.33, human: 0.62 }, { on: false, speed: 0.35, human: 0.6 }],
    [{ speed: 'x', human: NaN }, { on: false, speed: 1, human: 0.5 }],
  ])('%j reads as %j', (raw, want) => expect(readPlayback(raw)).toEqual(want));
  test('labels and timing', () => {
    expect([speedText(1), speedText(1.5), speedText(0.25), humanText(0.35)]).toEqual(['1.0×', '1.5×', '0.25×', '35%']);
    expect(writeTiming({ on: true, speed: 2, human: 0.35 }, 5)).toEqual({ length: 1750, stagger: 56, ease: 'linear' });
    expect(writeTiming({ on: true, speed: 1, human: 0.4 }, 1)).toEqual({ length: 1400, stagger: 64, ease: 'smooth' });
    // one letter's write-on ends when the last stroke, 15% longer than its share, ends
    expect(Math.round(engineDuration(1750, 5) * (4 + 1.15) / 5)).toBe(1750);
  });
});
