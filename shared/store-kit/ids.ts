// Identifiers: a one-letter prefix, the clock in milliseconds in base 36, and a
// random base-36 tail so that two ids made in one millisecond do not collide.

const DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz';

/** `count` random base-36 characters (always exactly that many). */
export function randomTail(count: number): string {
  let out = '';
  const c = (globalThis as { crypto?: Crypto }).crypto;
  if (c && typeof c.getRandomValues === 'function') {
    const bytes = new Uint32Array(count);
    c.getRandomValues(bytes);
    for (let i = 0; i < count; i++) out += DIGITS[bytes[i] % 36];
    return out;
  }
  for (let i = 0; i < count; i++) out += DIGITS[Math.floor(Math.random() * 36)];
  return out;
}

/** An id: prefix, base-36 time, `tail` random characters. */
export function makeId(prefix: string, tail: number, now: number = Date.now()): string {
  return prefix + Math.max(0, Math.floor(now)).toString(36) + randomTail(tail);
}
