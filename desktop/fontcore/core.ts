// The headless builder: the studio's own outline engine, drawing reader and font
// builder, without any of the studio's screens.
import * as opentype from 'opentype.js';
import { upgradeProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../../studio/builder/build';
import type { Serialiser } from '../../studio/builder/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import type { ProjectLike } from '../../studio/glyphs/types';
import { createSvgReader } from '../../studio/svg/index';
import type { SvgDomParser } from '../../studio/svg/types';
import { zip } from '../../studio/package/zip';
import type { PimFontCoreApi } from './types';

export interface FontCoreOptions {
  /** The OpenType serialiser; opentype.js unless given (null: missing). */
  serialiser?: Serialiser | null;
  /** Reads imported drawings; the page's DOMParser unless given. */
  parser?: SvgDomParser | null;
}

function pageParser(): SvgDomParser | null {
  return typeof DOMParser === 'function' ? new DOMParser() : null;
}

export function createFontCore(options: FontCoreOptions = {}): PimFontCoreApi {
  const serialiser = options.serialiser === undefined ? (opentype as unknown as Serialiser) : options.serialiser;
  return {
    build(project: FontProject): Uint8Array {
      let copy: FontProject;
      try {
        copy = upgradeProject(JSON.parse(JSON.stringify(project ?? {})));
      } catch {
        throw new Error("The font couldn't be built.");
      }
      const parser = options.parser === undefined ? pageParser() : options.parser;
      const reader = parser ? createSvgReader(parser) : null;
      const engine = createGlyphEngine(copy as unknown as ProjectLike, reader ? { drawing: reader.drawingOutline } : {});
      const base = engine.styleList().find((s) => s.key === String(copy.fam?.base ?? 400)) ?? engine.styleList()[0];
      return buildStyle({ project: copy, engine, serialiser }, base, { hint: false, ttf: false }).otf;
    },
    zip: (files) => zip(files),
  };
}
