// The desktop studio layer's interface, on the studio page's window.

/** How a press on the frame is taken: drawing, or moving strokes. */
export type PointerMode = 'draw' | 'move';

/** window.PimDesk */
export interface PimDeskApi {
  /** the pointer mode */
  mode(): PointerMode;
  /** whether the whole letter is held */
  holding(): boolean;
  /** measures the toolbar again and fits the frame to the window */
  fit(): void;
}
