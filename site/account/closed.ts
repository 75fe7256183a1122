// The sign-in and sign-up pages. Accounts are closed here: nothing signs in,
// and an address fragment that an outside sign-in left (an access token or an
// error) is taken out of the address at once, without being read into storage.
const SIGN_IN_KEYS = /(^|[#&])(access_token|refresh_token|id_token|provider_token|token_type|expires_in|expires_at|error|error_code|error_description)=/;

/** Whether an address fragment carries what an outside sign-in leaves behind. */
export function carriesSignIn(hash: string): boolean {
  return SIGN_IN_KEYS.test(hash);
}

export function dropSignIn(loc: Location = location, hist: History = history): boolean {
  if (!carriesSignIn(loc.hash)) return false;
  try {
    hist.replaceState(hist.state, '', loc.pathname + loc.search);
  } catch {
    // An address that cannot be rewritten keeps the page where it is
    return false;
  }
  return true;
}

dropSignIn();
