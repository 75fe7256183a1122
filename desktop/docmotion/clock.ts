// The motion clock: where a moving layer, letter or stroke is at a time. It is
// one function that uses nothing outside itself, so its own text can go into
// an exported web page unchanged: the page then runs the very clock the
// editor runs.
import type { PimDocMotionApi } from './types';

export function docMotionClock(): PimDocMotionApi {
  const TYPES = Object.freeze({
    fade: Object.freeze({ name: 'Fade in', dur: 700, textOnly: false, loops: false }),
    rise: Object.freeze({ name: 'Rise', dur: 800, textOnly: false, loops: false }),
    pop: Object.freeze({ name: 'Pop', dur: 650, textOnly: false, loops: false }),
    slide: Object.freeze({ name: 'Slide in', dur: 800, textOnly: false, loops: false }),
    write: Object.freeze({ name: 'Write on', dur: 2400, textOnly: true, loops: false }),
    wave: Object.freeze({ name: 'Wave', dur: 1400, textOnly: true, loops: true }),
    bounce: Object.freeze({ name: 'Bounce', dur: 1400, textOnly: true, loops: false }),
    type: Object.freeze({ name: 'Typewriter', dur: 1600, textOnly: true, loops: false }),
  });
  const ORDER = Object.freeze(['fade', 'rise', 'pop', 'slide', 'write', 'wave', 'bounce', 'type'] as const);
  type Motion = { type: string; start: number; dur: number } | null | undefined;

  /** Clamps to 0..1; what is not a number counts as 0. */
  const c01 = (v: number) => (v > 0 ? (v < 1 ? v : 1) : 0);
  const out3 = (u: number) => 1 - (1 - u) * (1 - u) * (1 - u);
  /** An overshoot with c = 1.6. */
  const back = (u: number) => {
    const v = u - 1;
    return 1 + 2.6 * v * v * v + 1.6 * v * v;
  };
  const finite = (v: unknown): v is number => typeof v === 'number' && isFinite(v);
  const rest = () => ({ o: 1, x: 0, y: 0, s: 1 });
  /** The motion's type row, or null for no motion or an unknown type. */
  const row = (m: Motion) =>
    m && typeof m === 'object' && typeof m.type === 'string' && Object.prototype.hasOwnProperty.call(TYPES, m.type)
      ? TYPES[m.type as keyof typeof TYPES]
      : null;
  const startOf = (m: NonNullable<Motion>) => (finite(m.start) ? m.start : 0);
  const durOf = (m: NonNullable<Motion>) => Math.max(1, finite(m.dur) ? m.dur : row(m)!.dur);

  function look(m: Motion, t: number, k?: number) {
    const r = row(m);
    if (!r || !finite(t)) return rest();
    const s = finite(k) && k > 0 ? k : 1;
    const u = c01((t - startOf(m!)) / durOf(m!));
    const e = out3(u);
    const out = rest();
    switch (m!.type) {
      case 'fade':
        out.o = e;
        break;
      case 'rise':
        out.o = c01(1.6 * u);
        out.y = (1 - e) * 46 * s;
        break;
      case 'pop':
        out.o = c01(3 * u);
        out.s = 0.55 + 0.45 * back(u);
        break;
      case 'slide':
        out.o = c01(1.6 * u);
        out.x = -(1 - e) * 90 * s;
        break;
    }
    return out;
  }

  function letter(m: Motion, i: number, n: number, t: number, size?: number) {
    const r = row(m);
    if (!r || !finite(t)) return rest();
    const z = finite(size) ? size : 16;
    const st = startOf(m!);
    const d = durOf(m!);
    const out = rest();
    if (m!.type === 'type') {
      out.o = t >= st + (i * d) / Math.max(1, n) ? 1 : 0;
    } else if (m!.type === 'bounce') {
      const gap = n > 1 ? (d * 0.55) / (n - 1) : 0;
      const u = c01((t - st - i * gap) / (d * 0.45));
      if (u <= 0) {
        out.o = 0;
        out.y = -0.9 * z;
      } else if (u < 0.55) {
        const f = u / 0.55;
        out.o = c01(6 * f);
        out.y = -0.9 * z * (1 - f * f);
      } else {
        const g = (u - 0.55) / 0.45;
        out.s = 1 + 0.1 * Math.sin(g * Math.PI) * (1 - g);
      }
    } else if (m!.type === 'wave') {
      const u = (t - st) / d - 0.07 * i;
      if (u >= 0) {
        const ph = u - Math.floor(u);
        const hump = ph < 0.5 ? Math.sin(2 * Math.PI * ph) : 0;
        if (hump) out.y = -0.22 * z * hump;
      }
    }
    return out;
  }

  function stroke(m: Motion, j: number, n: number, t: number) {
    if (!row(m) || !finite(t)) return 1;
    const st = startOf(m!);
    const d = durOf(m!);
    if (t >= st + d) return 1;
    const per = d / (Math.max(1, n) + 0.15);
    return c01((t - st - j * per) / (per * 1.15));
  }

  function length(motions: readonly Motion[]) {
    let end = 0;
    for (const m of Array.isArray(motions) ? motions : []) {
      if (!row(m)) continue;
      const d = durOf(m!);
      end = Math.max(end, startOf(m!) + (m!.type === 'wave' ? 2 * d : d));
    }
    return end;
  }

  const source =
    '(function(){var w=typeof window!=="undefined"?window:globalThis;w.PimDocMotion=(' + String(docMotionClock) + ')();})();\n';
  return Object.freeze({ TYPES, ORDER, look, letter, stroke, length, source }) as PimDocMotionApi;
}
