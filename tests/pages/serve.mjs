// Serves the built site on loopback by the same rules as the application's
// own scheme: one trailing "/" dropped, percent-decoding, the ".html" and
// "/index.html" fallbacks, 404 for a missing named file, else the front page.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..', process.env.KERNWELL_SITE_OUT ?? 'build/site');
const PORT = Number(process.argv[2] ?? 4317);
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.webp': 'image/webp', '.jpg': 'image/jpeg', '.woff2': 'font/woff2',
  '.woff': 'font/woff', '.otf': 'font/otf', '.ttf': 'font/ttf', '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8',
};

async function file(path) {
  if (!path || path.split('/').some((part) => part === '..' || part === '')) return null;
  const full = join(ROOT, path);
  try {
    return (await stat(full)).isFile() ? full : null;
  } catch {
    return null;
  }
}

async function resolvePath(urlPath) {
  let raw = urlPath.endsWith('/') ? urlPath.slice(0, -1) : urlPath;
  let path;
  try { path = decodeURIComponent(raw); } catch { path = null; }
  if (path !== null) {
    path = path.replace(/^\//, '') || 'index.html';
    for (const candidate of [path, `${path}.html`, `${path}/index.html`]) {
      const hit = await file(candidate);
      if (hit) return hit;
    }
    const ext = extname(path.split('/').pop() ?? '').toLowerCase();
    if (ext && ext !== '.html') return null;
  }
  return file('index.html');
}

createServer(async (req, res) => {
  const url = new URL(req.url ?? '/', 'http://localhost');
  const hit = await resolvePath(url.pathname);
  if (!hit) {
    res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not found');
    return;
  }
  const body = await readFile(hit);
  res.writeHead(200, { 'content-type': TYPES[extname(hit).toLowerCase()] ?? 'application/octet-stream', 'cache-control': 'no-cache' });
  res.end(body);
}).listen(PORT, '127.0.0.1');
