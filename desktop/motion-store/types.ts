// The animation store's record and its interface object.

/** One animation: a few words that move, drawn from a font's strokes. */
export interface MotionRecord {
  id: string;
  name: string;
  words: string;
  preset: string;
  duration: number;
  stagger: number;
  ease: string;
  loop: boolean;
  font: string;
  at: number;
  savedAt: number;
  [field: string]: unknown;
}

/** `PimMotions`, published on the tab shell, home and the animation editor. */
export interface PimMotionsApi {
  KEY: string;
  titleOf(record: Partial<MotionRecord> | null | undefined): string;
  all(): MotionRecord[];
  get(id: string): MotionRecord | null;
  create(fields?: Partial<MotionRecord>): MotionRecord;
  put(record: Partial<MotionRecord> & Record<string, unknown>): boolean;
  rename(id: string, name: string): boolean;
  duplicate(id: string): MotionRecord | null;
  remove(id: string): () => boolean;
}
