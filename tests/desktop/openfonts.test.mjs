// The open families in the application with no network at all: the application
// runs in a network namespace with only a loopback, and five families of
// different styles still load from inside the executable and draw in their own
// faces.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { launch, until, ORIGIN, ROOT, BINARY } from './harness.mjs';

const FAMILIES = ['Inter', 'EB Garamond', 'Roboto Slab', 'Pacifico', 'UnifrakturMaguntia'];

let app;
before(async () => {
  app = await launch({ binary: join(ROOT, 'tests/desktop/offline-host.mjs'), env: { KERNWELL_OFFLINE_BINARY: BINARY } });
});
after(async () => {
  await app?.quit();
});

test('without a network, five families of different styles load from the application and draw "Handgloves" in their own faces', async () => {
  await app.driver.get(`${ORIGIN}/licenses.html`);
  await until(app.driver, 'return document.readyState === "complete" && !!window.PimOpenFonts', 15000);
  const r = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const families = arguments[0];
    (async () => {
      // The network is really gone: an outside address cannot be reached.
      const outside = await fetch('https://example.org/', { mode: 'no-cors', cache: 'no-store' }).then(() => 'reached', () => 'unreachable');
      const fonts = window.PimOpenFonts;
      const pixels = (font) => {
        const c = document.createElement('canvas');
        c.width = 320;
        c.height = 64;
        const g = c.getContext('2d', { willReadFrequently: true });
        g.font = font;
        g.fillText('Handgloves', 4, 48);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const out = [];
      for (const family of families) {
        const loaded = await fonts.load(family);
        const own = pixels('40px "' + family + '", monospace'), fallback = pixels('40px monospace');
        let differs = false;
        for (let i = 3; i < own.length && !differs; i += 4) differs = own[i] !== fallback[i];
        out.push({ family, style: fonts.list.find((f) => f.family === family).style, loaded, differs });
      }
      done({ outside, out });
    })().catch((e) => done({ error: String(e) }));`, FAMILIES);
  assert.equal(r.error, undefined);
  assert.equal(r.outside, 'unreachable');
  assert.equal(new Set(r.out.map((f) => f.style)).size, 5, 'five styles');
  for (const f of r.out) assert.deepEqual([f.family, f.loaded, f.differs], [f.family, true, true]);
});

test('without a network, the draw fills a font from a shipped family, read from its WOFF2 file in the application\'s engine', async () => {
  const ready = 'return document.documentElement.dataset.ready === "1"';
  await app.driver.get(`${ORIGIN}/draw.html`);
  await until(app.driver, ready, 15000);
  await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    PimLibrary.jar.put({ id: 'joffline', cp: 0x61, at: 1, hand: [{ tool: 'pen', size: 90, pts: [[0, 0], [120, 460], [240, 0]] }],
      prompt: 'Only straight lines.', m: { asc: 760, cap: 700, x: 500, desc: -220 }, use: true }).then(() => done(true), (e) => done(String(e)));`);
  await app.driver.get(`${ORIGIN}/draw.html`);
  await until(app.driver, ready, 15000);
  await app.driver.executeScript(`PimDraw.build({ fill: 'open', family: 'Playfair Display', name: 'Offline Hand' })
    .catch((e) => { sessionStorage.setItem('offline-build', e.message); location.assign('studio.html'); });`);
  await until(app.driver, 'return location.pathname.endsWith("studio.html") && document.readyState === "complete"', 30000);
  const r = await app.driver.executeScript(`return { error: sessionStorage.getItem('offline-build'), project: JSON.parse(localStorage.getItem('kernwell:v1') || 'null') }`);
  assert.equal(r.error, null);
  assert.equal(r.project.name, 'Offline Hand');
  for (const cp of ['66', '113', '55']) {
    assert.equal(r.project.glyphs[cp]?.from, 'Playfair Display', `character ${cp} filled`);
    assert.match(r.project.glyphs[cp].svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="0 0 \d+ 980"[^>]*><path d="M/);
  }
  assert.match(r.project.copyright, /Playfair Display/);
});
