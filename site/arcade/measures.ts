// What a run was like: the measures of the six typing games, their tiles, the
// stickers a run earns, the comparison with past runs, the sparkline and the
// picture of each run. Pure functions of the run record; the page unit
// (`PimGameStats`) stores and shows them.
import type { EventsOf, GameStatsDeclaration, Measures, PictureSize, StatTile } from '../../types/game-stats';
import type { RunEvent, RunRecord } from './types';

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const round1 = (v: number): number => Math.round(v * 10) / 10;

/** The measures every game shares: score, keys, backspaces and the run's length. */
export function baseMeasures(run: RunRecord | null, score: number): Measures {
  const events = run && Array.isArray(run.events) ? run.events : [];
  const last = events.length ? num(events[events.length - 1].t) : 0;
  return { score: num(score), keys: num(run?.keys), back: num(run?.back), dur: Math.max(1, Math.round(last)) };
}

/** The run's events of one type. */
export function eventsOf(run: RunRecord | null): EventsOf {
  const events = run && Array.isArray(run.events) ? run.events : [];
  return (type) => events.filter((e) => e && e.type === type);
}

// ---- the picture's axes ----

/** The picture size: 640 by 200, or 380 by 200 under a stage narrower than 560 pixels. */
export function pictureSize(stageWidth: number): PictureSize {
  return { W: stageWidth < 560 ? 380 : 640, H: 200 };
}

/** The seconds between time labels: every 1, 2, 5 or 10 for runs up to 5, 12, 40 seconds, and longer. */
export function tickStep(durMs: number): number {
  const s = durMs / 1000;
  return s <= 5 ? 1 : s <= 12 ? 2 : s <= 40 ? 5 : 10;
}

const f1 = (v: number): string => (Math.round(v * 10) / 10).toString();

/** The floor line, and the time axis with whole seconds labelled at y 196. */
function timeAxis(V: PictureSize, dur: number): string {
  const x0 = 30, x1 = V.W - 20;
  const step = tickStep(dur);
  let out = `<line class="rp-floor" x1="${x0}" y1="166" x2="${x1}" y2="166"/>`;
  for (let s = 0; s * 1000 <= dur; s += step) {
    const x = x0 + ((s * 1000) / dur) * (x1 - x0);
    out += `<text class="rp-axis" x="${f1(x)}" y="196" text-anchor="middle">${s}s</text>`;
  }
  return out;
}
const floorOnly = (V: PictureSize): string => `<line class="rp-floor" x1="30" y1="166" x2="${V.W - 20}" y2="166"/>`;
const timeX = (V: PictureSize, dur: number) => (t: number): number => 30 + (Math.max(0, Math.min(dur, t)) / dur) * (V.W - 50);
const cross = (x: number, y: number, r: number, cls = 'rp-x'): string =>
  `<path class="${cls}" d="M${f1(x - r)} ${f1(y - r)}L${f1(x + r)} ${f1(y + r)}M${f1(x - r)} ${f1(y + r)}L${f1(x + r)} ${f1(y - r)}"/>`;
/** Evenly spread places for n items (at least `min`) between x 30 and 20 short of the right edge. */
const places = (V: PictureSize, n: number, min: number) => {
  const count = Math.max(min, n);
  const w = (V.W - 50) / count;
  return { w, x: (i: number) => 30 + i * w };
};

// ---- the six games ----

