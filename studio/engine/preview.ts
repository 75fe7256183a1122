// The preview font: the style being drawn, unhinted, as OpenType bytes from
// the studio's own font builder. Another builder can take its place
// (`setPreviewBuilder`), e.g. in tests.
import * as opentype from 'opentype.js';
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../builder/build';
import type { Serialiser } from '../builder/types';
import { styleOf } from '../glyphs/styles';
import { handShape } from '../glyphs/engine';
import type { GlyphEngine, HandShape, ProjectLike, Stroke } from '../glyphs/types';

export type PreviewBytes = Uint8Array | ArrayBuffer | null;

/** Builds one style of a project, without hinting, to OpenType bytes (null when nothing to build). */
export type PreviewBuilder = (project: FontProject, styleKey: string, glyphs: GlyphEngine) => PreviewBytes | Promise<PreviewBytes>;

/** The family name of a project, trimmed, or "Untitled". */
export const familyOfProject = (p: FontProject): string => (typeof p.name === 'string' && p.name.trim() ? p.name.trim() : 'Untitled');

/** One style through the font builder, without hints. */
export const builderPreview: PreviewBuilder = (project, styleKey, glyphs) => {
  if (!glyphs.charList().some((cp) => glyphs.peekIn(cp, styleKey))) return null;
  const st = styleOf(project as ProjectLike, styleKey);
  return buildStyle({ project, engine: glyphs, serialiser: opentype as unknown as Serialiser }, st, { hint: false }).otf;
};

type Reply = { id: number; bytes?: Uint8Array | null; shapes?: HandShape[]; error?: string };

/** Works out the filled shapes of lists of hand-drawn strokes, one for each list. */
export type PolysWorker = (hands: Stroke[][]) => Promise<HandShape[]>;

/** On this thread, a list of strokes at a time with a turn of the page's loop between lists. */
export const polysHere: PolysWorker = async (hands) => {
  const out: HandShape[] = [];
  for (const h of hands) {
    await new Promise((res) => setTimeout(res, 0));
    out.push(handShape(h));
  }
  return out;
};

/**
 * The font builder in a worker: the project goes over (a copy), the bytes come back, and
 * the page is never held up by outlines, CFF or tables. Where the worker fails, that build
 * and every later one run here instead, with the same builder and the same bytes.
 */
export function startPreviewWorker(worker: Worker): PreviewBuilder & { polys: PolysWorker } {
  const waiting = new Map<number, { done: (r: Reply) => void; fail: (e: Error) => void }>();
  let next = 1;
  let broken = false;
  worker.onmessage = (e: MessageEvent<Reply>) => {
    const w = waiting.get(e.data.id);
    if (!w) return;
    waiting.delete(e.data.id);
    if (e.data.error !== undefined) w.fail(new Error(e.data.error));
    else w.done(e.data);
  };
  worker.onerror = (e) => {
    e.preventDefault?.();
    broken = true;
    const left = [...waiting.values()];
    waiting.clear();
    for (const w of left) w.fail(new Error('The preview worker stopped.'));
  };
  const ask = (msg: object): Promise<Reply> => new Promise<Reply>((done, fail) => {
    const id = next++;
    waiting.set(id, { done, fail });
    try {
      worker.postMessage({ ...msg, id });
    } catch (err) {
      waiting.delete(id);
      fail(err instanceof Error ? err : new Error(String(err)));
    }
  });
  const build: PreviewBuilder = (project, styleKey, glyphs) => {
    if (broken) return builderPreview(project, styleKey, glyphs);
    return ask({ project, styleKey }).then((r) => r.bytes ?? null, () => builderPreview(project, styleKey, glyphs));
  };
  const polys: PolysWorker = (hands) => {
    if (broken) return polysHere(hands);
    return ask({ hands }).then((r) => {
      if (!Array.isArray(r.shapes) || r.shapes.length !== hands.length) throw new Error('The preview worker answered wrongly.');
      return r.shapes;
    }).catch(() => polysHere(hands));
  };
  return Object.assign(build, { polys });
}

let pageWorker: (PreviewBuilder & { polys: PolysWorker }) | null = null;
let tried = false;

/** The page's preview worker, started when first asked for; the builder here where none starts. */
function defaultBuilder(): PreviewBuilder {
  startWorker();
  return pageWorker ?? builderPreview;
}

/** Where the filled shapes of hand-drawn letters are worked out: the page's worker, or here in turns. */
export function polysWorker(): PolysWorker {
  startWorker();
  return pageWorker?.polys ?? polysHere;
}

function startWorker(): void {
  if (!tried) {
    tried = true;
    if (typeof Worker === 'function') {
      try {
        pageWorker = startPreviewWorker(new Worker(new URL('./preview-worker.ts', import.meta.url), { type: 'module' }));
      } catch {
        pageWorker = null;
      }
    }
  }
}

let current: PreviewBuilder | null = null;

/** Puts another build of one style in place of the font builder's (null: the builder again, in its worker). */
export function setPreviewBuilder(fn: PreviewBuilder | null): void {
  current = fn;
}

export async function buildPreview(project: FontProject, styleKey: string, glyphs: GlyphEngine): Promise<Uint8Array | null> {
  const out = await (current ?? defaultBuilder())(project, styleKey, glyphs);
  if (!out) return null;
  return out instanceof Uint8Array ? out : new Uint8Array(out);
}
