// Every interface object and data global that pages publish on their windows.
// Units that only meet at run time agree here at compile time. Each entry is
// optional: a unit that finds an object missing skips that feature.
export {};

declare global {
  interface Window {
    /** The host's page object: lent to frames by the page bridge. */
    __KERNWELL__?: { core: { invoke<T = unknown>(name: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<T> } };
  }
}
