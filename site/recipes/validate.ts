// The rules a recipe must follow, checked in a fixed order. The same checks
// show a person what to fix before submitting and decide in the market.
import {
  BOUND, CHANNELS, EASES, EPSILON, FIELDS, LIMIT, ON, ORDERS, REST, RESERVED,
  has, isNum, isPlainObject, quote, within,
} from './constants';
import { shadowObject } from './shadow';
import { facingOf, makeTrack, sampleAt } from './track';
import type { Kind, Problem } from './types';

const ID = /^[a-z][a-z0-9-]*$/;
const HANDLE = /^@[a-z0-9-]{3,20}$/;
const MARKUP = /[<>&"`]/;
const SAMPLES = 200;
const AWAY = Math.cos((75 * Math.PI) / 180);
/** A swing of the opacity counts toward a flash from this size on. */
const FLASH_SWING = 0.5;
const O = CHANNELS.indexOf('o');

const problem = (code: string, msg: string): Problem => ({ code, msg });
const plain = (): Problem => problem('shape', 'A recipe must be plain data.');

/**
 * The recipe as written in JSON, and a plain copy of it. Everything after the
 * first step reads the copy: no getter or proxy of the caller's runs twice,
 * and what is checked is exactly what would be stored or sent.
 */
export function plainCopy(recipe: unknown): { json: string; data: Record<string, unknown> } | Problem {
  try {
    if (!isPlainObject(recipe)) return problem('shape', 'A recipe is one object.');
    const json = JSON.stringify(recipe);
    if (typeof json !== 'string') return plain();
    const data: unknown = JSON.parse(json);
    return isPlainObject(data) ? { json, data } : plain();
  } catch {
    return plain();
  }
}

const length = (s: string): number => {
  let n = 0;
  for (const _ of s) n++;
  return n;
};

function checkKeys(keys: unknown[], problems: Problem[]): void {
  keys.forEach((key, i) => {
    const n = i + 1;
    if (!isPlainObject(key)) {
      problems.push(problem('keys', `Key ${n} is not an object.`));
      return;
    }
    for (const field of Object.keys(key)) {
      if (field !== 't' && !has(REST, field)) problems.push(problem('channel', `Key ${n} has an unknown channel ${quote(field, 12)}.`));
    }
    if (!within(key.t, [0, 1])) problems.push(problem('t', `Key ${n} needs a time t from 0 to 1.`));
    for (const c of CHANNELS) {
      if (!has(key, c)) continue;
      const [lo, hi] = BOUND[c];
      if (!within(key[c], BOUND[c])) problems.push(problem('bound', `Key ${n}: ${c} must be from ${lo} to ${hi}.`));
    }
  });
}

const atRest = (key: Record<string, unknown>): boolean => CHANNELS.every((c) => !has(key, c) || Math.abs((key[c] as number) - REST[c]) <= EPSILON);

function checkTimes(data: Record<string, unknown>, keys: Array<Record<string, unknown>>, problems: Problem[]): void {
  const first = keys[0];
  const last = keys[keys.length - 1];
  if (first.t !== 0 || last.t !== 1) problems.push(problem('t', 'The first key is at t 0 and the last at t 1.'));
  for (let i = 1; i < keys.length; i++) {
    if ((keys[i].t as number) - (keys[i - 1].t as number) < LIMIT.gap - EPSILON) {
      problems.push(problem('t', `Keys are at least ${LIMIT.gap} apart, in order.`));
    }
  }
  if (!atRest(last)) problems.push(problem('rest', 'The last key is the letter at rest, so the word ends readable.'));
  if (data.on === 'loop' && !atRest(first)) problems.push(problem('loop', 'A loop starts at rest too, so it repeats without a jump.'));
}

/** Counts the opacity's swings of at least FLASH_SWING from its last extreme. */
function swings(opacity: Float64Array): number {
  let count = 0;
  let dir = 0;
  let ext = opacity[0];
  let lo = ext;
  let hi = ext;
  for (const v of opacity) {
    if (dir === 0) {
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
      if (v - lo >= FLASH_SWING) dir = 1;
      else if (hi - v >= FLASH_SWING) dir = -1;
      if (dir !== 0) {
        ext = v;
        count++;
      }
    } else if (dir > 0 ? v > ext : v < ext) {
      ext = v;
    } else if (Math.abs(v - ext) >= FLASH_SWING) {
      dir = -dir;
      ext = v;
      count++;
    }
  }
  return count;
}

function checkReadable(data: Record<string, unknown>, problems: Problem[]): void {
  const track = makeTrack(data);
  const values = new Float64Array(CHANNELS.length);
  const opacity = new Float64Array(SAMPLES + 1);
  let away = 0;
  let seen = 0;
  for (let i = 0; i <= SAMPLES; i++) {
    sampleAt(track, i / SAMPLES, values);
    const f = facingOf(values);
    if (f < AWAY) away++;
    opacity[i] = values[O];
    seen += values[O] * Math.max(0, f);
  }
  const count = SAMPLES + 1;
  if (away / count > LIMIT.away / 100) {
    problems.push(problem('away', `A letter can't face away from the reader for more than ${LIMIT.away}% of its time.`));
  }
  if (seen / count < LIMIT.fade / 100) problems.push(problem('fade', `The letters are visible at least ${LIMIT.fade}% of the time.`));
  const flashes = swings(opacity) / 2;
  if (flashes > LIMIT.flash * ((data.duration as number) / 1000) + 0.5) {
    problems.push(problem('flash', `No more than ${LIMIT.flash} flashes a second.`));
  }
}

/** Checks a plain copy (see plainCopy) against every rule after the first. */
export function validateData(json: string, data: Record<string, unknown>): Problem[] {
  const problems: Problem[] = [];
  if (json.length >= LIMIT.chars) {
    problems.push(problem('size', `Keep a recipe under ${LIMIT.chars} characters (this one is ${json.length}).`));
  }
  for (const field of Object.keys(data)) {
    if (!FIELDS.includes(field)) problems.push(problem('field', `Unknown field ${quote(field, 20)}.`));
  }

  const { id, name, by, kind, on, duration, stagger } = data;
  if (typeof id !== 'string' || !ID.test(id) || id.length < 3 || id.length > 32) {
    problems.push(problem('id', 'The id is 3 to 32 lowercase letters, numbers and dashes, starting with a letter.'));
  } else if (RESERVED.includes(id)) {
    problems.push(problem('id', `${quote(id, 32)} is a name kernwell.js already uses.`));
  }
  if (typeof name !== 'string' || length(name.trim()) < 2 || length(name) > 32 || MARKUP.test(name)) {
    problems.push(problem('name', 'The name is 2 to 32 characters, with no markup.'));
  }
  if (has(data, 'by') && (typeof by !== 'string' || !HANDLE.test(by))) problems.push(problem('by', 'The author is an @handle.'));

  if (kind !== 'motion' && kind !== 'interaction') problems.push(problem('kind', 'The kind is motion or interaction.'));
  else if (!ON[kind as Kind].includes(on as string)) {
    problems.push(problem('on', `A${kind === 'motion' ? ' motion' : 'n interaction'} starts on ${ON[kind as Kind].join(', ')}.`));
  }

  const shadow = has(data, 'shadow') ? shadowObject(data.shadow) : null;
  const durationOk = within(duration, LIMIT.duration);
  const staggerOk = within(stagger, LIMIT.stagger);
  if (!durationOk) problems.push(problem('duration', `The duration is ${LIMIT.duration[0]} to ${LIMIT.duration[1]} ms.`));
  if (!staggerOk) problems.push(problem('stagger', `The stagger is ${LIMIT.stagger[0]} to ${LIMIT.stagger[1]} ms.`));
  if (durationOk && staggerOk) {
    const lag = shadow && !('problems' in shadow) ? shadow.lag : 0;
    if (duration + 11 * stagger + lag > LIMIT.total) {
      problems.push(problem('total', `A twelve-letter word must finish within ${LIMIT.total / 1000} s${lag > 0 ? ', shadow included.' : '.'}`));
    }
  }

  for (const [field, label] of [['body', 'The body'], ['view', 'The view']] as const) {
    if (has(data, field) && !within(data[field], LIMIT[field])) {
      problems.push(problem(field, `${label} is from ${LIMIT[field][0]} to ${LIMIT[field][1]} em.`));
    }
  }
  if (shadow && 'problems' in shadow) for (const msg of shadow.problems) problems.push(problem('shadow', msg));
  if (!(EASES as readonly unknown[]).includes(data.ease)) problems.push(problem('ease', `The easing is ${EASES.join(', ')}.`));
  if (!(ORDERS as readonly unknown[]).includes(data.order)) problems.push(problem('order', `The order is ${ORDERS.join(', ')}.`));

  const keys = data.keys;
  const [fewest, most] = LIMIT.keys;
  if (!Array.isArray(keys) || keys.length < fewest || keys.length > most) {
    problems.push(problem('keys', `A recipe has ${fewest} to ${most} keys.`));
    return problems;
  }
  checkKeys(keys, problems);
  if (problems.length) return problems;

  checkTimes(data, keys as Array<Record<string, unknown>>, problems);
  if (problems.length) return problems;

  checkReadable(data, problems);
  return problems;
}

/** Every rule the recipe breaks, in order; empty when it follows them all. Never throws. */
export function validate(recipe: unknown): Problem[] {
  const copy = plainCopy(recipe);
  if ('code' in copy) return [copy];
  try {
    return validateData(copy.json, copy.data);
  } catch {
    return [plain()];
  }
}
