// The preview font built in a worker of its own: the project comes in, the font's bytes go
// back (transferred). The worker keeps the project and its outlines between builds, so a
// change to one drawing works out only that drawing again. It also works out the filled
// shapes and contours of hand-drawn letters for the page (the costly part of an outline), so a project
// just opened never holds the page up while its letters are outlined.
import type { FontProject } from '../../shared/library/types';
import { createGlyphEngine, handShape } from '../glyphs/engine';
import type { GlyphEngine, ProjectLike, Stroke } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import { builderPreview } from './preview';
import { layOver } from './preview-project';

type Msg = { id: number; project: FontProject; styleKey: string } | { id: number; hands: Stroke[][] };
const scope = self as unknown as { onmessage: ((e: MessageEvent<Msg>) => void) | null; postMessage(m: unknown, t?: Transferable[]): void };

const reader = createSvgReader();
let kept: FontProject | null = null;
let engine: GlyphEngine | null = null;

scope.onmessage = async (e) => {
  if ('hands' in e.data) {
    const { id, hands } = e.data;
    try {
      scope.postMessage({ id, shapes: hands.map((h) => handShape(h)) });
    } catch (err) {
      scope.postMessage({ id, error: err instanceof Error ? err.message : String(err) });
    }
    return;
  }
  const { id, project, styleKey } = e.data;
  try {
    if (!kept || !engine) {
      kept = project;
      engine = createGlyphEngine(kept as ProjectLike, { drawing: (key, cp, g, p) => reader.drawingOutline(key, cp, g, p) });
    } else {
      layOver(kept, project, engine);
    }
    const out = await builderPreview(kept, styleKey, engine);
    const bytes = out ? (out instanceof Uint8Array ? out : new Uint8Array(out)) : null;
    scope.postMessage({ id, bytes }, bytes ? [bytes.buffer] : []);
  } catch (err) {
    // the next build starts from the project afresh
    kept = null;
    engine = null;
    scope.postMessage({ id, error: err instanceof Error ? err.message : String(err) });
  }
};
