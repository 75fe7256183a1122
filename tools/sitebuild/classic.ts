// Scripts served at fixed, unhashed addresses as one classic (non-module)
// script each, with the styles they import beside them: the bridge adds
// /app/studio.js and /app/studio.css to the studio page, and other sites
// include /kernwell.js with a plain <script src>. After the site's own build,
// each entry is bundled again on its own as an IIFE into the served place.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { build, type Plugin } from 'vite';
import { siteScripts } from './site';

export interface ClassicScript {
  /** Source entry, relative to the project root. */
  entry: string;
  /** Served path of the script, no leading slash ("app/studio.js"). */
  script: string;
  /** Served path of the styles the entry imports, if it imports any. */
  style?: string;
}

/** Every fixed-name classic script of the site. */
export const CLASSIC_SCRIPTS: ClassicScript[] = [
  { entry: 'desktop/studio/index.ts', script: 'app/studio.js', style: 'app/studio.css' },
  { entry: 'site/library/index.ts', script: 'kernwell.js' },
  // Parts kernwell.js fetches from beside itself on first use.
  { entry: 'site/library/parts/nib.ts', script: 'kernwell/nib.js' },
  { entry: 'site/library/parts/textura.ts', script: 'kernwell/textura.js' },
  { entry: 'site/library/parts/interact.ts', script: 'kernwell/interact.js' },
];

export async function buildClassic(root: string, out: string, item: ClassicScript): Promise<void> {
  const tmp = join(tmpdir(), `kernwell-classic-${process.pid}-${item.script.replace(/[^\w]/g, '_')}`);
  rmSync(tmp, { recursive: true, force: true });
  await build({
    root,
    configFile: false,
    logLevel: 'warn',
    publicDir: false,
    build: {
      outDir: tmp,
      emptyOutDir: true,
      target: 'es2022',
      cssCodeSplit: false,
      minify: true,
      sourcemap: false,
      copyPublicDir: false,
      lib: { entry: resolve(root, item.entry), formats: ['iife'], name: '__kernwellClassic', fileName: () => 'script.js', cssFileName: 'style' },
    },
  });
  const files = readdirSync(tmp);
  const target = join(out, item.script);
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(target, readFileSync(join(tmp, 'script.js')));
  const css = files.find((f) => f.endsWith('.css'));
  if (item.style) {
    const styleTarget = join(out, item.style);
    mkdirSync(dirname(styleTarget), { recursive: true });
    writeFileSync(styleTarget, css ? readFileSync(join(tmp, css)) : '');
  } else if (css) {
    throw new Error(`${item.entry} imports styles but names no place to serve them`);
  }
  rmSync(tmp, { recursive: true, force: true });
}

/**
 * Builds every classic script into the site's output once the site is built,
 * and gives every site page the site's own scripts first (site.ts).
 */
export function classicScripts(root: string, out: string, list: ClassicScript[] = CLASSIC_SCRIPTS): Plugin[] {
  return [siteScripts(root), {
    name: 'kernwell-classic-scripts',
    apply: 'build',
    async closeBundle() {
      for (const item of list) {
        if (!existsSync(resolve(root, item.entry))) throw new Error(`classic script entry missing: ${item.entry}`);
        await buildClassic(root, out, item);
      }
    },
  }];
}
