// Types of the head scripts' interface (the lights and the device data upgrades).

/** A stored face (the person's type avatar) as the upgrade rules see it. */
export interface Face {
  v?: number;
  hair?: unknown;
  eyes?: unknown;
  brows?: unknown;
  shade?: unknown;
  hairc?: unknown;
  [part: string]: unknown;
}

/** One entry of the error log ("kernwell:errlog"). */
export interface ErrorEntry {
  /** time, milliseconds since the epoch */
  t: number;
  /** the build */
  b: string;
  /** the page's file name, or "index" */
  p: string;
  /** the message, at most 200 characters */
  m: string;
  /** the source's file name and line, or a word such as "promise" or "upgrade" */
  s: string;
}

/** A what's-new note, shown once per device to people who were here before it. */
export interface UpgradeNote {
  id: string;
  title: string;
  body: string;
  /** the action's label */
  label: string;
  /** where the action goes (relative to the page) */
  href?: string;
  /** the action opens the face maker */
  face?: boolean;
  /** only on the web site, never in the desktop application */
  webOnly?: boolean;
  /** page file names without ".html" where the note may show */
  pages?: string[];
  /** a global that must exist on the page */
  needs?: string;
}

/** window.PimUpgrade, on every site page. */
export interface PimUpgradeApi {
  /** the build text, the same as "/version.json" `build` */
  readonly build: string;
  /** the upgrade step ids, in order */
  readonly steps: string[];
  /** the version-2 face rule, on a copy */
  faceV2(face: Face): Face;
  /** the version-4 face rule, on a copy */
  faceV4(face: Face): Face;
  /** with a message: adds an entry (source optional); always answers the log */
  log(message?: unknown, source?: unknown): ErrorEntry[];
  /** the what's-new notes */
  readonly news: UpgradeNote[];
  /** forget that a fresh build was offered, and check now */
  check(): void;
  /** the storage estimate in bytes (0 without local storage) */
  size(): number;
}

/** The detail of the document's "kernwell:update" event: the fresh /version.json. */
export interface VersionInfo {
  version?: string;
  build: string;
}
