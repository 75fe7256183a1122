// The preview font built in a worker of its own: the project comes in, the font's bytes go
// back (transferred). The worker keeps the project and its outlines between builds, so a
// change to one drawing works out only that drawing again.
import type { FontProject } from '../../shared/library/types';
import { createGlyphEngine } from '../glyphs/engine';
import type { GlyphEngine, ProjectLike } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import { builderPreview } from './preview';
import { layOver } from './preview-project';

type Msg = { id: number; project: FontProject; styleKey: string };
const scope = self as unknown as { onmessage: ((e: MessageEvent<Msg>) => void) | null; postMessage(m: unknown, t?: Transferable[]): void };

const reader = createSvgReader();
let kept: FontProject | null = null;
let engine: GlyphEngine | null = null;

scope.onmessage = async (e) => {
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
