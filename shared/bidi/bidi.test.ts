import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { bidiClass, bidiLevels, needsBidi, visualOrder } from './bidi';

// The standard's own test file (Debian's unicode-data package): every line
// gives code points, a paragraph direction, the levels and the order shown.
const FILE = '/usr/share/unicode/BidiCharacterTest.txt';

describe('the bidirectional algorithm', () => {
  it('agrees with every case of the standard\'s character test file', () => {
    const lines = readFileSync(FILE, 'utf8').split('\n').filter((l) => l && !l.startsWith('#'));
    expect(lines.length).toBeGreaterThan(90000);
    const wrong: string[] = [];
    for (const line of lines) {
      const [cpsText, dirText, paraText, levelsText, orderText] = line.split(';');
      const cps = cpsText.trim().split(' ').map((h) => parseInt(h, 16));
      const dir = dirText === '2' ? 'auto' : (Number(dirText) as 0 | 1);
      const got = bidiLevels(cps, dir);
      const levels = got.levels.map((l) => (l < 0 ? 'x' : String(l))).join(' ');
      const order = visualOrder(got.levels).join(' ');
      if (String(got.paragraph) !== paraText || levels !== levelsText.trim() || order !== orderText.trim()) {
        wrong.push(`${line}\n  got ${got.paragraph}; ${levels}; ${order}`);
      }
    }
    expect(wrong.slice(0, 5).join('\n'), `${wrong.length} of ${lines.length} differ`).toBe('');
  });

  it.each([
    [0x41, 'L'], [0x5d0, 'R'], [0x627, 'AL'], [0x661, 'AN'], [0x31, 'EN'], [0x20, 'WS'], [0x200f, 'R'], [0x2067, 'RLI'], [0x5ff, 'R'], [0x10ffff, 'BN'], [0xe0001, 'BN'],
  ])('reads the class of U+%s', (cp, cls) => {
    expect(bidiClass(cp)).toBe(cls);
  });

  it('needs the algorithm only for right-to-left letters, Arabic numbers and formatting characters', () => {
    expect(needsBidi('hello, world 123')).toBe(false);
    expect(needsBidi('שלום')).toBe(true);
    expect(needsBidi('a\u202eb')).toBe(true);
  });
});
