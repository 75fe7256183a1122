import { describe, expect, it } from 'vitest';
import { chooseMotion, fieldMs, fieldText, hasMotion, menuGroups, motionName } from './editing';

describe('the editor\'s motion controls', () => {
  it('know when a document has motion: a layer shown that moves or is a video', () => {
    const m = { type: 'fade', start: 0, dur: 700 };
    const rows: [Parameters<typeof hasMotion>[0], boolean][] = [
      [[], false],
      [null, false],
      [[{ kind: 'text', motion: null }, { kind: 'image' }], false],
      [[{ kind: 'text', motion: m }], true],
      [[{ kind: 'text', motion: m, hidden: true }], false],
      [[{ kind: 'video', motion: null }], true],
      [[{ kind: 'video', hidden: true }], false],
    ];
    for (const [layers, want] of rows) expect([layers, hasMotion(layers)]).toEqual([layers, want]);
  });

  it('group the types: four that come in for any layer, and the letters\' four for text', () => {
    expect(menuGroups('shape')).toEqual([{ heading: 'Comes in', types: [{ type: 'fade', name: 'Fade in' }, { type: 'rise', name: 'Rise' }, { type: 'pop', name: 'Pop' }, { type: 'slide', name: 'Slide in' }] }]);
    expect(menuGroups('text').map((g) => [g.heading, g.types.map((t) => t.name)])).toEqual([
      ['Comes in', ['Fade in', 'Rise', 'Pop', 'Slide in']],
      ['Letters', ['Write on', 'Wave', 'Bounce', 'Typewriter']],
    ]);
    expect([motionName(null), motionName({ type: 'wave', start: 0, dur: 1 }), motionName({ type: 'spin', start: 0, dur: 1 })]).toEqual(['No motion', 'Wave', 'No motion']);
  });

  it('keep the start a layer had and take the new type\'s own length', () => {
    expect(chooseMotion({ type: 'fade', start: 1500, dur: 9000 }, 'write', 'text')).toEqual({ type: 'write', start: 1500, dur: 2400 });
    expect(chooseMotion(null, 'pop', 'image')).toEqual({ type: 'pop', start: 0, dur: 650 });
    expect(chooseMotion({ type: 'fade', start: 999999.6, dur: 1 }, 'rise', 'shape')).toEqual({ type: 'rise', start: 120000, dur: 800 });
    expect(chooseMotion(null, 'wave', 'shape')).toBeNull();
    expect(chooseMotion({ type: 'fade', start: 10, dur: 700 }, null, 'text')).toBeNull();
    expect(chooseMotion(null, 'constructor', 'text')).toBeNull();
  });

  it('read Starts and Takes in seconds, rounded to milliseconds and clamped', () => {
    const rows: [string, 'start' | 'dur', number][] = [
      ['1.5', 'start', 1500], ['0,25', 'start', 250], ['-3', 'start', 0], ['500', 'start', 120000], ['abc', 'start', 0], ['', 'start', 0],
      ['2.4', 'dur', 2400], ['0', 'dur', 100], ['0.0004', 'dur', 100], ['61', 'dur', 60000], ['x', 'dur', 100], ['1.2345', 'dur', 1235],
    ];
    for (const [text, field, ms] of rows) expect([text, field, fieldMs(text, field)]).toEqual([text, field, ms]);
    expect([2400, 700, 120000, 0, 1250, 33].map(fieldText)).toEqual(['2.4', '0.7', '120', '0', '1.3', '0']);
  });
});