const TYPING: Record<string, GameStatsDeclaration> = {
  rain: {
    name: 'Rain',
    tiles: [
      { key: 'popped', label: 'Words popped' },
      { key: 'top', label: 'Top speed', unit: 'wpm' },
      { key: 'close', label: 'Closest call', unit: '% down' },
      { key: 'back', label: 'Backspaces', lower: true },
    ],
    measures(_run, _score, of) {
      const pops = of('pop');
      let top = 0, close = 0;
      for (const p of pops) {
        const ms = Math.max(1, num(p.ms));
        top = Math.max(top, Math.min(250, num(p.len) / 5 / (ms / 60000)));
        close = Math.max(close, num(p.y));
      }
      return { popped: pops.length, top: pops.length ? Math.round(top) : null, close: pops.length ? Math.round(close * 100) : null, misses: of('miss').length };
    },
    picture(m, of, V) {
      const x = timeX(V, m.dur);
      let out = timeAxis(V, m.dur);
      for (const p of of('pop')) {
        const d = Math.min(1, Math.max(0, num(p.y)));
        out += `<circle class="rp-dot${d > 0.8 ? ' rp-hot' : ''}" cx="${f1(x(num(p.t)))}" cy="${f1(14 + d * 150)}" r="${f1(3 + 1.1 * num(p.len))}"/>`;
      }
      for (const l of of('land')) out += cross(x(num(l.t)), 166, 5);
      return out;
    },
    caption: 'Where each word popped. Low means close to the floor; a cross is one that landed.',
    stickers: (m) => [num(m.popped) >= 25 && 'rainy', m.score >= 200 && 'storm', num(m.close) >= 90 && 'closecall'].filter(Boolean) as string[],
  },
  sprint: {
    name: 'Sprint',
    tiles: [
      { key: 'wpm', label: 'Speed', unit: 'wpm' },
      { key: 'top', label: 'Top speed, 5 s', unit: 'wpm' },
      { key: 'acc', label: 'Accuracy', unit: '%' },
      { key: 'back', label: 'Backspaces', lower: true },
    ],
    measures(_run, _score, of) {
      const words = of('word');
      const right = words.filter((w) => w.ok);
      const chars = right.reduce((s, w) => s + num(w.len) + 1, 0);
      let best = 0;
      for (const w of right) {
        const t = num(w.t);
        const inFive = right.filter((v) => num(v.t) <= t && num(v.t) > t - 5000).reduce((s, v) => s + num(v.len) + 1, 0);
        best = Math.max(best, inFive);
      }
      return {
        wpm: Math.round(chars / 5 / 0.5),
        acc: words.length ? Math.round((right.length / words.length) * 100) : 0,
        top: Math.round(best / 5 / (5 / 60)),
        words: words.length,
      };
    },
    picture(_m, of, V) {
      const bins = new Array(10).fill(0);
      for (const w of of('word')) if (w.ok) bins[Math.min(9, Math.floor(num(w.t) / 3000))] += num(w.len) + 1;
      const wpm = bins.map((c) => c / 5 / (3 / 60));
      const fastest = Math.max(...wpm);
      const scale = Math.max(20, fastest);
      const { w, x } = places(V, 10, 10);
      let out = floorOnly(V);
      const at = fastest > 0 ? wpm.indexOf(fastest) : -1;
      wpm.forEach((v, i) => {
        const h = (v / scale) * 130;
        const bx = x(i) + w * 0.15;
        if (h > 0) out += `<rect class="rp-bar${i === at ? ' rp-hot' : ''}" x="${f1(bx)}" y="${f1(166 - h)}" width="${f1(w * 0.7)}" height="${f1(h)}" rx="2"/>`;
        if (i === at) out += `<text class="rp-num" x="${f1(x(i) + w / 2)}" y="${f1(158 - h)}" text-anchor="middle">${Math.round(v)}</text>`;
        out += `<text class="rp-axis" x="${f1(x(i) + w / 2)}" y="196" text-anchor="middle">${(i + 1) * 3}s</text>`;
      });
      return out;
    },
    caption: 'Your speed, three seconds at a time. The number marks your fastest stretch.',
    stickers: (m) => [num(m.wpm) >= 40 && 'sprinter', num(m.wpm) >= 60 && 'blur', m.back === 0 && num(m.words) >= 10 && 'noback'].filter(Boolean) as string[],
    unit: () => 'words a minute',
    shared: (m) => String(num(m.wpm)),
  },
  echo: {
    name: 'Echo',
    tiles: [
      { key: 'score', label: 'Remembered' },
      { key: 'longest', label: 'Longest', unit: 'letters' },
      { key: 'recall', label: 'Recall', unit: 'ms a letter', lower: true },
      { key: 'back', label: 'Backspaces', lower: true },
    ],
    measures(_run, _score, of) {
      const rounds = of('round');
      const right = rounds.filter((r) => r.ok);
      const late = right.filter((r) => num(r.ms) > 0);
      return {
        longest: right.reduce((s, r) => Math.max(s, num(r.len)), 0),
        recall: late.length ? Math.round(late.reduce((s, r) => s + num(r.ms) / Math.max(1, num(r.len)), 0) / late.length) : null,
        three: right.some((r) => num(r.words) >= 3),
      };
    },
    picture(_m, of, V) {
      const rounds = of('round');
      const longest = Math.max(10, ...rounds.map((r) => num(r.len)));
      const { w, x } = places(V, rounds.length, 6);
      let out = floorOnly(V);
      rounds.forEach((r, i) => {
        const h = (num(r.len) / longest) * 140;
        out += `<rect class="${r.ok ? 'rp-bar' : 'rp-hollow'}" x="${f1(x(i) + w * 0.15)}" y="${f1(166 - h)}" width="${f1(w * 0.7)}" height="${f1(h)}" rx="2"/>`;
      });
      return out;
    },
    caption: 'Each bar is a phrase, as long as it was. Hollow ones got away.',
    stickers: (m) => [m.score >= 10 && 'memory', m.three === true && 'echo3'].filter(Boolean) as string[],
    unit: () => 'remembered',
  },
  ladder: {
    name: 'Ladder',
    tiles: [
      { key: 'score', label: 'Rung' },
      { key: 'longest', label: 'Longest word', unit: 'letters' },
      { key: 'lps', label: 'Pace', unit: 'letters a second' },
      { key: 'shave', label: 'Closest shave', unit: 's', lower: true },
    ],
    measures(_run, _score, of) {
      const rungs = of('rung');
      const letters = rungs.reduce((s, r) => s + num(r.len), 0);
      const ms = rungs.reduce((s, r) => s + num(r.ms), 0);
      return {
        longest: rungs.reduce((s, r) => Math.max(s, num(r.len)), 0),
        lps: ms > 0 ? round1(letters / (ms / 1000)) : null,
        shave: rungs.length ? round1(Math.min(...rungs.map((r) => Math.max(0, num(r.of) - num(r.ms)))) / 1000) : null,
      };
    },
    picture(_m, of, V) {
      const rungs = of('rung');
      const n = Math.max(6, rungs.length);
      const { w, x } = places(V, rungs.length, 6);
      let out = floorOnly(V);
      rungs.forEach((r, i) => {
        const h = ((i + 1) / n) * 140;
        const used = Math.min(1, num(r.ms) / Math.max(1, num(r.of)));
        out += `<rect class="rp-step" x="${f1(x(i))}" y="${f1(166 - h)}" width="${f1(w)}" height="${f1(h)}"/>`;
        out += `<line class="rp-used" x1="${f1(x(i))}" y1="${f1(166 - h)}" x2="${f1(x(i) + used * w)}" y2="${f1(166 - h)}"/>`;
      });
      return out;
    },
    caption: 'The climb. The dark line on each step is how much of the clock you used.',
    stickers: (m) => [m.score >= 8 && 'climber', m.score >= 12 && 'summit'].filter(Boolean) as string[],
    unit: () => 'rungs',
  },
  alphabet: {
    name: 'A to Z',
    tiles: [
      { key: 'secs', label: 'Time', unit: 's', lower: true },
      { key: 'keys', label: 'Keys used', lower: true },
      { key: 'last', label: 'Last to arrive' },
      { key: 'back', label: 'Backspaces', lower: true },
    ],
    measures(_run, score, of) {
      const lit = of('letter');
      return { secs: round1(num(score) / 1000), last: lit.length ? String(lit[lit.length - 1].c ?? '') : null };
    },
    picture(m, of, V) {
      const x = timeX(V, m.dur);
      let out = timeAxis(V, m.dur) + `<line class="rp-floor" x1="30" y1="136" x2="${V.W - 20}" y2="136"/>`;
      let prev = -Infinity, lane = 0;
      for (const e of of('letter')) {
        const ex = x(num(e.t));
        lane = ex - prev < 16 ? (lane + 1) % 3 : 0;
        prev = ex;
        out += `<text class="rp-letter" x="${f1(ex)}" y="${110 - lane * 24}" text-anchor="middle">${String(e.c ?? '').replace(/[^a-z]/g, '')}</text>`;
      }
      return out;
    },
    caption: 'When each letter arrived. Bunched up is a good word; a long gap is a letter hiding.',
    stickers: (m) => [m.score > 0 && m.score <= 30000 && 'pangram', m.score > 0 && m.score <= 15000 && 'quickaz', m.score > 0 && m.keys <= 40 && 'efficient'].filter(Boolean) as string[],
    lower: true,
    write: (score) => (score / 1000).toFixed(1) + ' s',
    unit: () => 'a to z',
  },
  beat: {
    name: 'Beat',
    tiles: [
      { key: 'score', label: 'Points' },
      { key: 'perfect', label: 'Perfect', unit: '%' },
      { key: 'timing', label: 'Timing', unit: 'ms' },
      { key: 'combo', label: 'Best combo' },
    ],
    measures(_run, _score, of) {
      const hits = of('hit');
      const judged = hits.filter((h) => h.grade !== 'no');
      const perfects = hits.filter((h) => h.grade === 'perfect').length;
      return {
        perfect: hits.length ? Math.round((perfects / hits.length) * 100) : 0,
        perfects,
        timing: judged.length ? Math.round(judged.reduce((s, h) => s + num(h.off), 0) / judged.length) : null,
        combo: hits.reduce((s, h) => Math.max(s, num(h.combo)), 0),
      };
    },
    picture(_m, of, V) {
      const hits = of('hit');
      const { w, x } = places(V, hits.length, 8);
      let out = floorOnly(V) + `<rect class="rp-band" x="30" y="69" width="${V.W - 50}" height="42"/><line class="rp-mid" x1="30" y1="90" x2="${V.W - 20}" y2="90"/>`;
      out += `<text class="rp-axis" x="34" y="14">early</text><text class="rp-axis" x="34" y="160">late</text>`;
      hits.forEach((h, i) => {
        const cx = x(i) + w / 2;
        const cy = 90 + (Math.max(-200, Math.min(200, num(h.off))) / 200) * 70;
        out += h.grade === 'no' ? cross(cx, cy, 5) : `<circle class="rp-dot${h.grade === 'perfect' ? ' rp-hot' : ''}" cx="${f1(cx)}" cy="${f1(cy)}" r="5"/>`;
      });
      return out;
    },
    caption: 'Every key against the pulse. Inside the band is perfect; a cross is a wrong key.',
    stickers: (m) => [num(m.perfects) >= 8 && 'onbeat', num(m.combo) >= 16 && 'combo'].filter(Boolean) as string[],
  },
};

