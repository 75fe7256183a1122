import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { accuracy, addTry, chamfer, letterPoints, N, readTries, stemRadius, thin, type StrokePoint, type Try } from './mevsme-core';

/** A letter-like mask: a ring (an "o") with a stem on its right (an "a"), 96 by 96. */
function letterA(): Uint8Array {
  const m = new Uint8Array(N * N);
  for (let y = 0; y < N; y++) for (let x = 0; x < N; x++) {
    const r = Math.hypot(x - 44, y - 56);
    if ((r >= 14 && r <= 24) || (x >= 62 && x <= 71 && y >= 24 && y <= 80)) m[y * N + x] = 1;
  }
  return m;
}

/** Strokes drawn as discs along a path, as a pen of that radius would ink them. */
function ink(path: Array<[number, number]>, radius: number): Uint8Array {
  const m = new Uint8Array(N * N);
  for (let k = 0; k + 1 < path.length; k++) {
    const [x0, y0] = path[k], [x1, y1] = path[k + 1];
    const steps = Math.ceil(Math.hypot(x1 - x0, y1 - y0)) + 1;
    for (let s = 0; s <= steps; s++) {
      const cx = x0 + ((x1 - x0) * s) / steps, cy = y0 + ((y1 - y0) * s) / steps;
      for (let y = Math.floor(cy - radius); y <= cy + radius; y++) for (let x = Math.floor(cx - radius); x <= cx + radius; x++) {
        if (x >= 0 && y >= 0 && x < N && y < N && Math.hypot(x - cx, y - cy) <= radius) m[y * N + x] = 1;
      }
    }
  }
  return m;
}

// numpy and scipy are not installed here: the same two-pass chamfer, written in plain Python.
const PY_CHAMFER = `
import json, sys
n, bits = json.load(sys.stdin)
INF = float('inf'); D = 1.414
d = [INF if b else 0.0 for b in bits]
def at(x, y):
    return 0.0 if x < 0 or y < 0 or x >= n or y >= n else d[y * n + x]
for y in range(n):
    for x in range(n):
        i = y * n + x
        if d[i]:
            d[i] = min(d[i], at(x-1, y) + 1, at(x, y-1) + 1, at(x-1, y-1) + D, at(x+1, y-1) + D)
for y in range(n - 1, -1, -1):
    for x in range(n - 1, -1, -1):
        i = y * n + x
        if d[i]:
            d[i] = min(d[i], at(x+1, y) + 1, at(x, y+1) + 1, at(x+1, y+1) + D, at(x-1, y+1) + D)
print(json.dumps([round(v, 4) for v in d]))
`;

describe('the distance transform', () => {
  const mask = letterA();
  const d = chamfer(mask);

  it('agrees with a plain Python chamfer', () => {
    const py = JSON.parse(execFileSync('python3', ['-c', PY_CHAMFER], { input: JSON.stringify([N, Array.from(mask)]), encoding: 'utf8' })) as number[];
    let worst = 0;
    for (let i = 0; i < N * N; i++) worst = Math.max(worst, Math.abs(py[i] - d[i]));
    expect(worst).toBeLessThan(1e-3);
  });

  it('is within 9% of the Euclidean distance to the nearest empty pixel', () => {
    const empty: Array<[number, number]> = [];
    for (let y = -1; y <= N; y++) for (let x = -1; x <= N; x++) if (x < 0 || y < 0 || x >= N || y >= N || !mask[y * N + x]) empty.push([x, y]);
    let worst = 0;
    for (let y = 0; y < N; y++) for (let x = 0; x < N; x++) {
      if (!mask[y * N + x]) continue;
      let e = Infinity;
      for (const [ex, ey] of empty) e = Math.min(e, Math.hypot(ex - x, ey - y));
      worst = Math.max(worst, Math.abs(d[y * N + x] - e) / e);
    }
    expect(worst).toBeLessThan(0.09);
    expect(stemRadius(mask)).toBeGreaterThan(4);
  });
});

