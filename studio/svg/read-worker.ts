// Reads drawings in a worker of its own, so the page never waits on a large or detailed file:
// each text comes in, its ink (or why it cannot be read) goes back, the polygons transferred.
import { readSvg } from './read';
import { slimDrawing } from './index';
import type { SvgDrawing } from './types';

type Msg = { id: number; text: string };
const scope = self as unknown as { onmessage: ((e: MessageEvent<Msg>) => void) | null; postMessage(m: unknown, t?: Transferable[]): void };

scope.onmessage = (e) => {
  const { id, text } = e.data;
  let drawing: SvgDrawing;
  try {
    drawing = slimDrawing(readSvg(text));
  } catch (err) {
    scope.postMessage({ id, error: err instanceof Error && err.message ? err.message : '' });
    return;
  }
  scope.postMessage({ id, drawing }, [drawing.ink.xy.buffer, drawing.ink.ends.buffer]);
};
