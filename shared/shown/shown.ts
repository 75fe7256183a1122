// Whether a page is shown to the person. The visibility state alone is not
// enough: in the application, the frames of places and tabs that are not in
// front stay loaded with `display: none` and still report "visible", yet their
// window is 0 by 0. A page is shown when it is visible and its window has a size.

export interface ShownWindow {
  innerWidth: number;
  innerHeight: number;
  document: { visibilityState: DocumentVisibilityState | string };
}

export function isShown(win: ShownWindow = window): boolean {
  try {
    return win.document.visibilityState === 'visible' && win.innerWidth > 0 && win.innerHeight > 0;
  } catch {
    return false;
  }
}

/**
 * Calls `run` whenever the page may have come into view or gone out of it (its
 * visibility changed or its window was resized), with whether it is shown now.
 * Answers a function that stops listening.
 */
export function onShownChange(run: (shown: boolean) => void, win: Window = window): () => void {
  const check = (): void => run(isShown(win));
  win.document.addEventListener('visibilitychange', check);
  win.addEventListener('resize', check);
  return () => {
    win.document.removeEventListener('visibilitychange', check);
    win.removeEventListener('resize', check);
  };
}

/** Runs `run` once, as soon as the page is shown (at once when it is). */
export function whenShown(run: () => void, win: Window = window): void {
  if (isShown(win)) {
    run();
    return;
  }
  const stop = onShownChange((shown) => {
    if (!shown) return;
    stop();
    run();
  }, win);
}
