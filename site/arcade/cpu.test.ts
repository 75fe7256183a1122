// Computer players: the same seed gives the same race; over many seeds each
// belt types at its own speed; the lookup rises to every character.
import { describe, expect, test } from 'vitest';
import { BELTS, BELT_ORDER, plan } from './cpu';
import { cpuSeat, raceSeed, SEED_LIMIT } from './room';
import { raceWords } from './race';
import { WORDS } from './words';

const words = raceWords(12345, WORDS);

describe('plan', () => {
  test('the same seed and words give the same at values; another seed does not', () => {
    const a = plan({ belt: 'green', seed: 777, words });
    const b = plan({ belt: 'green', seed: 777, words });
    const c = plan({ belt: 'green', seed: 778, words });
    const times = Array.from({ length: 300 }, (_, i) => i * 100);
    expect(times.map(a.at)).toEqual(times.map(b.at));
    expect(times.map(a.at)).not.toEqual(times.map(c.at));
  });

  test.each(BELT_ORDER)('%s belt: over 1,000 seeds the mean typed speed is within 2 percent of its own, form within 0.92 to 1.08', (belt) => {
    let sum = 0;
    for (let s = 1; s <= 1000; s++) {
      const p = plan({ belt, seed: s * 7919, words });
      const chars = p.keys.length;
      const speed = chars / 5 / ((p.keys[chars - 1] - p.react) / 60000);
      sum += speed;
      expect(p.form).toBeGreaterThanOrEqual(0.92);
      expect(p.form).toBeLessThanOrEqual(1.08);
      const [lo, hi] = BELTS[belt].react;
      expect(p.react).toBeGreaterThanOrEqual(lo);
      expect(p.react).toBeLessThanOrEqual(hi);
    }
    expect(Math.abs(sum / 1000 / BELTS[belt].wpm - 1)).toBeLessThan(0.02);
  });

  test('at is 0 before the reaction, never falls, and ends at every character', () => {
    for (const [belt, seed] of [['white', 1], ['black', 0], ['purple', 99]] as const) {
      const p = plan({ belt, seed, words });
      const total = words.reduce((s, w) => s + w.length + 1, 0);
      expect(p.keys.length).toBe(total);
      expect(p.at(0)).toBe(0);
      expect(p.at(p.react - 0.001)).toBe(0);
      let prev = 0;
      for (let t = 0; t <= p.keys[total - 1] + 500; t += 37) {
        const v = p.at(t);
        expect(v).toBeGreaterThanOrEqual(prev);
        prev = v;
      }
      expect(p.at(p.keys[total - 1])).toBe(total);
      expect(p.at(1e12)).toBe(total);
      // Exactly at a key, that key counts.
      expect(p.at(p.keys[9])).toBe(10);
      expect(p.at(Number.NaN)).toBe(0);
    }
  });

  test('an unknown belt races green; speeds are kept within 5 to 300; no words race "typing"', () => {
    expect(plan({ belt: 'purple', seed: 5, words }).wpm).toBe(42);
    expect(plan({ belt: 'black', wpm: 1e9, seed: 5, words }).wpm).toBe(300);
    expect(plan({ belt: 'black', wpm: 2, seed: 5, words }).wpm).toBe(5);
    expect(plan({ seed: 5, words: [] }).keys.length).toBe(7);
  });
});

test('seeds are unsigned and below 10^9 at every time and player id', () => {
  const ids = ['a', 'zzzzzzzz', '0', 'Q9x8w7v6u5t4s3r2', 'abc123xy'];
  for (const id of ids) {
    for (const t of [0, 1, 0xffffff, 0x1000000, Date.UTC(2026, 11, 13), 2 ** 52, -5]) {
      const s0 = raceSeed(t, id);
      expect(Number.isInteger(s0) && s0 >= 0 && s0 < SEED_LIMIT).toBe(true);
      for (let k = 0; k < 5; k++) {
        const c = cpuSeat(s0, k, 'black');
        expect(c.seed >= 0 && c.seed < SEED_LIMIT && Number.isInteger(c.seed)).toBe(true);
      }
    }
  }
  expect([0, 1, 2, 3, 4].map((k) => cpuSeat(1, k, 'green').belt)).toEqual(['green', 'black', 'white', 'green', 'black']);
});
