// `PimDocExport`: capture, picture preparation, the three writers, saving, and
// the shape outlines every writer and the editor use.
import { capture, createBaseline } from './capture';
import { pagePng, preparePictures } from './media';
import { shapePath, svgD } from './paths';
import { platformDeflate, writePdf, type Deflate } from './pdf';
import { saveFile } from './save';
import { pageSvg } from './svg';
import type { PimDocExportApi } from './types';

export interface DocExportOptions {
  /** The deflate the PDF writer uses; the platform's when not given (null: none). */
  deflate?: () => Deflate;
}

export function createDocExport(options: DocExportOptions = {}): PimDocExportApi {
  const baseline = createBaseline(() => (typeof document !== 'undefined' ? document : null));
  const deflate = options.deflate ?? platformDeflate;
  return {
    capture: (o) => capture(o, baseline),
    prepare: (pages, opts) => preparePictures(pages, opts),
    svg: (page, o, px) => pageSvg(page, o, px),
    png: (page, o, scale, asData = false) => pagePng(pageSvg(page, o, scale), o, scale, asData),
    pdf: (pages, o, opts) => writePdf(pages, o, deflate(), opts),
    save: (name, data) => saveFile(name, data),
    baseline,
    shapePath,
    svgD,
  };
}
