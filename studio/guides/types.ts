// The frame helpers' settings, kept in "kernwell:guides".

export interface GuideSettings {
  /** the five labelled lines on the frame */
  lines: boolean;
  /** the layout grid */
  grid: boolean;
  /** grid spacing in font units, 10 to 500 */
  step: number;
}

/** window.PimGuides */
export interface PimGuidesApi {
  /** changes one setting; values out of range are held to it, other names are ignored */
  set<K extends keyof GuideSettings>(name: K, value: GuideSettings[K]): void;
  /** a copy of the settings */
  get(): GuideSettings;
}
