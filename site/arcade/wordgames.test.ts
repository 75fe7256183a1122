import { describe, expect, it } from 'vitest';
import { PIM_WORDS } from './pim-words';
import {
  callLine, dictionary, dropDistance, emptyBoard, endLabel, fits, lock, newPiece, rowWords, scoreRows, turn, turned,
  gravityMs, levelOf, WORDFALL_STATS, type Board,
} from './wordfall';
import { COMPOUNDS, TRAPS, cutWord, liangBarsky, nextCombo, typedMatch, NINJA_STATS, type WordBox } from './ninja';
import type { RunEvent } from './types';

const dict = dictionary(PIM_WORDS);

describe('the dictionary', () => {
  it('has its counts by length, no duplicates, lower-case a to z only, and "sun" and "light"', () => {
    const words = PIM_WORDS.split(' ');
    expect(words).toHaveLength(5277);
    expect(new Set(words).size).toBe(5277);
    const by: Record<number, number> = {};
    for (const w of words) {
      expect(w).toMatch(/^[a-z]{3,7}$/);
      by[w.length] = (by[w.length] ?? 0) + 1;
    }
    expect(by).toEqual({ 3: 421, 4: 1059, 5: 1203, 6: 1330, 7: 1264 });
    expect(dict.has('sun') && dict.has('light')).toBe(true);
  });

  it('a missing or malformed dictionary reads as empty', () => {
    for (const v of [undefined, null, 42, {}]) expect(dictionary(v).size).toBe(0);
  });
});

describe('Wordfall rows', () => {
  it('a "sunlight" row scores 69: sun 9, light 50, and 10 for the row', () => {
    const r = scoreRows(['sunlight'], dict);
    expect(r.words).toEqual(['sun', 'light']);
    expect(r.points).toBe(69);
    expect(callLine(r.words, 1, r.points)).toBe('sun · light  +69');
  });

  it('two rows cleared at once add 40, not 20', () => {
    const none = new Set<string>();
    expect(scoreRows(['xqzxqzxq', 'qzxqzxqz'], none).points).toBe(40);
    expect(scoreRows(['xqzxqzxq'], none).points).toBe(10);
  });

  it('a full row holding no word scores only for the row, and the call says so', () => {
    const r = scoreRows(['qqqqqqqq'], dict);
    expect(r).toEqual({ words: [], points: 10 });
    expect(callLine([], 1, 10)).toBe('+10');
    expect(callLine([], 2, 40)).toBe('2 rows  +40');
  });

  it.each([
    // row, dictionary, words kept
    ['catalogx', ['cat', 'catalog', 'log', 'tal'], ['catalog']],
    ['sunlight', ['sun', 'light', 'unli'], ['sun', 'light']],
    ['abcdefgh', ['abc', 'bcd'], ['abc']],
    ['abcdefgh', ['bcd', 'cde', 'efg'], ['bcd', 'efg']],
    ['xxartxxx', ['art'], ['art']],
    ['xxxxxxxx', ['art'], []],
    ['tentoten', ['ten', 'tent', 'toten', 'tot'], ['ten', 'toten']],
    ['sunlight', [], []],
  ])('%s with %j keeps %j', (row, words, kept) => {
    expect(rowWords(row, new Set(words)).map((f) => f.w)).toEqual(kept);
  });
});

