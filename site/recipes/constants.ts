// The recipes' fixed tables: channels with their rest, bounds and fingerprint
// scales, the limits every recipe keeps, and the names it may use.
import type { Channel, EaseName, Kind, OrderName, Range, RecipeLimits, Shade, Shadow } from './types';

export const CHANNELS: readonly Channel[] = Object.freeze(['x', 'y', 'r', 's', 'o', 'w', 'z', 'rx', 'ry'] as Channel[]);
export const CHANNELS_3D: readonly Channel[] = Object.freeze(['z', 'rx', 'ry'] as Channel[]);

export const REST: Readonly<Record<Channel, number>> = Object.freeze({ x: 0, y: 0, r: 0, s: 1, o: 1, w: 1, z: 0, rx: 0, ry: 0 });

const range = (lo: number, hi: number): Range => Object.freeze([lo, hi] as const);

export const BOUND: Readonly<Record<Channel, Range>> = Object.freeze({
  x: range(-1, 1),
  y: range(-1, 1),
  r: range(-45, 45),
  s: range(0.25, 2),
  o: range(0, 1),
  w: range(0.5, 2),
  z: range(-2, 2),
  rx: range(-80, 80),
  ry: range(-80, 80),
});

/** Each channel's weight in the fingerprint, so a full swing of any channel counts alike. */
export const SCALE: Readonly<Record<Channel, number>> = Object.freeze({ x: 1, y: 1, r: 1 / 45, s: 1, o: 1, w: 1, z: 0.5, rx: 1 / 90, ry: 1 / 90 });

export const LIMIT: Readonly<RecipeLimits> = Object.freeze({
  chars: 1500,
  keys: range(2, 12),
  gap: 0.02,
  duration: range(150, 6000),
  stagger: range(0, 400),
  body: range(0, 0.3),
  view: range(3, 20),
  viewRest: 8,
  total: 9000,
  away: 20,
  fade: 35,
  flash: 3,
  shadow: Object.freeze({ x: range(-0.25, 0.25), y: range(-0.25, 0.25), z: range(-1, 0), lag: range(0, 600) }),
});

export const EASES: readonly EaseName[] = Object.freeze(['smooth', 'snappy', 'springy', 'linear'] as EaseName[]);
export const ORDERS: readonly OrderName[] = Object.freeze(['forward', 'reverse', 'center', 'edges'] as OrderName[]);
export const ON: Readonly<Record<Kind, readonly string[]>> = Object.freeze({
  motion: Object.freeze(['load', 'view', 'loop']),
  interaction: Object.freeze(['hover', 'press', 'click', 'focus']),
});

/** Names the library already answers to: its presets, fonts and interaction kinds. */
export const RESERVED: readonly string[] = Object.freeze([
  'write', 'ink', 'weight', 'wave', 'bounce', 'rise', 'type', 'self', 'display', 'nib', 'textura',
  'hover', 'click', 'dblclick', 'context', 'drag', 'press', 'hold', 'scroll', 'focus',
]);

export const THRESHOLDS = Object.freeze({ same: 0.12, close: 0.3, near: 0.4 });

export const SHADE: Readonly<Record<Shade, number>> = Object.freeze({ light: 0.2, mid: 0.34, dark: 0.5 });
export const MOVES = Object.freeze(['with', 'later', 'still'] as const);
export const STYLE: Readonly<Shadow> = Object.freeze({ font: 'nib', x: 0.08, y: 0.06, z: 0, shade: 'mid', moves: 'with', lag: 0 });

export const FIELDS: readonly string[] = Object.freeze(['id', 'name', 'by', 'kind', 'on', 'duration', 'stagger', 'ease', 'order', 'keys', 'body', 'view', 'shadow']);

/** Equal within binary rounding: keys 0.02 apart on a 0.01 grid are 0.01999… apart in floating point. */
export const EPSILON = 1e-9;

export const has = (o: object, k: unknown): boolean => typeof k === 'string' && Object.prototype.hasOwnProperty.call(o, k);
export const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
export const within = (v: unknown, [lo, hi]: Range): v is number => isNum(v) && v >= lo && v <= hi;
export const isPlainObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The first n characters (whole code points) of a text, for quoting it in a message. */
export function cut(text: string, n: number): string {
  const head = text.slice(0, 2 * n);
  const points = Array.from(head);
  return points.length > n ? points.slice(0, n).join('') : head;
}

export const quote = (text: unknown, n: number): string => `"${cut(String(text), n)}"`;
