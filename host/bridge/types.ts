// What the page bridge publishes on every page's window inside the
// application, for the pages that use it.

/** A file to save: `data` may be a Blob, an ArrayBuffer, a typed array or data view, or anything else (saved as the UTF-8 text of its string form). */
export interface OstraSaveRequest {
  filename?: string;
  data?: unknown;
}

/** The downloads object: `save` resolves with the saved file's path; rejects with code and message "declined" when the person closes the Save dialog. */
export interface OstraDownloads {
  save(request: OstraSaveRequest): Promise<string>;
}

/** The host capability object `ostra`: "downloads" resolves with the downloads object; anything else rejects with "not available". */
export interface OstraApi {
  use(what: 'downloads'): Promise<OstraDownloads>;
  use(what: string): Promise<never>;
}

/** The accounts service's configuration: always empty inside the application. */
export interface KernwellSupabaseConfig {
  url: string;
  anonKey: string;
}

/** The error a declined save rejects with. */
export interface OstraDeclined extends Error {
  code: 'declined';
}
