// Whether a page is shown to the person. The visibility state alone is not
// enough: in the application, the frames of places and tabs that are not in
// front stay loaded with `display: none` and still report "visible". In
// Chromium such a frame's window is 0 by 0; in WebKit a frame inside a frame
// that is hidden keeps the size it last had, so every frame element up the
// chain must have a box too. A page is shown when it is visible, its window has
// a size, and no frame it sits in is hidden.

export interface ShownWindow {
  innerWidth: number;
  innerHeight: number;
  document: { visibilityState: DocumentVisibilityState | string };
  frameElement?: Element | null;
}

/** Whether every frame element the page sits in (of its own origin) is laid out with a box. */
function framesShown(win: ShownWindow): boolean {
  let w: ShownWindow | null = win;
  for (let depth = 0; w && depth < 16; depth++) {
    let frame: Element | null | undefined;
    try {
      frame = w.frameElement;
    } catch {
      return true; // a frame of another origin: its page says no more
    }
    if (!frame) return true;
    if (frame.getClientRects().length === 0) return false;
    const owner: ShownWindow | null = frame.ownerDocument ? (frame.ownerDocument.defaultView as unknown as ShownWindow | null) : null;
    w = owner;
  }
  return true;
}

export function isShown(win: ShownWindow = window): boolean {
  try {
    return win.document.visibilityState === 'visible' && win.innerWidth > 0 && win.innerHeight > 0 && framesShown(win);
  } catch {
    return false;
  }
}

/**
 * Calls `run` whenever the page may have come into view or gone out of it (its
 * visibility changed, its window was resized, or its page started or stopped
 * crossing the window's view, as when a frame it sits in is shown or hidden),
 * with whether it is shown now. Answers a function that stops listening.
 */
export function onShownChange(run: (shown: boolean) => void, win: Window = window): () => void {
  const check = (): void => run(isShown(win));
  win.document.addEventListener('visibilitychange', check);
  win.addEventListener('resize', check);
  let io: IntersectionObserver | null = null;
  try {
    const IO = (win as Window & { IntersectionObserver?: typeof IntersectionObserver }).IntersectionObserver;
    if (typeof IO === 'function' && win.document.documentElement) {
      io = new IO(check);
      io.observe(win.document.documentElement);
    }
  } catch {
    io = null;
  }
  return () => {
    win.document.removeEventListener('visibilitychange', check);
    win.removeEventListener('resize', check);
    io?.disconnect();
  };
}
