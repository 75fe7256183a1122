// Parts of kernwell.js that a page fetches only when it first needs them: the
// strokes of Pim Nib and of Pim Textura, and the word interactions. Each is a
// classic script beside kernwell.js (kernwell/nib.js, …), loaded with a script
// element, which needs nothing of the server that kernwell.js itself does not.
export type PartName = 'nib' | 'textura' | 'interact';

const loading = new Map<string, Promise<void>>();
let base: string | null = null;

/** Where the parts are: beside the script that is running now (call while kernwell.js runs). */
export function partsFrom(script: HTMLOrSVGScriptElement | null): void {
  const src = script && 'src' in script ? script.src : '';
  try {
    base = new URL('kernwell/', src || new URL('/kernwell.js', document.baseURI).href).href;
  } catch {
    base = null;
  }
}

/** Loads a part once; resolves when it has run, rejects with a short message when it cannot be loaded. */
export function loadPart(name: PartName, present: () => boolean): Promise<void> {
  if (present()) return Promise.resolve();
  let p = loading.get(name);
  if (!p) {
    p = new Promise<void>((resolve, reject) => {
      if (!base) return reject(new Error(`kernwell.js can't tell where its part "${name}" is`));
      const s = document.createElement('script');
      s.src = `${base}${name}.js`;
      s.async = true;
      s.onload = () => (present() ? resolve() : reject(new Error(`the part "${name}" of kernwell.js did not load`)));
      s.onerror = () => reject(new Error(`the part "${name}" of kernwell.js could not be loaded`));
      (document.head ?? document.documentElement).append(s);
    });
    loading.set(name, p);
    // A failure may be tried again later.
    p.catch(() => loading.delete(name));
  }
  return p;
}
