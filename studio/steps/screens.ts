// The screen table: step index to the function that draws its screen.
import type { ScreenDraw, ScreenKit } from './types';

const table = new Map<number, ScreenDraw>();
let kit: ScreenKit | null = null;
let current: (() => number) | null = null;

/** Registers the screen of a step; when that step is already showing, it is drawn at once. */
export function registerScreen(step: number, draw: ScreenDraw): void {
  table.set(step, draw);
  if (kit && current && current() === step) kit.redraw();
}

/** The draw function of a step, if one is registered. */
export function screenOf(step: number): ScreenDraw | undefined {
  return table.get(step);
}

/** Called once by the engine when it starts. */
export function connectScreens(k: ScreenKit, step: () => number): void {
  kit = k;
  current = step;
}

/** The engine's kit, once it has started. */
export function screenKit(): ScreenKit | null {
  return kit;
}
