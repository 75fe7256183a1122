// The font package: every style of the family in the chosen formats, the CSS file,
// "How to install.txt", packed in one stored zip.
import type { FontProject } from '../../shared/library/types';
import { buildStyle } from '../builder/build';
import { asciiWord } from '../builder/ascii';
import { familyName } from '../builder/names';
import type { GlyphEngine } from '../glyphs/types';
import type { Serialiser, StyleBuild } from '../builder/types';
import { canDeflate, deflate, toWoff, toWoff2Async, type BrotliEncode } from './woff';
import { toTrueType } from './truetype';
import { ufoFiles } from './ufo';
import { zip, type ZipEntry } from './zip';

export interface Formats {
  ttf: boolean;
  web: boolean;
  ufo: boolean;
  hint: boolean;
}

/** The file-name form of a name: ASCII letters, digits, underscores and hyphens, transliterated; "Untitled" when empty. */
export function fileNameForm(name: unknown): string {
  return asciiWord(String(name ?? ''), 'Font', /[^A-Za-z0-9_-]/g) || 'Untitled';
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
  /** The Brotli encoder at quality 11 (it may answer later); missing means uncompressed Brotli blocks. */
  brotli?: BrotliEncode;
  /** The zlib compressor; null leaves the WOFF files out. Defaults to the page's stream compression. */
  deflate?: ((d: Uint8Array) => Promise<Uint8Array>) | null;
  /** Shows progress ("Building Bold, 2 of 4"). */
  progress?: (text: string) => void;
  /** Lets the page show progress before each style. */
  pause?: (ms: number) => Promise<void>;
  /** Told how long each part took ("build", "ttf", "woff2", "woff", "ufo", "zip"), for measuring. */
  timer?: (part: string, ms: number) => void;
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
  const pending: Promise<void>[] = [];
  const now = (): number => (typeof performance === 'object' ? performance.now() : Date.now());
  const timed = <T>(part: string, f: () => T): T => {
    if (!deps.timer) return f();
    const t0 = now();
    const out = f();
    deps.timer(part, now() - t0);
    return out;
  };
  for (let i = 0; i < styles.length; i++) {
    const st = styles[i];
    deps.progress?.('Building ' + st.name + ', ' + (i + 1) + ' of ' + styles.length);
    await pause(40);
    const b = timed('build', () => buildStyle({ project: p, engine: deps.engine, serialiser: deps.serialiser }, st, { hint: f.hint }));
    if (f.ttf) b.ttf = timed('ttf', () => toTrueType(b, { hint: f.hint, project: p }));
    const P = b.names.postscript;
    files.push({ name: `${F}/Desktop/${P}.otf`, data: b.otf });
    if (f.ttf && b.ttf) files.push({ name: `${F}/Desktop/${P}.ttf`, data: b.ttf });
    if (f.web) {
      // An encoder in a worker compresses while this page goes on with the other files and styles.
      const woff2: ZipEntry = { name: `${F}/Web/${P}.woff2`, data: new Uint8Array(0) };
      files.push(woff2);
      const t0 = now();
      const packing = toWoff2Async(b.otf, deps.brotli).then((d) => { woff2.data = d; });
      deps.timer?.('woff2', now() - t0);
      packing.catch(() => { /* reported where all are awaited */ });
      pending.push(packing);
      let woff: Uint8Array | null = null;
      if (zlib) {
        const t0 = now();
        try { woff = await toWoff(b.otf, zlib); } catch { woff = null; }
        deps.timer?.('woff', now() - t0);
      }
      if (woff) files.push({ name: `${F}/Web/${P}.woff`, data: woff });
      css.push(cssRule(b, !!woff));
    }
    if (f.ufo) for (const u of timed('ufo', () => ufoFiles(b, p, `${F}/Source/${P}.ufo`))) files.push(u);
  }
  if (pending.length) {
    const t0 = now();
    await Promise.all(pending);
    deps.timer?.('woff2', now() - t0);
  }
  if (f.web) files.push({ name: `${F}/Web/${F}.css`, data: css.join('\n\n') + '\n' });
  files.push({ name: `${F}/How to install.txt`, data: installText(familyName(p), f, F + '.css') });
  return { name: F + '.zip', blob: timed('zip', () => zip(files)), files };
}
