// The preview font: the style being drawn, unhinted, as OpenType bytes from
// the studio's own font builder. Another builder can take its place
// (`setPreviewBuilder`), e.g. in tests.
import * as opentype from 'opentype.js';
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../builder/build';
import type { Serialiser } from '../builder/types';
import { styleOf } from '../glyphs/styles';
import type { GlyphEngine, ProjectLike } from '../glyphs/types';

export type PreviewBytes = Uint8Array | ArrayBuffer | null;

/** Builds one style of a project, without hinting, to OpenType bytes (null when nothing to build). */
export type PreviewBuilder = (project: FontProject, styleKey: string, glyphs: GlyphEngine) => PreviewBytes | Promise<PreviewBytes>;

/** The family name of a project, trimmed, or "Untitled". */
export const familyOfProject = (p: FontProject): string => (typeof p.name === 'string' && p.name.trim() ? p.name.trim() : 'Untitled');

/** One style through the font builder, without hints. */
export const builderPreview: PreviewBuilder = (project, styleKey, glyphs) => {
  if (!glyphs.charList().some((cp) => glyphs.outlineIn(cp, styleKey))) return null;
  const st = styleOf(project as ProjectLike, styleKey);
  return buildStyle({ project, engine: glyphs, serialiser: opentype as unknown as Serialiser }, st, { hint: false }).otf;
};

let current: PreviewBuilder = builderPreview;

/** Puts another build of one style in place of the font builder's (null: the builder again). */
export function setPreviewBuilder(fn: PreviewBuilder | null): void {
  current = fn ?? builderPreview;
}

export async function buildPreview(project: FontProject, styleKey: string, glyphs: GlyphEngine): Promise<Uint8Array | null> {
  const out = await current(project, styleKey, glyphs);
  if (!out) return null;
  return out instanceof Uint8Array ? out : new Uint8Array(out);
}
