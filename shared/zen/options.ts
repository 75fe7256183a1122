// Zen's constants and stored options, with no page behind them.

export const ZEN_SECONDS = 300;
export const OPTS_KEY = 'kernwell:zen-opts';

export const WORDS = ['ink', 'pen', 'practa', 'type', 'move', 'even', 'slow', 'line', 'bow', 'stem', 'bowl', 'nib', 'minim', 'home', 'zen'] as const;

export type ZenFont = 'display' | 'nib' | 'textura';
export type ZenFontChoice = ZenFont | 'mix';
export const FONTS: ReadonlyArray<{ key: ZenFont; name: string; label: string }> = [
  { key: 'display', name: 'Pim Display', label: 'Display' },
  { key: 'nib', name: 'Pim Nib', label: 'Nib' },
  { key: 'textura', name: 'Pim Textura', label: 'Textura' },
];

export type TipKey = 'pen' | 'brush' | 'nib';
export const TIPS: ReadonlyArray<{ key: TipKey; name: string; asked: string }> = [
  { key: 'pen', name: 'Pen', asked: 'the pen' },
  { key: 'brush', name: 'Brush', asked: 'the brush' },
  { key: 'nib', name: 'Flat nib', asked: 'the flat nib' },
];

export const WEIGHTS: ReadonlyArray<{ key: string; name: string; f: number }> = [
  { key: 'light', name: 'light', f: 0.7 },
  { key: 'regular', name: 'regular', f: 1 },
  { key: 'bold', name: 'bold', f: 1.35 },
];

export interface ZenOptions {
  font: ZenFontChoice;
  tips: boolean;
}

/** The stored options from anything stored: junk reads as the defaults. */
export function readOptions(raw: unknown): ZenOptions {
  const o = raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  const font = o.font === 'nib' || o.font === 'textura' || o.font === 'mix' || o.font === 'display' ? o.font : 'display';
  return { font, tips: o.tips === true };
}

/** The next text: a letter with probability 0.55, else a word; never the one before. */
export function nextText(before: string | null, rnd: () => number = Math.random): string {
  for (let i = 0; i < 100; i++) {
    const t = rnd() < 0.55 ? String.fromCharCode(97 + Math.floor(rnd() * 26)) : WORDS[Math.floor(rnd() * WORDS.length)];
    if (t && t !== before) return t;
  }
  return before === 'zen' ? 'ink' : 'zen';
}

/** The tip to ask for: a random one, or the next in order when that is the one held. */
export function askTip(held: TipKey, rnd: () => number = Math.random): TipKey {
  const i = Math.min(TIPS.length - 1, Math.floor(rnd() * TIPS.length));
  return TIPS[i].key === held ? TIPS[(i + 1) % TIPS.length].key : TIPS[i].key;
}

/** "m:ss" of a whole number of seconds. */
export function minSec(s: number): string {
  const n = Math.max(0, Math.round(s));
  return Math.floor(n / 60) + ':' + String(n % 60).padStart(2, '0');
}

/** The end's sentence of a session. */
export function endText(whole: boolean, count: number, reason: string, seconds: number): { head: string; line: string } {
  if (whole) return { head: 'five minutes, unbroken.', line: count + (count === 1 ? ' letter or word' : ' letters and words') + '. Today counts.' };
  return {
    head: 'zen ends when you look away.',
    line: reason + ' ' + minSec(seconds) + ' of 5:00, ' + count + (count === 1 ? ' letter' : ' letters') + '. Begin again when you are ready.',
  };
}
