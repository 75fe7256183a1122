// Reading drawings off the page's thread: texts go to a worker of their own and what they
// read to is remembered for every reader of the page, so placing them later is quick.
// Where no worker starts, they are read on the page's thread, one per task.
import { knownDrawing, readDrawing, rememberDrawing, type DrawingEntry } from './index';
import { MSG_UNREADABLE } from './read';
import type { SvgDrawing } from './types';

type Reply = { id: number; drawing?: SvgDrawing; error?: string };
type Waiting = { text: string; done: (e: DrawingEntry) => void };

export interface DrawingWorker {
  read(text: string): Promise<DrawingEntry>;
  stop(): void;
}

/** A reader around a started worker; what it cannot read there (the worker stopped) it reads here. */
export function startDrawingWorker(worker: Worker): DrawingWorker {
  const waiting = new Map<number, Waiting>();
  let next = 1;
  let broken = false;
  const giveUp = (): void => {
    broken = true;
    const left = [...waiting.values()];
    waiting.clear();
    for (const w of left) void later().then(() => w.done(readDrawing(w.text)));
  };
  worker.onmessage = (e: MessageEvent<Reply>) => {
    const w = waiting.get(e.data.id);
    if (!w) return;
    waiting.delete(e.data.id);
    const entry: DrawingEntry = e.data.drawing ? { drawing: e.data.drawing, error: '' } : { drawing: null, error: e.data.error || MSG_UNREADABLE };
    rememberDrawing(w.text, entry);
    w.done(entry);
  };
  worker.onerror = (e) => {
    e.preventDefault?.();
    giveUp();
  };
  return {
    read(text) {
      const hit = knownDrawing(text);
      if (hit) return Promise.resolve(hit);
      if (broken) return later().then(() => readDrawing(text));
      return new Promise((done) => {
        const id = next++;
        waiting.set(id, { text, done });
        worker.postMessage({ id, text });
      });
    },
    stop() {
      worker.terminate();
      giveUp();
    },
  };
}

/** The next task of the page. */
const later = (): Promise<void> => new Promise((r) => setTimeout(r, 0));

let shared: DrawingWorker | null = null;
let tried = false;

/** The page's drawing worker, started when first asked for; null where workers cannot start. */
function pageWorker(): DrawingWorker | null {
  if (tried) return shared;
  tried = true;
  if (typeof Worker !== 'function') return null;
  try {
    shared = startDrawingWorker(new Worker(new URL('./read-worker.ts', import.meta.url), { type: 'module' }));
  } catch {
    shared = null;
  }
  return shared;
}

/** Reads drawings off the page's thread (each remembered for the page's readers), in the order given. */
export function readOffThread(texts: string[], onRead?: (done: number) => void): Promise<DrawingEntry[]> {
  return Promise.all(readEachOffThread(texts, onRead));
}

/** The same, one promise per drawing, so each can be used as soon as it is read. */
export function readEachOffThread(texts: string[], onRead?: (done: number) => void): Promise<DrawingEntry>[] {
  const w = pageWorker();
  let done = 0;
  const one = async (text: string): Promise<DrawingEntry> => {
    const known = knownDrawing(text);
    const e: DrawingEntry = known ?? (w ? await w.read(text) : await later().then(() => readDrawing(text)));
    onRead?.(++done);
    return e;
  };
  return texts.map(one);
}
