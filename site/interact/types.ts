// Types of the word interactions: a word drawn from a font's strokes that
// answers one kind of event, published on the page's window as `PimInteract`.
import type { StrokeSource } from '../../shared/motion/types';

export type InteractKind = 'hover' | 'click' | 'dblclick' | 'context' | 'drag' | 'press' | 'hold' | 'scroll' | 'focus' | 'type';

export interface AttachOptions {
  /** The word; else the element's aria-label, else its text, else "pim". */
  word?: string;
  /** A house font's key or a stroke source; anything else reads as Pim Display. */
  font?: string | StrokeSource | null;
  /** For "type": the field it follows, as an element or a selector. */
  input?: Element | string | null;
  /** Ends every listener, timer and frame of the word when aborted. */
  signal?: AbortSignal;
}

/** One drawn letter: its group, place, pen and running state. */
export interface InteractLetter {
  el: SVGGElement;
  i: number;
  width: number;
  /** Centre x in the word's units (x + advance / 2). */
  cx: number;
  lift: number;
  ox: number;
  oy: number;
}

export interface InteractHandle {
  kind: InteractKind;
  letters(): readonly InteractLetter[];
  detach(): void;
}

export interface PimInteractApi {
  attach(element: Element | null, kind: string, options?: AttachOptions): InteractHandle | null;
  kinds: readonly InteractKind[];
}
