// Drives the practice pages' hidden text boxes with input events stamped at
// chosen times, so that what is measured never depends on the machine's speed.
import type { Page } from '@playwright/test';

/** One step: a character typed, "Backspace", or {paste} text, at a time in milliseconds. */
export type Step = [key: string | { paste: string }, t: number, opts?: { hold?: number }];

/** Types into a text box (by selector), each input event stamped with its own time. */
export async function typeAt(page: Page, selector: string, steps: Step[]): Promise<void> {
  await page.evaluate(([sel, list]) => {
    const box = document.querySelector(sel) as HTMLInputElement;
    const stamp = <E extends Event>(e: E, t: number): E => {
      Object.defineProperty(e, 'timeStamp', { value: t });
      return e;
    };
    for (const [key, t, opts] of list as Step[]) {
      if (typeof key === 'object') {
        box.value += key.paste;
        box.dispatchEvent(stamp(new InputEvent('input', { inputType: 'insertFromPaste', bubbles: true }), t));
        continue;
      }
      if (key === 'Backspace') {
        box.value = Array.from(box.value).slice(0, -1).join('');
        box.dispatchEvent(stamp(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }), t));
        continue;
      }
      const code = /^[a-z]$/i.test(key) ? 'Key' + key.toUpperCase() : key === ' ' ? 'Space' : 'Other' + key.charCodeAt(0);
      if (opts && opts.hold !== undefined) box.dispatchEvent(stamp(new KeyboardEvent('keydown', { key, code, bubbles: true }), t - 1));
      box.value += key;
      box.dispatchEvent(stamp(new InputEvent('input', { inputType: 'insertText', data: key, bubbles: true }), t));
      if (opts && opts.hold !== undefined) box.dispatchEvent(stamp(new KeyboardEvent('keyup', { key, code, bubbles: true }), t - 1 + opts.hold));
    }
  }, [selector, steps] as const);
}

/** Steps that type a text, one key every `gap` milliseconds from `t0`. */
export function steady(text: string, t0: number, gap: number, opts?: { hold?: number }): Step[] {
  return Array.from(text).map((c, i) => [c, t0 + i * gap, opts] as Step);
}
