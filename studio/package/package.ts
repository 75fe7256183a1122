// The font package: every style of the family in the chosen formats, the CSS file,
// "How to install.txt", packed in one stored zip.
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../builder/build';
import { familyName } from '../builder/names';
import type { GlyphEngine } from '../glyphs/types';
import type { Serialiser, StyleBuild } from '../builder/types';
import { canDeflate, deflate, toWoff, toWoff2, type BrotliEncode } from './woff';
import { ufoFiles } from './ufo';
import { zip, type ZipEntry } from './zip';

export interface Formats {
  ttf: boolean;
  web: boolean;
  ufo: boolean;
  hint: boolean;
}

/** The file-name form of a name: letters, digits, underscores and hyphens; "Untitled" when empty. */
export function fileNameForm(name: unknown): string {
  const s = String(name ?? '').replace(/[^\p{L}\p{N}_\- ]/gu, '').trim().replace(/ /g, '');
  return s || 'Untitled';
}

export function formatsOf(p: FontProject): Formats {
  const f = p.fmt && typeof p.fmt === 'object' ? p.fmt : ({} as Partial<Formats>);
  return { ttf: f.ttf !== false, web: f.web !== false, ufo: f.ufo === true, hint: f.hint !== false };
}

/** One @font-face rule of the CSS file. */
export function cssRule(b: Pick<StyleBuild, 'names' | 'st'>, withWoff: boolean): string {
  const fam = b.names.typoFamily.replace(/"/g, '');
  const ps = b.names.postscript;
  const src = [`url("${ps}.woff2") format("woff2")`];
  if (withWoff) src.push(`url("${ps}.woff") format("woff")`);
  return [
    '@font-face {',
    `  font-family: "${fam}";`,
    `  src: ${src.join(', ')};`,
    `  font-weight: ${b.st.w};`,
    `  font-style: ${b.st.it ? 'italic' : 'normal'};`,
    '  font-display: swap;',
    '}',
  ].join('\n');
}

/** "How to install.txt": CR LF line ends, the last line too. */
export function installText(family: string, f: Formats, cssName: string): string {
  const lines = [family, '', 'Desktop: install the .otf files. On a Mac, double-click each one and choose Install Font. On Windows, right-click and choose Install.'];
  if (f.ttf) lines.push('The .ttf files are the same fonts in TrueType format, for apps that need it. Install one format, not both.');
  if (f.web) lines.push('Web: upload the Web folder and add ' + cssName + ' to your pages. It sets up every style under one family name.');
  if (f.ufo) lines.push('Source: the .ufo folders open in Glyphs, FontLab, RoboFont and FontForge, with kerning and features.');
  return lines.map((l) => l + '\r\n').join('');
}

export interface PackageDeps {
  engine: GlyphEngine;
  serialiser: Serialiser | null | undefined;
  /** The Brotli encoder at quality 11; missing means uncompressed Brotli blocks. */
  brotli?: BrotliEncode;
  /** The zlib compressor; null leaves the WOFF files out. Defaults to the page's stream compression. */
  deflate?: ((d: Uint8Array) => Promise<Uint8Array>) | null;
  /** Shows progress ("Building Bold, 2 of 4"). */
  progress?: (text: string) => void;
  /** Lets the page show progress before each style. */
  pause?: (ms: number) => Promise<void>;
}

export interface FontPackage {
  name: string;
  blob: Blob;
  files: ZipEntry[];
}

const sleep = (ms: number): Promise<void> => new Promise((r) => setTimeout(r, ms));

/** Builds every style of the family and packs the zip. A style that fails stops the package. */
export async function buildPackage(p: FontProject, deps: PackageDeps): Promise<FontPackage> {
  const f = formatsOf(p);
  const F = fileNameForm(familyName(p));
  const styles = deps.engine.styleList();
  const zlib = deps.deflate === undefined ? (canDeflate() ? deflate : null) : deps.deflate;
  const files: ZipEntry[] = [];
  const css: string[] = [];
  const pause = deps.pause ?? sleep;
  for (let i = 0; i < styles.length; i++) {
    const st = styles[i];
    deps.progress?.('Building ' + st.name + ', ' + (i + 1) + ' of ' + styles.length);
    await pause(40);
    const b = buildStyle({ project: p, engine: deps.engine, serialiser: deps.serialiser }, st, { hint: f.hint, ttf: f.ttf });
    const P = b.names.postscript;
    files.push({ name: `${F}/Desktop/${P}.otf`, data: b.otf });
    if (f.ttf && b.ttf) files.push({ name: `${F}/Desktop/${P}.ttf`, data: b.ttf });
    if (f.web) {
      files.push({ name: `${F}/Web/${P}.woff2`, data: toWoff2(b.otf, deps.brotli) });
      let woff: Uint8Array | null = null;
      if (zlib) {
        try { woff = await toWoff(b.otf, zlib); } catch { woff = null; }
      }
      if (woff) files.push({ name: `${F}/Web/${P}.woff`, data: woff });
      css.push(cssRule(b, !!woff));
    }
    if (f.ufo) for (const u of ufoFiles(b, p, `${F}/Source/${P}.ufo`)) files.push(u);
  }
  if (f.web) files.push({ name: `${F}/Web/${F}.css`, data: css.join('\n\n') + '\n' });
  files.push({ name: `${F}/How to install.txt`, data: installText(familyName(p), f, F + '.css') });
  return { name: F + '.zip', blob: zip(files), files };
}
