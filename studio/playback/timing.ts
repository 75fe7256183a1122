// The playback's numbers: settings kept in range, the write-on's timing and the labels.
import type { PlaybackSettings } from './types';

export const DEFAULTS: PlaybackSettings = { on: false, speed: 1, human: 0.5 };
/** The write-on lets each stroke run on 15% past the next one's start. */
const OVERLAP = 0.15;

const stepped = (v: unknown, lo: number, hi: number, fallback: number): number => {
  const n = typeof v === 'number' && Number.isFinite(v) ? v : fallback;
  return Math.round(Math.min(hi, Math.max(lo, n)) / 0.05) * 0.05;
};

/** The project's settings, each kept to its range and its 0.05 steps. */
export function readPlayback(raw: unknown): PlaybackSettings {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Partial<Record<keyof PlaybackSettings, unknown>>;
  return {
    on: r.on === true,
    speed: +stepped(r.speed, 0.25, 3, DEFAULTS.speed).toFixed(2),
    human: +stepped(r.human, 0, 1, DEFAULTS.human).toFixed(2),
  };
}

/** How long the letter's write-on lasts, its stagger and ease. */
export function writeTiming(p: PlaybackSettings, strokes: number): { length: number; stagger: number; ease: 'smooth' | 'linear' } {
  return {
    length: Math.round((1400 / p.speed) * Math.max(1, strokes / 2)),
    stagger: Math.round(p.human * 160),
    ease: p.human > 0.35 ? 'smooth' : 'linear',
  };
}

/** The engine's duration that makes a one-letter write-on of `strokes` strokes end at `length`. */
export function engineDuration(length: number, strokes: number): number {
  const n = Math.max(1, strokes);
  return (length * n) / (n + OVERLAP);
}

export const speedText = (speed: number): string => speed.toFixed(2).replace(/0$/, '') + '×';
export const humanText = (human: number): string => Math.round(human * 100) + '%';
