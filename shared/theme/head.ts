// The site build's part in the head scripts: the lights (theme.ts) and the
// device data upgrades (upgrade.ts) are compiled, minified and written inline
// into the head of every site page before any other script, so they run before
// the first paint. The application's own pages (desktop/) get only the one-line
// read of the stored lights. The build also serves "/version.json" with the
// build text the pages carry, so a page can notice a fresh build.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { minifySync, transformWithOxc, type Plugin } from 'vite';

const HERE = dirname(fileURLToPath(import.meta.url));
const BUILD_MARK = '__KERNWELL_BUILD__';

/** The application pages' whole head script: the stored lights, or nothing. */
export const APP_THEME_LINE =
  'try{var t=localStorage.getItem("kernwell:theme");if(t==="light"||t==="dark"||t==="mono")document.documentElement.setAttribute("data-theme",t)}catch(e){}';

/** The build text: KERNWELL_BUILD when set, else the commit count and short hash ("29-7e5e868899"). */
export function buildText(root: string): string {
  const given = process.env.KERNWELL_BUILD;
  if (given && /^[\w.-]{1,64}$/.test(given)) return given;
  try {
    const git = (args: string[]): string => execFileSync('git', args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
    return git(['rev-list', '--count', 'HEAD']) + '-' + git(['rev-parse', '--short=10', 'HEAD']);
  } catch {
    return 'dev-' + Date.now().toString(36);
  }
}

async function compile(file: string): Promise<string> {
  const source = readFileSync(join(HERE, file), 'utf8');
  const ts = await transformWithOxc(source, file, { lang: 'ts' });
  const body = ts.code.replace(/^\s*export\s*\{\s*\};?\s*$/gm, '').replace(/^\s*import\s[^;]*;\s*$/gm, '');
  const min = minifySync(file.replace(/\.ts$/, '.js'), body, { compress: true, mangle: true });
  if (min.errors && min.errors.length) throw new Error(`${file}: ${min.errors.map((e) => e.message).join('; ')}`);
  return min.code.trim();
}

export interface HeadScripts {
  /** the lights, then the device data upgrades: two inline scripts for site pages */
  theme: string;
  upgrade: string;
}

/** The two head scripts as they are inlined, with the build text written in. */
export async function headScripts(build: string): Promise<HeadScripts> {
  if (!/^[\w.-]{1,64}$/.test(build)) throw new Error('the build text must be letters, digits, dots, dashes or underscores');
  const [theme, upgrade] = await Promise.all([compile('theme.ts'), compile('upgrade.ts')]);
  if (!upgrade.includes(BUILD_MARK)) throw new Error('upgrade.ts lost its build mark');
  return { theme, upgrade: upgrade.split(BUILD_MARK).join(build) };
}

/** Puts the scripts into a page's head: after its charset line, before any other script. */
export function injectHead(html: string, scripts: string[]): string {
  const tags = scripts.map((s, i) => `<script data-head="${i}">${s.replace(/<\/(script)/gi, '<\\/$1')}</script>`).join('\n');
  const head = /<head[^>]*>/i.exec(html);
  if (!head) return tags + '\n' + html;
  let at = head.index + head[0].length;
  const charset = /<meta\s+charset=[^>]*>/i.exec(html.slice(at));
  if (charset) at += charset.index + charset[0].length;
  const script = html.slice(head.index + head[0].length).search(/<script/i);
  if (script >= 0) at = Math.min(at, head.index + head[0].length + script);
  return html.slice(0, at) + '\n' + tags + '\n' + html.slice(at);
}

/**
 * The Vite plugin: inlines the head scripts into every page (site and studio
 * pages get both, desktop pages the one-line read) and emits /version.json.
 */
export function kernwellHead(options: { build?: string; appFolders?: string[] } = {}): Plugin {
  let root = process.cwd();
  let build = options.build ?? 'dev';
  let version = '';
  let scripts: Promise<HeadScripts> | null = null;
  const appFolders = options.appFolders ?? ['desktop'];
  const info = (): string => JSON.stringify({ version, build });
  return {
    name: 'kernwell-head',
    configResolved(config) {
      root = config.root;
      if (!options.build) build = config.command === 'build' ? buildText(root) : 'dev';
      try { version = String(JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')).version ?? ''); } catch { version = ''; }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        if ((req.url ?? '').split('?')[0] !== '/version.json') return next();
        res.setHeader('Content-Type', 'application/json');
        res.setHeader('Cache-Control', 'no-store');
        res.end(info());
      });
    },
    transformIndexHtml: {
      order: 'post',
      async handler(html, ctx) {
        const from = relative(root, ctx.filename).split(sep).join('/');
        if (appFolders.some((f) => from.startsWith(f + '/'))) return injectHead(html, [APP_THEME_LINE]);
        scripts ??= headScripts(build);
        const s = await scripts;
        return injectHead(html, [s.theme, s.upgrade]);
      },
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'version.json', source: info() + '\n' });
    },
  };
}
