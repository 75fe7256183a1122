// The font library's records and its interface object.

/** One stroke of a drawing: tool, size, points and, when it has one, the nib angle. */
export interface Stroke {
  tool: string;
  size: number;
  pts: unknown[];
  angle?: number;
  [field: string]: unknown;
}

/** A drawing of one character: strokes or an imported SVG, never both. */
export interface GlyphRecord {
  hand?: Stroke[];
  svg?: string;
  gen?: boolean;
  from?: string;
  place?: 'template' | 'fit' | null;
  lsb?: number;
  rsb?: number;
  size?: number;
  raise?: number;
  bottom?: string;
  top?: string;
  [field: string]: unknown;
}

export interface Metrics {
  asc: number;
  cap: number;
  x: number;
  desc: number;
}

/** A font project: the working key's value and a library record's data. */
export interface FontProject {
  v?: number;
  name?: string;
  designer?: string;
  designerURL?: string;
  version?: string;
  copyright?: string;
  lic?: string;
  license?: string;
  description?: string;
  guide?: string | null;
  sets?: Record<string, boolean>;
  extra?: string;
  auto?: boolean;
  m?: Metrics;
  place?: string;
  side?: number;
  word?: number;
  gap?: number;
  ulPos?: number;
  ulThick?: number;
  stPos?: number | null;
  stThick?: number;
  mono?: boolean;
  monoW?: number;
  glyphs?: Record<string, GlyphRecord | null | undefined>;
  over?: Record<string, Record<string, GlyphRecord | null | undefined>>;
  names?: Record<string, string>;
  also?: Record<string, number[]>;
  custom?: { cp: number; label: string }[];
  kern?: { a: number; b: number; v: number }[];
  kernFam?: boolean;
  ligs?: { id: string; seq: number[]; g: GlyphRecord | null }[];
  alts?: { id: string; cp: number; g: GlyphRecord | null }[];
  fam?: { base: number; weights: number[]; italic: boolean; slant: number; delta: Record<string, number> };
  edit?: string;
  draw?: { tool: string; size: number; angle: number; smooth: number; trace: boolean; skipBuilt: boolean; cp: number };
  step?: number;
  sel?: number;
  filter?: string;
  group?: string;
  uFilter?: string;
  trySize?: number;
  tryText?: string;
  liga?: boolean;
  ss01?: boolean;
  fmt?: { ttf: boolean; web: boolean; ufo: boolean; hint: boolean };
  spaceSample?: number;
  savedAt?: number;
  pid?: string;
  mode?: string;
  autoNext?: boolean;
  publish?: boolean;
  playback?: { on: boolean; speed: number; human: number };
  cloud?: string;
  fromJar?: { at: number; fill: string; drawn: number };
  [field: string]: unknown;
}

/** A project kept in the library (store "projects"). */
export interface LibraryRecord {
  id: string;
  name: string;
  savedAt: number;
  drawn: number;
  data: FontProject;
}

/** A named snapshot of a project (store "versions"). */
export interface VersionRecord {
  id: string;
  pid: string;
  name: string;
  at: number;
  drawn: number;
  /** The JSON text of the whole project. */
  data: string;
}

/** One take kept from the draw (store "jar"). */
export interface JarRecord {
  id: string;
  cp: number;
  at: number;
  hand: Stroke[];
  prompt: string;
  m: Metrics;
  use: boolean;
  [field: string]: unknown;
}

export interface PimJarApi {
  all(): Promise<JarRecord[]>;
  put(take: JarRecord): Promise<JarRecord>;
  del(id: string): Promise<void>;
}

/** `PimLibrary`, published on every page that shows or builds fonts. */
export interface PimLibraryApi {
  drawn(project: FontProject | null | undefined): number;
  current(): FontProject | null;
  put(project: FontProject | null | undefined): Promise<LibraryRecord | null>;
  all(): Promise<LibraryRecord[]>;
  get(id: string): Promise<LibraryRecord | undefined>;
  open(id: string): Promise<LibraryRecord>;
  rename(id: string, name: string): Promise<void>;
  duplicate(id: string): Promise<LibraryRecord | null>;
  remove(id: string): Promise<() => Promise<void>>;
  startNew(): Promise<void>;
  versions(pid?: string): Promise<VersionRecord[]>;
  restore(versionId: string): Promise<LibraryRecord>;
  removeVersion(versionId: string): Promise<void>;
  db(): Promise<IDBDatabase>;
  jar: PimJarApi;
}
