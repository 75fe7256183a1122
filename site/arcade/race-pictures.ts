// The race's two pictures: places over time, one line per racer drawn on, and
// the rhythm fingerprint, one spoke a key. Both answer SVG markup built from
// numbers and escaped names only.

export interface PlaceLine {
  name: string;
  me: boolean;
  /** place at each whole second, from 1 */
  places: number[];
}

const f1 = (n: number): string => (Math.round(n * 10) / 10).toString();

/** "Place over time": width within 320 to 1200, height 30 + 34 × racers, places numbered down the left. */
export function placesChart(lines: readonly PlaceLine[], width: number, esc: (s: string) => string): string {
  const W = Math.max(320, Math.min(1200, Math.round(width)));
  const n = lines.length;
  const H = 30 + 34 * n;
  const left = 30;
  const right = W - 180;
  const y = (place: number): number => 15 + 34 * (place - 1) + 17;
  let out = `<svg class="rc-chart" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" role="img" aria-label="Place over time">`;
  for (let p = 1; p <= n; p++) out += `<text class="rc-axis" x="10" y="${f1(y(p) + 5)}">${p}</text>`;
  lines.forEach((l, i) => {
    const secs = l.places.length - 1;
    const x = (s: number): number => left + (secs > 0 ? (s / secs) * (right - left) : 0);
    const pts: string[] = [];
    l.places.forEach((p, s) => {
      if (typeof p === 'number' && p >= 1) pts.push(f1(x(s)) + ',' + f1(y(p)));
    });
    if (!pts.length) return;
    const lastPlace = l.places[l.places.length - 1] ?? n;
    out += `<polyline class="rc-trace${l.me ? ' me' : ''}" pathLength="1" style="--i:${i}" points="${pts.join(' ')}"/>`;
    out += `<text class="rc-end${l.me ? ' me' : ''}" x="${f1(right + 8)}" y="${f1(y(lastPlace) + 5)}">${esc(l.name)}</text>`;
  });
  return out + '</svg>';
}

/** A percentile of sorted numbers (nearest rank). */
const pct = (sorted: readonly number[], q: number): number => sorted[Math.min(sorted.length - 1, Math.max(0, Math.round(q * (sorted.length - 1))))];

/** The rhythm fingerprint's inner markup in a 300 by 300 square: the gaps (each capped at 1500 ms, the first 140) as spokes. */
export function fingerprint(gapsIn: readonly number[]): string {
  const gaps = gapsIn.slice(0, 140).map((g) => Math.min(1500, Math.max(0, Number(g) || 0)));
  const n = gaps.length;
  if (!n) return '';
  const sorted = gaps.slice().sort((a, b) => a - b);
  const lo = pct(sorted, 0.05);
  const hi = pct(sorted, 0.95);
  let out = '<g class="rc-spokes" stroke="currentColor" stroke-linecap="round" stroke-width="2">';
  gaps.forEach((g, k) => {
    const pos = hi > lo ? Math.min(1, Math.max(0, (g - lo) / (hi - lo))) : 0.5;
    const len = 26 + 112 * pos;
    const ang = (k / n) * 2 * Math.PI;
    const x = 150 + Math.sin(ang) * len;
    const y = 150 - Math.cos(ang) * len;
    out += `<line x1="150" y1="150" x2="${f1(x)}" y2="${f1(y)}"/>`;
  });
  return out + '</g><circle cx="150" cy="150" r="8" fill="currentColor"/>';
}
