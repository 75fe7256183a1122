// The open families ship with the product: when the site is built, the WOFF2
// files of each family's Latin subsets are copied from its npm package into
// /fonts/open/, its notice and licence gathered into /fonts/open/LICENSES.txt,
// and the build says what they add to the executable. Every site page gets the
// script that publishes the catalogue and `PimOpenFonts`, and a page's
// <tbody data-open-fonts> the table of the families. The dev server answers the
// same addresses from the packages.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { constants, brotliCompress } from 'node:zlib';
import { promisify } from 'node:util';
import type { Plugin } from 'vite';
import { FONT_DIR, OPEN_FONTS, OPEN_FONT_FILES, familyFiles } from '../../shared/openfonts/catalogue.ts';

/** The page script every site page runs. */
export const OPEN_FONTS_ENTRY = '/shared/openfonts/install.ts';

export interface ShippedFile {
  family: string;
  /** the file's name under /fonts/open/ */
  name: string;
  /** where it is in the package */
  from: string;
}

const pkgDir = (root: string, pkg: string): string => join(root, 'node_modules', ...pkg.split('/'));

/** Every file the catalogue ships; throws naming the files its packages lack. */
export function shippedFiles(root: string): ShippedFile[] {
  const out: ShippedFile[] = [];
  const missing: string[] = [];
  for (const rec of OPEN_FONTS) {
    const files = OPEN_FONT_FILES.get(rec.family);
    if (!files) { missing.push(rec.family + ' (no package named)'); continue; }
    for (const f of familyFiles(rec, files)) {
      const from = join(pkgDir(root, files.pkg), 'files', f.name);
      if (!existsSync(from)) missing.push(files.pkg + '/files/' + f.name);
      out.push({ family: rec.family, name: f.name, from });
    }
  }
  if (missing.length) throw new Error('open fonts: missing files (run npm ci): ' + missing.join(', '));
  return out;
}

/** Every family's notice and licence text, as its package gives them, in one file. */
export function licencesText(root: string, shipped: ShippedFile[] = shippedFiles(root)): string {
  const parts = [
    'Open fonts that ship with Kernwell',
    '',
    'These families are carried inside the application and served from ' + FONT_DIR + '.',
    'Each one follows with its designer, its licence, the files that ship, the',
    "notice its authors give, and the licence's full text as its package holds it.",
  ];
  for (const rec of OPEN_FONTS) {
    const files = OPEN_FONT_FILES.get(rec.family)!;
    const dir = pkgDir(root, files.pkg);
    const pkg = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8')) as { name: string; version: string };
    const meta = JSON.parse(readFileSync(join(dir, 'metadata.json'), 'utf8')) as { license?: { attribution?: string } };
    const text = readFileSync(join(dir, 'LICENSE'), 'utf8').replace(/\r\n?/g, '\n').trim();
    const head = `${rec.family}, by ${rec.designer}: ${rec.license}`;
    parts.push('', '', '='.repeat(72), head, '='.repeat(72),
      'Files: ' + shipped.filter((f) => f.family === rec.family).map((f) => f.name).join(', '),
      `From: ${pkg.name} ${pkg.version}`);
    if (meta.license?.attribution) parts.push('Notice: ' + meta.license.attribution);
    parts.push('', text);
  }
  return parts.join('\n') + '\n';
}

const esc = (t: string): string => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** The rows of the shipped families' table (a page's <tbody data-open-fonts>): family, style, designer, licence. */
export function fontListRows(): string {
  return OPEN_FONTS.map((r) => `<tr><th scope="row">${esc(r.family)}</th><td>${esc(r.style)}</td><td>${esc(r.designer)}</td><td>${esc(r.license)}</td></tr>`).join('\n');
}
const LIST_SLOT = /<tbody data-open-fonts>\s*<\/tbody>/;

const brotli = promisify(brotliCompress);
const mb = (n: number): string => (n / 1024 / 1024).toFixed(2) + ' MB';

/**
 * What the files add to the executable: the asset table keeps each file Brotli-compressed
 * at quality 11, so that is measured (remembered by content in `cacheFile`, so a rebuild is quick).
 */
export async function packedSize(files: Array<{ bytes: Buffer }>, cacheFile?: string): Promise<{ raw: number; packed: number }> {
  let cache: Record<string, number> = {};
  try { if (cacheFile) cache = JSON.parse(readFileSync(cacheFile, 'utf8')) as Record<string, number>; } catch { cache = {}; }
  const fresh: Record<string, number> = {};
  let raw = 0, packed = 0;
  await Promise.all(files.map(async ({ bytes }) => {
    const key = createHash('sha256').update(bytes).digest('hex');
    const size = cache[key] ?? (await brotli(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })).length;
    fresh[key] = size;
    raw += bytes.length;
    packed += size;
  }));
  if (cacheFile) {
    try { mkdirSync(dirname(cacheFile), { recursive: true }); writeFileSync(cacheFile, JSON.stringify(fresh)); } catch { /* measured again next time */ }
  }
  return { raw, packed };
}

/** The Vite plugin: the script on every site page, the files in the build, and the same files from the dev server. */
export function openFonts(root: string, out: string, options: { appFolders?: string[] } = {}): Plugin {
  const appFolders = options.appFolders ?? ['desktop'];
  const at = FONT_DIR.replace(/^\//, '');
  return {
    name: 'kernwell-open-fonts',
    transformIndexHtml: {
      order: 'pre',
      handler(page, ctx) {
        const from = relative(root, ctx.filename).split(sep).join('/');
        if (appFolders.some((f) => from.startsWith(f + '/'))) return page;
        const html = page.replace(LIST_SLOT, () => `<tbody data-open-fonts>\n${fontListRows()}\n</tbody>`);
        return { html, tags: [{ tag: 'script', attrs: { type: 'module', src: OPEN_FONTS_ENTRY }, injectTo: 'head-prepend' }] };
      },
    },
    configureServer(server) {
      const byName = new Map(shippedFiles(root).map((f) => [f.name, f.from]));
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0];
        if (!path.startsWith(FONT_DIR)) return next();
        const name = path.slice(FONT_DIR.length);
        if (name === 'LICENSES.txt') {
          res.setHeader('Content-Type', 'text/plain; charset=utf-8');
          res.end(licencesText(root));
          return;
        }
        const file = byName.get(name);
        if (!file) { res.statusCode = 404; res.end('not found'); return; }
        res.setHeader('Content-Type', 'font/woff2');
        res.end(readFileSync(file));
      });
    },
    async closeBundle() {
      const shipped = shippedFiles(root);
      const target = join(out, at);
      mkdirSync(target, { recursive: true });
      for (const f of shipped) copyFileSync(f.from, join(target, f.name));
      const licences = Buffer.from(licencesText(root, shipped));
      writeFileSync(join(target, 'LICENSES.txt'), licences);
      const fonts = await packedSize(shipped.map((f) => ({ bytes: readFileSync(f.from) })), join(root, 'build', '.open-fonts-packed.json'));
      const text = await packedSize([{ bytes: licences }]);
      const families = new Set(shipped.map((f) => f.family)).size;
      console.log(`open fonts: ${families} families, ${shipped.length} WOFF2 files, ${mb(fonts.raw)}; LICENSES.txt ${mb(licences.length)}; ` +
        `they add ${mb(fonts.packed + text.packed)} to the executable (budget 4.00 MB)`);
    },
  };
}
