// The drawing step's key table: one hand draws, the other has the keys. Both
// hands' keys map to the same actions.

export type KeyAction =
  | { act: 'prev' } | { act: 'next' }
  | { act: 'size'; by: number }
  | { act: 'angle'; by: number }
  | { act: 'smooth' }
  | { act: 'tool'; tool: string }
  | { act: 'undo' } | { act: 'redo' } | { act: 'hold' } | { act: 'clear' }
  | { act: 'esc' } | { act: 'focus' } | { act: 'guides' } | { act: 'type' } | { act: 'lesson' } | { act: 'card' }
  | { act: 'nudge'; dx: number; dy: number }
  | { act: 'delete' } | { act: 'enter' } | { act: 'tab' };

export const TOOL_KEYS = ['pen', 'brush', 'nib', 'shape', 'eraser'];
export const TOOL_NAMES: Record<string, string> = { pen: 'Pen', brush: 'Brush', nib: 'Flat nib', shape: 'Shapes', eraser: 'Eraser' };

/** What a key press is, as far as the table is concerned. */
export interface KeyPress {
  key: string;
  code?: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

const BY_CODE: Record<string, string> = {
  BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'", Slash: '/', Backslash: '\\', Comma: ',', Period: '.', Minus: '-',
};

/** The key's name in the table: a lower-case letter, a digit, a punctuation mark or the key's own name. */
export function keyName(e: KeyPress): string {
  const k = e.key ?? '';
  if (k === '?') return '?';
  if (/^[a-z]$/i.test(k)) return k.toLowerCase();
  if (/^[0-9]$/.test(k)) return k;
  if (e.code && /^Digit[0-9]$/.test(e.code)) return e.code.slice(5);
  if (e.code && BY_CODE[e.code]) return BY_CODE[e.code];
  return k;
}

/**
 * The action of a key on the drawing step, or null when the key is not the
 * layer's (the studio's own Command Z, any Alt chord, other Command chords).
 * `move` is whether move mode is on: there the arrows nudge.
 */
export function keyAction(e: KeyPress, move: boolean): KeyAction | null {
  const mod = !!(e.ctrlKey || e.metaKey);
  if (e.altKey) return null;
  const name = keyName(e);
  if (mod) {
    if (name === 'a' && !e.shiftKey) return { act: 'hold' };
    if (name === 'y' && !e.shiftKey) return { act: 'redo' };
    return null;
  }
  const shift = !!e.shiftKey;
  const arrows: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  if (move && arrows[name]) {
    const n = shift ? 20 : 4;
    return { act: 'nudge', dx: arrows[name][0] * n, dy: arrows[name][1] * n };
  }
  switch (name) {
    case 'a': case 'ArrowLeft': return { act: 'prev' };
    case 'd': case 'ArrowRight': return { act: 'next' };
    case 'Enter': return shift ? null : { act: 'enter' };
    case 'w': case 'ArrowUp': return { act: 'size', by: shift ? 18 : 6 };
    case 's': case 'ArrowDown': return { act: 'size', by: shift ? -18 : -6 };
    case 'q': case '[': return { act: 'angle', by: shift ? -15 : -5 };
    case 'e': case ']': return { act: 'angle', by: shift ? 15 : 5 };
    case 'f': case ';': return { act: 'smooth' };
    case 'z': return { act: shift ? 'redo' : 'undo' };
    case 'Delete': case 'Backspace': return { act: 'delete' };
    case ',': return { act: 'undo' };
    case '.': return { act: 'redo' };
    case 'x': case '-': return { act: 'clear' };
    case 'Escape': return { act: 'esc' };
    case 'Tab': return shift ? null : { act: 'tab' };
    case '\\': return { act: 'focus' };
    case 'g': case "'": return { act: 'guides' };
    case 't': case '/': return { act: 'type' };
    case 'l': return { act: 'lesson' };
    case '?': return { act: 'card' };
    default: break;
  }
  if (/^[0-9]$/.test(name)) {
    const i = (Number(name) + 9) % 10; // 1..5 → 0..4, 6..0 → 5..9
    return { act: 'tool', tool: TOOL_KEYS[i % 5] };
  }
  return null;
}

/** Smoothing steps to the next of 0, 40, 80, from the largest not above the value, wrapping. */
export function nextSmoothing(v: number): number {
  const steps = [0, 40, 80];
  let at = 0;
  for (let i = 0; i < steps.length; i++) if (steps[i] <= v) at = i;
  return steps[(at + 1) % steps.length];
}

export const SMOOTH_NAMES: Record<number, string> = { 0: 'As drawn', 40: 'Steadied', 80: 'Very smooth' };

export const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));
