// The stickers' light and the share cards, in Chromium on this machine:
// - the light's script time per frame with all 213 stickers on screen (the brand
//   list shown whole) while the pointer moves, against one 60 Hz frame (16.7 ms);
// - PimCard.png of a 1200 by 630 card at scale 2, against a bare drawImage and
//   toBlob of the same SVG.
// Asserts nothing. Build the site first:
//   KERNWELL_SITE_OUT=build/site-stickers npx vite build
//   KERNWELL_SITE_OUT=build/site-stickers node bench/stickers/light.bench.mjs [port]
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const PORT = Number(process.argv[2] ?? 4416);
const FRAME = 1000 / 60;
const root = new URL('../..', import.meta.url).pathname;
const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
const p95 = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length * 0.95)];
const goto = async (page, path) => {
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}${path}`);
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
};
try {
  const page = await browser.newPage({ viewport: { width: 1600, height: 2400 } });
  // Every animation-frame callback is timed.
  await page.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.__cbMs = [];
    window.requestAnimationFrame = (cb) => raf((t) => { const a = performance.now(); cb(t); window.__cbMs.push(performance.now() - a); });
  });
  await page.route('**/values.html', async (route) => {
    const res = await route.fetch();
    await route.fulfill({ response: res, body: (await res.text()).replace('<body>', '<body><div data-stk-brand style="width:1560px"></div>') });
  });
  await goto(page, '/values.html');
  await page.click('.sbr-more');
  await page.waitForFunction(() => document.querySelectorAll('.sbr-item .stk-lit').length === 213);
  const light = await page.evaluate(async () => {
    const frame = () => new Promise((res) => requestAnimationFrame(() => res()));
    for (let i = 0; i < 10; i++) await frame();
    const per = [];
    for (let k = 0; k < 240; k++) {
      window.dispatchEvent(new PointerEvent('pointermove', { clientX: 100 + (k * 13) % 1400, clientY: 100 + (k * 7) % 900 }));
      window.__cbMs.length = 0;
      await frame();
      // the light's callback, without this bench's own (the last one timed)
      per.push(window.__cbMs.slice(0, -1).reduce((a, b) => a + b, 0));
    }
    return { per, lit: document.querySelectorAll('.stk-lit').length };
  });
  const busy = light.per.filter((x) => x > 0);
  console.log(`light, ${light.lit} stickers on screen, pointer moving: script per frame median ${median(busy).toFixed(2)} ms, p95 ${p95(busy).toFixed(2)} ms; ratio to a 16.7 ms frame ${(median(busy) / FRAME).toFixed(3)} (p95 ${(p95(busy) / FRAME).toFixed(3)})`);

  await goto(page, '/animation.html');
  await page.waitForFunction(() => !!window.PimCard && !!window.PimMotion && !!window.PIM_GLYPHS);
  const card = await page.evaluate(async () => {
    const C = window.PimCard;
    let inner = '';
    let y = 40;
    for (const [t, h, f] of [['seven days of practice', 110, 'display'], ['kernwell', 140, 'nib'], ['one letter a day', 90, 'display'], ['and a font', 80, 'textura']]) {
      const w = C.word(t, 60, y, h, f);
      inner += w.svg;
      y += h + 30;
    }
    const svg = C.frame(1200, 630, inner);
    const bare = () => new Promise((resolve, reject) => {
      const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      const img = new Image();
      img.onload = () => {
        URL.revokeObjectURL(url);
        const c = document.createElement('canvas');
        c.width = 2400;
        c.height = 1260;
        c.getContext('2d').drawImage(img, 0, 0, 2400, 1260);
        c.toBlob((b) => resolve(b), 'image/png');
      };
      img.onerror = reject;
      img.src = url;
    });
    // Rounds taken in turn, so a busy moment of the machine falls on both alike.
    const ours = [];
    const peer = [];
    await bare();
    await C.png(svg, 1200, 630);
    for (let i = 0; i < 15; i++) {
      let a = performance.now();
      await C.png(svg, 1200, 630);
      ours.push(performance.now() - a);
      a = performance.now();
      await bare();
      peer.push(performance.now() - a);
    }
    return { ours, peer, bytes: svg.length };
  });
  console.log(`PimCard.png 1200x630 at scale 2 (SVG ${Math.round(card.bytes / 1024)} KiB): median ${median(card.ours).toFixed(1)} ms against a bare drawImage and toBlob ${median(card.peer).toFixed(1)} ms; ratio ${(median(card.ours) / median(card.peer)).toFixed(3)}`);
} finally {
  await browser.close();
  server.kill();
}
