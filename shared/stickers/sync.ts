// The account's copy of the stickers (window.PimStickerSync). Both calls need
// the accounts service's address and a signed-in account. Without an address
// (the application always closes it) or without a session they resolve with
// nothing and send nothing. This build carries no sign-in, so no session ever
// exists and the stickers stay on this computer.
import type { PimStickerSyncApi } from './types';

export interface SyncDeps {
  /** the accounts service's configuration, read when a call is made */
  config: () => { url?: unknown } | null | undefined;
  /** the signed-in account's access token; null when nobody is signed in */
  session: () => string | null;
}

/** Whether an account is there to sync with: an address and a session. */
export function accountReady(deps: SyncDeps): boolean {
  try {
    const c = deps.config();
    const url = c && typeof c.url === 'string' ? c.url.trim() : '';
    return url !== '' && deps.session() !== null;
  } catch {
    return false;
  }
}

export function createSync(deps: SyncDeps): PimStickerSyncApi {
  // With no account, nothing leaves the computer; there is nothing to answer.
  const nothing = async (): Promise<undefined> => {
    accountReady(deps);
    return undefined;
  };
  return { sync: nothing, counts: nothing };
}
