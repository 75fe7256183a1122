// The shapes tool's interface and the shapes it edits.

export type XY = [number, number];
export type ShapeKind = 'rect' | 'ellipse' | 'poly' | 'line' | 'path';
export type ShapeOp = 'add' | 'sub' | 'int';

/** The choices kept in "kernwell:shapes". */
export interface ShapePrefs {
  kind: ShapeKind;
  op: ShapeOp;
  sides: number;
}

/**
 * A shape being edited, in font units: a box of `w` × `h` around (`cx`, `cy`) turned by `rot`
 * radians; a line's ends `a`, `b` and width `lw`; a path's outline `rel`, relative to the
 * centre and size of its box.
 */
export interface EditShape extends ShapePrefs {
  cx: number;
  cy: number;
  w: number;
  h: number;
  rot: number;
  a: XY;
  b: XY;
  lw: number;
  rel: XY[];
}

/** One point of a path being drawn, with its optional handles. */
export interface PathPoint {
  x: number;
  y: number;
  hin?: XY;
  hout?: XY;
}

/** window.PimShapes */
export interface PimShapesApi {
  /** keeps the shape or path being edited, if any */
  commit(): void;
  /** drops it */
  discard(): void;
  /** opens the panel that borrows the letter on the frame from another font */
  borrow(): void;
}
