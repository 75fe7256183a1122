// Waiting on pages that may never answer.

/** How long the shell waits for a page's keeping or letting go. */
export const PAGE_WAIT_MS = 5000;

/**
 * Settles when the work settles or after `ms`, whichever comes first; never
 * rejects. Answers true when the work finished in time without failing.
 */
export function within(work: () => unknown, ms = PAGE_WAIT_MS): Promise<boolean> {
  return new Promise((resolve) => {
    let done = false;
    const end = (ok: boolean) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(ok);
    };
    const timer = setTimeout(() => end(false), ms);
    try {
      Promise.resolve(work()).then(() => end(true), () => end(false));
    } catch {
      end(false);
    }
  });
}

/**
 * How long a tab shows that it is loading when its page does not report:
 * after this the page is shown as it is, and the tab looks finished.
 */
export const LOAD_WAIT_MS = 12000;