export const TYPING_GAMES: Readonly<Record<string, GameStatsDeclaration>> = TYPING;

/** A run's full measures under a declaration. */
export function measure(decl: GameStatsDeclaration | undefined, run: RunRecord | null, score: number): Measures {
  const m = baseMeasures(run, score);
  if (!decl) return m;
  let own: Record<string, unknown> = {};
  try {
    own = decl.measures(run ?? { start: 0, keys: 0, back: 0, h: 0, events: [] }, m.score, eventsOf(run)) ?? {};
  } catch {
    own = {};
  }
  for (const [k, v] of Object.entries(own)) {
    if (k in m) continue;
    if (v === null || typeof v === 'string' || typeof v === 'boolean' || (typeof v === 'number' && Number.isFinite(v))) (m as Record<string, unknown>)[k] = v;
  }
  return m;
}

// ---- tiles against past runs ----

export interface TileView {
  key: string;
  /** the value as shown ("none" without one) */
  value: string;
  unit: string;
  label: string;
  /** the comparison; "" for a tile that is not a number */
  note: string;
  /** the last nine previous values and this one, for the sparkline */
  spark: number[];
}

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** A tile's view: its value, the comparison with the average of every previous value, and its sparkline's values. */
export function tileView(tile: StatTile, m: Measures, previous: readonly Record<string, unknown>[]): TileView {
  const raw = (m as Record<string, unknown>)[tile.key];
  const timing = tile.key === 'timing';
  const past = previous.map((r) => r[tile.key]).filter(isNum);
  const view: TileView = { key: tile.key, value: 'none', unit: tile.unit ?? '', label: tile.label, note: '', spark: [] };
  if (raw === null || raw === undefined) {
    view.note = past.length ? '' : 'Your first run';
    return view;
  }
  if (!isNum(raw)) {
    view.value = typeof raw === 'boolean' ? (raw ? 'yes' : 'no') : String(raw);
    return view;
  }
  view.value = String(raw);
  if (timing) {
    view.value = Math.abs(raw) <= 7 ? '0' : String(Math.abs(raw));
    view.label = raw < -7 ? 'Early, on average' : raw > 7 ? 'Late, on average' : 'Dead on the beat';
  }
  view.spark = [...past.slice(-9), raw];
  if (!past.length) {
    view.note = 'Your first run';
    return view;
  }
  const v = timing ? Math.abs(raw) : raw;
  const values = timing ? past.map(Math.abs) : past;
  const avg = values.reduce((s, x) => s + x, 0) / values.length;
  const lower = !!tile.lower || timing;
  if (Math.abs(v - avg) < Math.max(0.5, 0.03 * Math.abs(avg))) view.note = 'Right on your average';
  else view.note = ((lower ? v < avg : v > avg) ? 'Better than your average of ' : 'Short of your average of ') + avg.toFixed(1);
  return view;
}

