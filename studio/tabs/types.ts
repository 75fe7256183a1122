// The studio's own tabs: up to three fonts open at once in the top bar.

/** One open tab as stored in "kernwell:tabs". */
export interface StudioTab {
  id: string;
  name: string;
}

/** `PimTabs` on the studio page's own window (the tab shell's object of that name lives on the top window). */
export interface PimStudioTabsApi {
  /** switches to the font `id`: keeps the open one first; resolves to false when the switch stopped */
  go(id: string): Promise<boolean>;
  /** closes a tab (never the last); the active one is kept first */
  close(id: string): Promise<boolean>;
  /** opens a new empty font as a new tab, keeping the open one first */
  fresh(): Promise<boolean>;
  /** the open tabs, in order */
  list(): StudioTab[];
}
