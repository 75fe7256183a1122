// Starting a new font: the open font is kept in the library first; when that
// fails it stays open. Used by the last step's "Start a new font" and the rail's "New font".
import type { PimLibraryApi } from '../../shared/library/types';
import type { KernwellApi } from '../engine/types';

export const MSG_KEEP_FAILED = "Couldn't keep this font on this device, so it stays open. Save the project to a file first.";
export const KEPT_SUFFIX = ' is kept in Your fonts.';
export const KEPT_DELAY_MS = 60;

const worthKeeping = (p: ReturnType<KernwellApi['state']>): boolean =>
  (typeof p.name === 'string' && p.name.trim() !== '') || Object.values(p.glyphs ?? {}).some((g) => !!g && g.gen !== true && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string'));

/**
 * Keeps the open font (a deep copy) in the library, then starts a new project on
 * step 0. Answers false, with the font still open, when it could not be kept.
 */
export async function startNewFont(K: KernwellApi, lib: PimLibraryApi | null | undefined, after?: () => void): Promise<boolean> {
  K.flush();
  const S = K.state();
  const name = K.familyName();
  let kept = false;
  if (worthKeeping(S)) {
    try {
      if (!lib || typeof lib.put !== 'function') throw new Error('no library');
      const copy = JSON.parse(JSON.stringify(S));
      const rec = await lib.put(copy);
      if (!rec) throw new Error('not kept');
      kept = true;
    } catch {
      K.toast(MSG_KEEP_FAILED, 6000);
      return false;
    }
  }
  // A new project has no mode yet, so every step is open until one is chosen.
  if (typeof window !== 'undefined') (window as Window & { KERNWELL_STEPS?: number[] }).KERNWELL_STEPS = undefined;
  K.load(JSON.stringify(K.blank()));
  if (after) after();
  if (kept) setTimeout(() => K.toast(name + KEPT_SUFFIX), KEPT_DELAY_MS);
  return true;
}
