// The tab shell's interface object (`PimTabs`, on the window's top page) and
// what it uses of the pages in its frames.

export type TabKind = 'home' | 'font' | 'motion' | 'doc';

/** What `open` is asked for. `kind` also takes the aliases "animation" and "document". */
export interface OpenRequest {
  kind: string;
  id?: string | null;
  title?: string;
  /** a studio mode key, for a new font */
  mode?: string;
  /** a studio step index */
  step?: number;
  /** a page kind, for a new document */
  page?: string;
  /** put the tab right after the active one */
  near?: boolean;
  /** the first fields of a new animation */
  init?: Record<string, unknown>;
}

/** A page's word about what it holds. */
export interface TabReport {
  kind?: string;
  id?: string | null;
  title?: string;
  /** true, or the text to say, when the thing is not on this computer */
  gone?: boolean | string;
}

/** One tab as `list` gives it. */
export interface TabInfo {
  key: string;
  kind: TabKind;
  id: string | null;
  title: string;
  active: boolean;
  loading: boolean;
}

/** `PimTabs`, on the tab shell's window. */
export interface PimTabsApi {
  open(request: OpenRequest): string | null;
  openNew(kind: string): void;
  toggleNew(): void;
  route(address: string, from?: Window | null): boolean;
  report(from: Window | null | undefined, info: TabReport): void;
  key(event: KeyboardEvent): boolean;
  home(section?: string): void;
  homeLabel(text: string): void;
  closeActive(): void;
  close(kind: string, id: string): Promise<void>;
  release(kind: string, id: string): Promise<void>;
  renamed(kind: string, id: string, title: string): void;
  isOpen(kind: string, id: string): boolean;
  list(): TabInfo[];
  activate(key: string): void;
  flush(): Promise<void>;
  say(text: string): void;
}

/** The studio page's interface, as the tab shell uses it. */
export interface PimAppStudioApi {
  current?(): { id: string; name: string };
  keep(): Promise<unknown>;
  show(id: string, step?: number): Promise<unknown>;
  fresh(mode?: string): Promise<unknown>;
  rename(id: string, name: string): unknown;
  forget(id: string): Promise<unknown>;
}

/** A document page's interface, as the tab shell uses it. */
export interface PimDocApi {
  save(): Promise<unknown>;
  /** Resolves false when the final save failed (the tab then stays open). */
  closeTab(): Promise<unknown>;
  forget(): unknown;
  rename(name: string): unknown;
}

/** An animation page's interface, as the tab shell uses it. */
export interface PimMotionPageApi {
  flush(): Promise<unknown>;
  forget(): unknown;
  reload(): unknown;
}