/** The sparkline: 84 by 22 with a margin of 3, a dot on the last value; "" for fewer than two values. */
export function sparkline(values: readonly number[]): string {
  if (values.length < 2) return '';
  const lo = Math.min(...values), hi = Math.max(...values);
  const x = (i: number): number => 3 + (i * 78) / (values.length - 1);
  const y = (v: number): number => (hi === lo ? 11 : 20 - ((v - lo) / (hi - lo)) * 18);
  const pts = values.map((v, i) => `${f1(x(i))},${f1(y(v))}`).join(' ');
  const last = values.length - 1;
  return `<svg class="ars-spark" viewBox="0 0 84 22" width="84" height="22" aria-hidden="true"><polyline points="${pts}" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linejoin="round"/><circle cx="${f1(x(last))}" cy="${f1(y(values[last]))}" r="3" fill="currentColor"/></svg>`;
}

/** The fixed ink-on-paper styles a picture carries when it leaves the page. */
export const STILL_STYLE =
  '.rp-floor,.rp-mid{stroke:#0a0a0a;stroke-width:1.5}.rp-axis{font:11px sans-serif;fill:#6b6b6b}.rp-num{font:bold 13px sans-serif;fill:#0a0a0a}' +
  '.rp-letter{font:bold 16px sans-serif;fill:#0a0a0a}.rp-dot,.rp-bar{fill:#0a0a0a}.rp-hot{fill:#c8452b}.rp-x{stroke:#c8452b;stroke-width:2.5;fill:none}' +
  '.rp-hollow{fill:none;stroke:#0a0a0a;stroke-width:1.5}.rp-step{fill:#e4e1da}.rp-used{stroke:#0a0a0a;stroke-width:3}.rp-band{fill:#e4e1da}';

/** A run picture as a standalone SVG of its size, in fixed ink-on-paper styles. */
export function stillPicture(inner: string, V: PictureSize, label: string): string {
  const e = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${V.W} ${V.H}" width="${V.W}" height="${V.H}" role="img" aria-label="${e(label)}"><style>${STILL_STYLE}</style><rect width="${V.W}" height="${V.H}" fill="#ffffff"/>${inner}</svg>`;
}

export type { RunEvent };
