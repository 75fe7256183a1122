// One multi-page build laid out exactly as the application serves it:
// site and studio pages at the root, desktop pages under /app/, bundles under /assets/.
import { defineConfig, type Plugin } from 'vite';
import { readdirSync, statSync, mkdirSync, renameSync, rmSync, existsSync } from 'node:fs';
import { join, relative, dirname, resolve } from 'node:path';
import { kernwellHead } from './shared/theme/head.ts';
import { classicScripts } from './tools/sitebuild/classic.ts';
import { openFonts } from './tools/sitebuild/openfonts.ts';
import { siteFrame } from './tools/sitebuild/frame.ts';

const ROOT = import.meta.dirname;
// KERNWELL_SITE_OUT lets two builds of the same tree run side by side.
const OUT = resolve(ROOT, process.env.KERNWELL_SITE_OUT ?? 'build/site');

/** Source folder → the served folder its pages land in. */
const PAGE_FOLDERS: Record<string, string> = { site: '', studio: '', desktop: 'app/' };

function htmlFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    if (name === 'node_modules' || name.startsWith('.') || name === 'fixtures') continue;
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...htmlFiles(p));
    else if (name.endsWith('.html')) out.push(p);
  }
  return out;
}

/** Served path (no leading slash) → source file. */
export function pageTable(): Record<string, string> {
  const table: Record<string, string> = {};
  for (const [folder, prefix] of Object.entries(PAGE_FOLDERS)) {
    const dir = join(ROOT, folder);
    if (!existsSync(dir)) continue;
    for (const file of htmlFiles(dir)) {
      const served = prefix + relative(dir, file).split('\\').join('/');
      if (table[served]) throw new Error(`two pages would be served at /${served}`);
      table[served] = file;
    }
  }
  return table;
}

/** Moves each built page from its source-relative place to its served place. */
function servedLayout(table: Record<string, string>): Plugin {
  return {
    name: 'kernwell-served-layout',
    apply: 'build',
    closeBundle() {
      for (const [served, file] of Object.entries(table)) {
        const built = join(OUT, relative(ROOT, file));
        const target = join(OUT, served);
        if (built === target || !existsSync(built)) continue;
        mkdirSync(dirname(target), { recursive: true });
        renameSync(built, target);
      }
      for (const folder of Object.keys(PAGE_FOLDERS)) {
        const left = join(OUT, folder);
        if (existsSync(left) && !Object.values(PAGE_FOLDERS).includes(folder + '/')) rmSync(left, { recursive: true, force: true });
      }
    },
  };
}

/** The dev server answers served paths from the source folders. */
function servedPaths(table: Record<string, string>): Plugin {
  return {
    name: 'kernwell-served-paths',
    apply: 'serve',
    configureServer(server) {
      server.middlewares.use((req, _res, next) => {
        const url = new URL(req.url ?? '/', 'http://localhost');
        let p = url.pathname.replace(/^\//, '');
        if (p === '' || p.endsWith('/')) p += 'index.html';
        const file = table[p] ?? table[p + '.html'];
        if (file) req.url = '/' + relative(ROOT, file).split('\\').join('/') + url.search;
        next();
      });
    },
  };
}

const pages = pageTable();

export default defineConfig({
  root: ROOT,
  base: '/',
  publicDir: 'public',
  appType: 'mpa',
  build: {
    outDir: OUT,
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      input: Object.fromEntries(Object.entries(pages).map(([served, file]) => [served.replace(/\.html$/, '').replace(/\//g, '-'), file])),
    },
  },
  plugins: [siteFrame(ROOT), kernwellHead(), openFonts(ROOT, OUT), servedLayout(pages), servedPaths(pages), classicScripts(ROOT, OUT)],
});