describe('accuracy', () => {
  const letter = letterA();
  const ring: Array<[number, number]> = Array.from({ length: 41 }, (_, i) => [44 + 19 * Math.cos((i / 40) * 2 * Math.PI), 56 + 19 * Math.sin((i / 40) * 2 * Math.PI)]);
  const traced = ink([...ring], 5);
  const stem = ink([[66.5, 24], [66.5, 80]], 5);
  for (let i = 0; i < N * N; i++) traced[i] |= stem[i];

  it('a traced letter scores high; one short neat stroke scores low; nothing drawn scores 0', () => {
    expect(accuracy(letter, traced)).toBeGreaterThan(0.85);
    const short = ink([[66.5, 30], [66.5, 50]], 5);
    expect(accuracy(letter, short)).toBeLessThan(0.25);
    expect(accuracy(letter, new Uint8Array(N * N))).toBe(0);
    expect(accuracy(new Uint8Array(N * N), traced)).toBe(0);
  });

  it('points: quick letters up to 1.25 times, slow ones half', () => {
    expect(letterPoints(0.8, 0.1)).toBe(Math.round(0.8 * 123.125));
    expect(letterPoints(0.8, 12)).toBe(40);
    expect(letterPoints(0.8, 30)).toBe(40);
  });
});

describe('tries on the device', () => {
  const aTry = (at: number, points = 10): Try => ({ pts: 50, acc: 60, secs: 2.1, at, s: [Array.from({ length: points }, (_, i) => [i, i, i * 10] as StrokePoint)] });

  it('the 13th try drops the oldest', () => {
    let all = {};
    for (let i = 1; i <= 13; i++) all = addTry(all, 'a|Lora', aTry(i));
    const list = (all as Record<string, Try[]>)['a|Lora'];
    expect(list).toHaveLength(12);
    expect(list[0].at).toBe(2);
    expect(list[11].at).toBe(13);
  });

  it('a try keeps at most 300 points, every stroke keeping its last', () => {
    const strokes = [Array.from({ length: 700 }, (_, i) => [i % 1000, 5, i] as StrokePoint), Array.from({ length: 301 }, (_, i) => [5, i, 7000 + i] as StrokePoint)];
    const t = thin(strokes);
    expect(t.reduce((s, st) => s + st.length, 0)).toBeLessThanOrEqual(300);
    expect(t[0][t[0].length - 1]).toEqual(strokes[0][699]);
    expect(t[1][t[1].length - 1]).toEqual(strokes[1][300]);
    // under the limit, every other point and the last
    expect(thin([strokes[1].slice(0, 5)])).toEqual([[strokes[1][0], strokes[1][2], strokes[1][4]]]);
  });

  it('past the storage limit the oldest tries across all letters go first', () => {
    let all = {};
    all = addTry(all, 'a|Lora', aTry(1, 200));
    all = addTry(all, 'b|Jost', aTry(2, 200));
    const size = JSON.stringify(all).length;
    all = addTry(all, 'c|Lora', aTry(3, 200), size + 10);
    expect(Object.keys(all).sort()).toEqual(['b|Jost', 'c|Lora']);
    expect(JSON.stringify(all).length).toBeLessThanOrEqual(size + 10);
  });

  it('stored text that is not JSON reads as none; tries holding non-numbers are cleaned or skipped', () => {
    expect(readTries('{not json')).toEqual({});
    expect(readTries('[1,2]')).toEqual({});
    const got = readTries(JSON.stringify({
      'a|Lora': [
        { pts: 'many', acc: 1, secs: 1, at: 1, s: [] },
        { pts: 5, acc: 50, secs: 1.2, at: 2, s: [[[1, 2, 3], ['x', 2, 3], [4, null, 5], [2000, -5, 9]], 'junk'] },
      ],
      'not a key': [{ pts: 5, acc: 50, secs: 1, at: 1, s: [] }],
    }));
    expect(got).toEqual({ 'a|Lora': [{ pts: 5, acc: 50, secs: 1.2, at: 2, s: [[[1, 2, 3], [1000, 0, 9]]] }] });
  });
});