describe('Wordfall pieces', () => {
  it('the O never turns', () => {
    const b = emptyBoard(14);
    const p = newPiece('O', 'word', 0);
    const before = JSON.stringify(p);
    expect(turn(b, p)).toBe(false);
    expect(JSON.stringify(p)).toBe(before);
  });

  it('a turn maps (x, y) to (-y, x), shifted to 0, and the letters turn with their cells', () => {
    expect(turned([[0, 0], [1, 0], [2, 0], [3, 0]])).toEqual([[3, 0], [3, 1], [3, 2], [3, 3]].map(([x, y]) => [x - 3, y]));
    const p = newPiece('L', 'type', 0);
    const letterAt = (q: typeof p) => Object.fromEntries(q.cells.map((c, i) => [c.join(','), q.letters[i]]));
    expect(letterAt(p)).toEqual({ '0,0': 't', '0,1': 'y', '0,2': 'p', '1,2': 'e' });
    turn(emptyBoard(14), p);
    // (0,0)->(0,0)+2 (x shifted), (0,1)->(-1,0)... the letters stay on the cells they moved with.
    expect(letterAt(p)).toEqual({ '2,0': 't', '1,0': 'y', '0,0': 'p', '0,1': 'e' });
  });

  it('a piece against the wall turns when a kick of up to two columns makes room', () => {
    // A T standing upright against the right wall: turning it flat needs one column to the left.
    const b = emptyBoard(14);
    const p = newPiece('T', 'word', 0);
    turn(b, p);
    p.x = 6;
    expect(Math.max(...p.cells.map(([cx]) => p.x + cx))).toBe(7);
    const q = { ...p, cells: p.cells.map((c) => [...c] as [number, number]) };
    expect(turn(b, q)).toBe(true);
    expect(q.x).toBe(5);
    // With the cell a kick of one would need taken, only a kick of two makes room.
    b[0][6] = 'z';
    expect(turn(b, p)).toBe(true);
    expect(p.x).toBe(4);
    // Walled in on both sides nothing fits, and the piece stays as it was.
    const c = emptyBoard(14);
    const r = newPiece('I', 'word', 0);
    turn(c, r);
    r.x = 7;
    const before = JSON.stringify(r);
    expect(turn(c, r)).toBe(false);
    expect(JSON.stringify(r)).toBe(before);
  });

  it('fits, drops and locks within the board; a new piece that does not fit ends the run', () => {
    const b: Board = emptyBoard(4);
    const p = newPiece('I', 'word', 0);
    expect(dropDistance(b, p)).toBe(3);
    expect(fits(b, p.cells, p.x, -1)).toBe(true); // above the board is allowed
    expect(fits(b, p.cells, -1, 0)).toBe(false);
    expect(fits(b, p.cells, 5, 0)).toBe(false);
    p.y = 0;
    lock(b, p);
    expect(b[0].slice(2, 6).join('')).toBe('word');
    expect(fits(b, newPiece('T', 'ward', 0).cells, 2, 0)).toBe(false);
    expect(endLabel(3, 5, 'light')).toBe('3 rows, 5 words, longest LIGHT.');
    expect(endLabel(0, 0, '')).toBe('0 rows, 0 words.');
  });

  it('gravity by level', () => {
    expect([1, 2, 10, 20].map(gravityMs)).toEqual([820, 745, 145, 140]);
    expect([0, 5, 6, 13].map(levelOf)).toEqual([1, 1, 2, 3]);
  });
});

describe('Word Ninja cuts', () => {
  it('has 81 compounds and the 12 traps', () => {
    expect(COMPOUNDS).toHaveLength(81);
    expect(new Set(COMPOUNDS.map((p) => p.join(''))).size).toBe(81);
    expect(TRAPS.map((t) => t.word)).toEqual(['carpet', 'season', 'target', 'office', 'hamlet', 'island', 'button', 'heart', 'together', 'mushroom', 'pirate', 'kidney']);
  });

  it.each([
    // segment, box, expected [t0, t1] or null
    ['through, left to right', [-10, 5, 20, 5], [0, 0, 10, 10], [1 / 3, 2 / 3]],
    ['wholly inside', [2, 2, 8, 8], [0, 0, 10, 10], [0, 1]],
    ['wholly outside', [20, 20, 30, 30], [0, 0, 10, 10], null],
    ['parallel, outside', [-5, 12, 15, 12], [0, 0, 10, 10], null],
    ['vertical, through', [5, -10, 5, 30], [0, 0, 10, 10], [0.25, 0.5]],
    ['diagonal, corner miss', [8, -5, 15, 2], [0, 0, 10, 10], null],
    ['a point inside', [5, 5, 5, 5], [0, 0, 10, 10], [0, 1]],
  ])('Liang–Barsky: %s', (_n, [x0, y0, x1, y1], [a, b, c, d], want) => {
    const got = liangBarsky(x0, y0, x1, y1, a, b, c, d);
    if (want === null) expect(got).toBeNull();
    else {
      expect(got![0]).toBeCloseTo(want[0], 9);
      expect(got![1]).toBeCloseTo(want[1], 9);
    }
  });

  // "sun flower": sun is 60 wide, flower 120, the word 40 high.
  const sunflower = (rot = 0): WordBox => ({ x: 100, y: 100, w: 180, h: 40, rot, seam: 60, trap: false });

  it('a vertical swipe through the seam is clean; through the middle of "flower" it is not; a shallow one never is', () => {
    expect(cutWord(sunflower(), 160, 60, 160, 180)).toEqual({ at: 60, clean: true });
    const mid = cutWord(sunflower(), 220, 60, 220, 180)!;
    expect(mid.clean).toBe(false);
    expect(mid.at).toBeCloseTo(120, 6);
    // rise 0.5 of the run, through the seam's middle point
    const shallow = cutWord(sunflower(), 160 - 40, 120 - 20, 160 + 40, 120 + 20)!;
    expect(shallow.at).toBeCloseTo(60, 6);
    expect(shallow.clean).toBe(false);
    // rise exactly 0.6 of the run is steep enough
    expect(cutWord(sunflower(), 160 - 50, 120 - 30, 160 + 50, 120 + 30)!.clean).toBe(true);
  });

  it('holds at any spin: the same cut in the word\'s own frame', () => {
    for (const rot of [-25, 10, 45, 90]) {
      const b = sunflower(rot);
      const cx = 190, cy = 120, r = (rot * Math.PI) / 180;
      // the word's vertical line through its seam, turned with the word
      const at = (u: number, v: number): [number, number] => [cx + (u - 90) * Math.cos(r) - (v - 20) * Math.sin(r), cy + (u - 90) * Math.sin(r) + (v - 20) * Math.cos(r)];
      const [x0, y0] = at(60, -30), [x1, y1] = at(60, 70);
      const c = cutWord(b, x0, y0, x1, y1)!;
      expect(c.clean).toBe(true);
      expect(c.at).toBeCloseTo(60, 6);
      const [x2, y2] = at(120, -30), [x3, y3] = at(120, 70);
      expect(cutWord(b, x2, y2, x3, y3)!.clean).toBe(false);
    }
  });

  it('a trap never cuts cleanly; a swipe of no length and one that misses never cut', () => {
    expect(cutWord({ ...sunflower(), trap: true }, 160, 60, 160, 180)!.clean).toBe(false);
    expect(cutWord(sunflower(), 160, 120, 160, 120)).toBeNull();
    expect(cutWord(sunflower(), 160, 10, 160, 90)).toBeNull();
    // within the 4 px margin still hits
    expect(cutWord(sunflower(), 160, 60, 160, 97)).not.toBeNull();
  });

  it('combos, and typing with and without the space', () => {
    expect(nextCombo(0, -1, 1000)).toBe(1);
    expect(nextCombo(2, 1000, 1420)).toBe(3);
    expect(nextCombo(2, 1000, 1421)).toBe(1);
    const stage = [['sun', 'flower'], ['foot', 'ball']] as const;
    expect(typedMatch('Sun   flower', stage)).toEqual({ split: stage[0] });
    expect(typedMatch('sunflower', stage)).toEqual({ whole: stage[0] });
    expect(typedMatch('sun flo', stage)).toBeNull();
  });
});

