// What the editor's motion controls decide, apart from drawing them: whether a
// document has motion, the motion menu's groups, the motion a chosen type
// gives a layer, and the Starts and Takes fields in seconds.
import { docMotionClock } from './clock';
import type { DocMotion, DocMotionType } from './types';

const { TYPES, ORDER } = docMotionClock();

export const TEXT = Object.freeze({
  play: 'Play',
  stop: 'Stop',
  playTitle: 'Play the motion (Shift Space)',
  none: 'No motion',
  comesIn: 'Comes in',
  letters: 'Letters',
  starts: 'Starts',
  startTitle: 'When it starts, in seconds from the beginning',
  takes: 'Takes',
  durTitle: 'How long it takes, in seconds',
  seconds: 'seconds',
});

export const START_MAX = 120000;
export const DUR_MIN = 100;
export const DUR_MAX = 60000;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const known = (type: unknown): type is DocMotionType => typeof type === 'string' && Object.prototype.hasOwnProperty.call(TYPES, type);

interface LayerLike {
  kind?: string;
  hidden?: boolean;
  motion?: DocMotion | null;
}

/** A document has motion when a layer that is not hidden moves or is a video. */
export function hasMotion(layers: readonly (LayerLike | null | undefined)[] | null | undefined): boolean {
  return (layers ?? []).some((l) => !!l && l.hidden !== true && (!!l.motion || l.kind === 'video'));
}

/** The motion menu's groups for a layer of a kind: the types that come in, then for text the letters' types. */
export function menuGroups(kind: string): { heading: string; types: { type: DocMotionType; name: string }[] }[] {
  const entry = (type: DocMotionType) => ({ type, name: TYPES[type].name });
  const groups: { heading: string; types: { type: DocMotionType; name: string }[] }[] = [{ heading: TEXT.comesIn, types: ORDER.filter((t) => !TYPES[t].textOnly).map(entry) }];
  if (kind === 'text') groups.push({ heading: TEXT.letters, types: ORDER.filter((t) => TYPES[t].textOnly).map(entry) });
  return groups;
}

/** The label of the motion button: the motion's name, or "No motion". */
export const motionName = (m: DocMotion | null | undefined) => (m && known(m.type) ? TYPES[m.type].name : TEXT.none);

/**
 * The motion a layer gets when a type is chosen: the start it had (0 without
 * one) and the type's own length; null for "No motion", an unknown type, or a
 * letters' type on a layer that is not text.
 */
export function chooseMotion(current: DocMotion | null | undefined, type: string | null, kind: string): DocMotion | null {
  if (!known(type)) return null;
  if (TYPES[type].textOnly && kind !== 'text') return null;
  const start = current && Number.isFinite(current.start) ? clamp(Math.round(current.start), 0, START_MAX) : 0;
  return { type, start, dur: TYPES[type].dur };
}

/** A Starts or Takes field's seconds as milliseconds: rounded, not a number counts as 0, clamped. */
export function fieldMs(text: string, field: 'start' | 'dur'): number {
  const v = Math.round(Number(String(text).trim().replace(',', '.')) * 1000);
  const ms = Number.isFinite(v) ? v : 0;
  return field === 'start' ? clamp(ms, 0, START_MAX) : clamp(ms, DUR_MIN, DUR_MAX);
}

/** Milliseconds as the fields show them: seconds with one decimal at most. */
export function fieldText(ms: number): string {
  const s = Math.round((Number(ms) || 0) / 100) / 10;
  return String(s === 0 ? 0 : s);
}
