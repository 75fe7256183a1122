// The tab keys: what a key press asks of the tab bar, if anything.

export type KeyAction =
  | { go: 'next' }
  | { go: 'prev' }
  | { go: 'menu' }
  | { go: 'close' }
  /** a place in the bar, home being 1; 9 is the last tab */
  | { go: 'nth'; n: number };

/** The part of a key event the tab keys read. */
export interface KeyLike {
  key?: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
}

export { isMacSystem } from '../../shared/ui/keys';

function digitOf(e: KeyLike): number {
  const key = String(e.key ?? '');
  if (/^[1-9]$/.test(key)) return Number(key);
  const m = /^Digit([1-9])$/.exec(String(e.code ?? ''));
  return m ? Number(m[1]) : 0;
}

/**
 * The tab key a press is, or null. The modifier is Command on a Mac and
 * Control elsewhere; the physical key counts too for digits and brackets, so
 * the keys work on layouts where those need Shift or Option.
 */
export function tabKeyOf(e: KeyLike, mac: boolean): KeyAction | null {
  const key = String(e.key ?? '');
  const code = String(e.code ?? '');
  if (key === 'Tab' && e.ctrlKey && !e.metaKey && !e.altKey) return { go: e.shiftKey ? 'prev' : 'next' };
  const mod = mac ? e.metaKey : e.ctrlKey;
  if (!mod || e.altKey) return null;
  if (!e.shiftKey) {
    const lower = key.toLowerCase();
    if (lower === 't') return { go: 'menu' };
    if (lower === 'w') return { go: 'close' };
    const n = digitOf(e);
    if (n) return { go: 'nth', n };
    return null;
  }
  if (key === ']' || key === '}' || code === 'BracketRight') return { go: 'next' };
  if (key === '[' || key === '{' || code === 'BracketLeft') return { go: 'prev' };
  return null;
}

/** The index in a bar of `count` tabs (home included) that place `n` shows, or -1 for none. */
export function placeIndex(n: number, count: number): number {
  if (n === 9) return count - 1;
  return n >= 1 && n <= count ? n - 1 : -1;
}
