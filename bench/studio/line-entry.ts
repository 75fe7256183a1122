// The line benchmark's page-free half: a project of pen letters in six styles, each
// style's built font parsed by opentype.js, and the two ways of setting a line.
import * as opentype from 'opentype.js';
import { newProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../../studio/builder/build';
import type { Serialiser } from '../../studio/builder/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import { styleList } from '../../studio/glyphs/styles';
import type { ProjectLike } from '../../studio/glyphs/types';
import { type LineProject, setLine } from '../../studio/steps/line';
import { letterGlyphs } from '../../tests/pages/steps-support';

interface ParsedFont { getPath(text: string, x: number, y: number, size: number, opts: object): { toPathData(decimals: number): string } }

export function setup() {
  const project: FontProject = { ...newProject(), name: 'Bench Hand', glyphs: letterGlyphs() as FontProject['glyphs'], fam: { base: 400, weights: [300, 400, 700], italic: true, slant: 12, delta: {} } };
  const engine = createGlyphEngine(project as ProjectLike);
  const styles = styleList(project as ProjectLike);
  const fonts = styles.map((st) => {
    const otf: unknown = buildStyle({ project, engine, serialiser: opentype as unknown as Serialiser }, st, { hint: false }).otf;
    const bytes = otf instanceof Uint8Array ? otf : new Uint8Array(otf as ArrayBuffer);
    return opentype.parse(bytes.slice().buffer as ArrayBuffer) as unknown as ParsedFont;
  });
  return {
    styles: styles.map((s) => s.key),
    ours: (i: number, text: string): string => setLine(engine, project as LineProject, styles[i].key, text).d,
    peer: (i: number, text: string): string => fonts[i].getPath(text, 0, 0, 1000, { kerning: true, features: { liga: false, rlig: false } }).toPathData(1),
  };
}
