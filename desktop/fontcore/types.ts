// The headless builder's interface, published as `PimFontCore`.
import type { FontProject } from '../../shared/library/types';

export interface FontCoreFile {
  name: string;
  /** bytes, or text written as UTF-8 */
  data: Uint8Array | ArrayBuffer | string;
}

export interface PimFontCoreApi {
  /** The OpenType (CFF) bytes of the family's base style, unhinted. Never changes the project. */
  build(project: FontProject): Uint8Array;
  /** A stored zip of the files. */
  zip(files: FontCoreFile[]): Blob;
}