describe('the word games\' statistics', () => {
  const of = (events: RunEvent[]) => (type: string) => events.filter((e) => e.type === type);
  const run = { start: 0, keys: 0, back: 0, h: 400, events: [] };
  it('Word Ninja measures cuts, combos and traps', () => {
    const ev: RunEvent[] = [
      { type: 'slice', t: 100, ok: true, len: 9, how: 'swipe', combo: 1 },
      { type: 'slice', t: 300, ok: true, len: 8, how: 'keys', combo: 2 },
      { type: 'slice', t: 900, ok: false, len: 8, how: 'swipe', combo: 0 },
      { type: 'avoid', t: 1000, word: 'carpet' },
      { type: 'trap', t: 1200, word: 'heart', how: 'swipe' },
    ];
    expect(NINJA_STATS.measures(run, 30, of(ev))).toEqual({ clean: 2, acc: 67, combo: 2, avoided: 1, traps: 1, typed: 1 });
    const pic = NINJA_STATS.picture!({ score: 30, keys: 0, back: 0, dur: 1200 }, of(ev), { W: 640, H: 200 });
    expect(pic.match(/<circle/g)).toHaveLength(3);
    expect(pic.match(/rp-x/g)).toHaveLength(1);
  });
  it('Wordfall measures rows and words, and draws them as labels', () => {
    const ev: RunEvent[] = [
      { type: 'turn', t: 1 }, { type: 'row', t: 2, words: 2 }, { type: 'word', t: 2, w: 'sun', len: 3 }, { type: 'word', t: 2, w: 'light', len: 5 },
    ];
    const m = WORDFALL_STATS.measures(run, 69, of(ev));
    expect(m).toEqual({ rows: 1, words: 2, longest: 5, turns: 1, list: 'sun light' });
    const pic = WORDFALL_STATS.picture!({ score: 69, keys: 0, back: 0, dur: 2, ...m }, of(ev), { W: 640, H: 200 });
    expect(pic).toContain('width="62"');
    expect(pic).toContain('width="90"');
    expect(WORDFALL_STATS.picture!({ score: 0, keys: 0, back: 0, dur: 1, list: '' }, of([]), { W: 640, H: 200 })).toContain('No words yet');
  });
});
