// The document motion clock: the motion types, a look, and the interface
// object `PimDocMotion` that the editor's Play, the exported web page and the
// video frames all run.

/** A layer's motion as stored: its type, when it starts and how long it takes (ms). */
export interface DocMotion {
  type: string;
  start: number;
  dur: number;
}

export type DocMotionType = 'fade' | 'rise' | 'pop' | 'slide' | 'write' | 'wave' | 'bounce' | 'type';

export interface DocMotionInfo {
  name: string;
  /** Its own length in ms. */
  dur: number;
  /** Only a text layer's letters can move so. */
  textOnly: boolean;
  /** It goes on for as long as time runs. */
  loops: boolean;
}

/** Opacity, offset across and down in page units, and scale. */
export interface Look {
  o: number;
  x: number;
  y: number;
  s: number;
}

/** `PimDocMotion`, published by the document page and carried inside exported web pages. */
export interface PimDocMotionApi {
  TYPES: Readonly<Record<DocMotionType, Readonly<DocMotionInfo>>>;
  ORDER: readonly DocMotionType[];
  look(m: DocMotion | null | undefined, t: number, k?: number): Look;
  letter(m: DocMotion | null | undefined, i: number, n: number, t: number, size?: number): Look;
  stroke(m: DocMotion | null | undefined, j: number, n: number, t: number): number;
  length(motions: readonly (DocMotion | null | undefined)[]): number;
  /** The clock's own text as a script that defines `PimDocMotion` on the window it runs in. */
  source: string;
}
