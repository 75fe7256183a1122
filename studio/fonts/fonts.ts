// Keeping the open font and loading another into the studio: every switch
// between fonts keeps the open one in the library first and stops when that
// fails, so a drawing is never lost. The desktop tabs, the studio's own tabs and
// "Start a new font" all switch through here.
import type { FontProject, PimLibraryApi } from '../../shared/library/types';
import { makeId } from '../../shared/store-kit/ids';
import type { KernwellApi } from '../engine/types';
import type { PimShapesApi } from '../shapes/types';
import type { PimShellApi } from '../shell/types';

export const MSG_KEEP_FAILED = "Couldn't keep this font on this device, so it stays open. Save the project to a file first.";
export const MSG_GONE = "That font isn't on this device any more.";

/** An error a switch fails with; `code` "gone" when the font is not in the library, "keep" when the open font could not be kept. */
export class FontError extends Error {
  code: string;
  constructor(message: string, code: string) {
    super(message);
    this.code = code;
  }
}

export interface FontSwitchDeps {
  K: KernwellApi;
  /** looked up on each use: the page's units may arrive in any order */
  library(): PimLibraryApi | undefined;
  shapes?(): PimShapesApi | undefined;
  /** the studio shell, for a new font's mode */
  shell?(): PimShellApi | undefined;
  now?(): number;
  /** told after a font was loaded */
  loaded?(): void;
}

export interface FontSwitch {
  /** the open font's id (given one now if it has none) and name */
  current(): { id: string; name: string };
  /** keeps the open font in the library; rejects (after the toast) when it cannot */
  keep(): Promise<void>;
  /** keeps the open font, then loads the library's font `id`; `step` shown when valid */
  show(id: string, step?: number): Promise<string>;
  /** keeps the open font, then loads a new empty one, in `mode` when given */
  fresh(mode?: string): Promise<string>;
  /** replaces the open font by a new empty one without keeping it (its record is being deleted) */
  forget(id: string): boolean;
  /** loads a project in place of the open one, without keeping it first */
  load(project: FontProject): void;
}

const validStep = (K: KernwellApi, step: unknown): step is number =>
  typeof step === 'number' && Number.isInteger(step) && step >= 0 && step < K.stepCount();

export function fontSwitch(d: FontSwitchDeps): FontSwitch {
  const { K } = d;
  const now = d.now ?? (() => Date.now());
  // Switches run one after another: a second one waits for the first to land.
  let chain: Promise<unknown> = Promise.resolve();
  const queued = <T>(run: () => Promise<T>): Promise<T> => {
    const next = chain.then(run, run);
    chain = next.catch(() => undefined);
    return next;
  };

  function current(): { id: string; name: string } {
    const S = K.state();
    if (typeof S.pid !== 'string' || !S.pid) S.pid = makeId('p', 4, now());
    return { id: S.pid, name: typeof S.name === 'string' ? S.name : '' };
  }

  async function keepNow(): Promise<void> {
    try {
      d.shapes?.()?.commit();
    } catch {
      /* a shape that cannot be kept stays on screen */
    }
    K.flush();
    try {
      const lib = d.library();
      if (!lib) throw new Error('no library');
      // An empty, unnamed font is not kept (null) and needs no keeping.
      await lib.put(K.state());
    } catch {
      K.toast(MSG_KEEP_FAILED);
      throw new FontError(MSG_KEEP_FAILED, 'keep');
    }
  }

  // The engine saves the loaded font itself; the studio shell takes up its mode
  // and steps on "kernwell:tab" (its reload), so the letters are drawn once more, not twice.
  function load(project: FontProject): void {
    // A font without a mode is opened under no mode's steps (a new one on its own
    // first step), so the studio shell asks how to work instead of guessing.
    if (!project.mode && typeof window !== 'undefined') (window as Window & { KERNWELL_STEPS?: number[] }).KERNWELL_STEPS = undefined;
    K.load(JSON.stringify(project));
    document.dispatchEvent(new CustomEvent('kernwell:tab'));
    d.loaded?.();
  }

  return {
    current,
    keep: () => queued(keepNow),
    show: (id, step) => queued(async () => {
      const want = String(id ?? '');
      if (want && K.state().pid === want) {
        if (validStep(K, step)) K.go(step);
        d.loaded?.();
        return want;
      }
      await keepNow();
      const lib = d.library();
      const rec = lib && want ? await lib.get(want) : undefined;
      if (!rec || !rec.data) throw new FontError(MSG_GONE, 'gone');
      const data = { ...rec.data, pid: rec.id };
      if (validStep(K, step)) data.step = step;
      await K.prepare?.(data);
      try {
        load(data);
      } finally {
        K.settled?.();
      }
      // the shell may have moved to the mode's own first step
      if (validStep(K, step) && K.step() !== step) K.go(step);
      return rec.id;
    }),
    fresh: (mode) => queued(async () => {
      await keepNow();
      const p = K.blank();
      p.pid = makeId('p', 4, now());
      load(p);
      if (mode) d.shell?.()?.choose?.(mode);
      return current().id;
    }),
    forget(id) {
      if (!id || K.state().pid !== id) return false;
      const p = K.blank();
      p.pid = makeId('p', 4, now());
      load(p);
      return true;
    },
    load,
  };
}
