// Home's interface object (`PimHome`, on home's window), for the tab shell.

export type SectionName = 'fonts' | 'animations' | 'documents';

export interface PimHomeApi {
  /** shows that section (only on the home screen) */
  section(name: string): void;
  /** opens the new-document dialog (only on the home screen) */
  newDoc(): void;
  /** reads the stores again and redraws */
  refresh(): Promise<void>;
  /** true: home is shown again; false: home is put away */
  shown(yes: boolean): void;
  /** shows the page in its place; false when it is not home's to show */
  route(address: string, from?: Window | null): boolean;
  /** the key of the place shown, or null */
  place(): string | null;
}
