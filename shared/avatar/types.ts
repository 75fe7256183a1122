// Type avatars: the face record and the `PimAvatar` interface.

export type Part = 'face' | 'hair' | 'eyes' | 'brows' | 'nose' | 'mouth' | 'beard' | 'glass' | 'hat';
export type Touch = 'follow' | 'wide' | 'bounce' | 'grin' | 'boop';

/** A part's own type and motion. */
export interface PartType { f?: string; w?: number; m?: number }
/** A sticker on the face: its key, its place (0 to 1), turn in degrees and size. */
export interface FaceSticker { n: string; x: number; y: number; r: number; z: number }

/** A face (normalised: every field present and in range). */
export interface Face {
  v: 4;
  hair: number; hairc: number; eyes: number; brows: number; nose: number; mood: number;
  glass: number; beard: number; hat: number; face: number; shade: number; det: number;
  ears: number; freckles: number; lines: number; earring: number; stud: number; bindi: number; aids: number;
  gap: number; tilt: number;
  font: string; wt: number;
  pf: Partial<Record<Part, PartType>>;
  ia: Partial<Record<Touch, 1>>;
  stk: FaceSticker[];
}

/** The device upgrades' two older-face rules. */
export interface FaceRules {
  faceV2(face: Record<string, unknown>): Record<string, unknown>;
  faceV4(face: Record<string, unknown>): Record<string, unknown>;
}

/** Passing looks: what moves in a face at one moment. */
export interface Expression {
  /** the eyes closed */
  blink?: boolean;
  /** the pupils' offset, −1 to 1 each way */
  look?: [number, number];
  /** eyes drawn as this text ("*", "O", "><") */
  eyeChar?: string;
  /** the mouth as another mood */
  mood?: number;
  /** brows raised by this many face units */
  brow?: number;
  /** hair characters moved across by this many face units */
  hairShift?: number;
  /** hair lifted by this many face units (a bounce) */
  hairLift?: number;
  /** glasses moved up by this many face units */
  lift?: number;
  /** the hat moved up, and turned across, by this many face units */
  hatLift?: number;
  hatShift?: number;
  /** beard characters moved across by this many face units */
  beardShift?: number;
  /** a glint on the glasses at this place, 0 to 1 across */
  glint?: number;
  /** the nose drawn smaller */
  boop?: boolean;
}

/** A drawn cell as `draw` answers it. */
export interface LayoutCell { ch: string; part: Part | ''; fill: number; ink: number; line: boolean; skin: boolean }
export interface Layout { cols: number; rows: number; cell: { w: number; h: number }; x0: number; y0: number; cells: LayoutCell[][] }

export interface GridResult {
  rows: string[];
  /** the part owning each cell ("" for none) */
  parts: Array<Array<Part | ''>>;
  cols: number;
  /** each cell's fill (the light's ink, 0 to 1), its character's ink level, and whether a line made it */
  fill: number[][];
  level: number[][];
  /** each cell's character's ink (its normalised coverage) */
  ink: number[][];
  line: boolean[][];
  skin: boolean[][];
  font: string;
  wt: number;
}

export interface DrawOptions { dpr?: number; focus?: Part | null; expr?: Expression; cols?: number }
export interface ElOptions { still?: boolean; stickers?: boolean; label?: string }
export interface AvatarEl extends HTMLElement {
  mood(m: number | null): void;
  blink(): void;
  focus(p?: Part | null | FocusOptions): void;
}

export interface PimAvatarApi {
  grid(face: unknown, mood?: number | null, blink?: boolean, expr?: Expression | null, cols?: number): GridResult;
  draw(canvas: HTMLCanvasElement, face: unknown, size: number, options?: DrawOptions): Layout | null;
  el(face: unknown, size: number, options?: ElOptions): HTMLElement;
  /** opens the face maker; resolves when it closes, with the face saved, or null when nothing was saved */
  open(): Promise<Face | null>;
  norm(face: unknown): Face | null;
  faceV4(face: unknown): Face | null;
  mine(): Face | null;
  weights(family: unknown): number[];
  /** loads the face's fonts (at most 2.5 s each); resolves when they are at hand or given up */
  fonts(face: unknown): Promise<void>;
}
