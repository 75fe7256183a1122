// The SVG import of 100 drawings in Chromium, against its floor in the same page:
// 1. through the page: 100 files dropped on the studio, read, placed, put in the
//    project with one change, and the drawings grid drawn again (until the toast shows);
// 2. the floor: the same 100 texts read and placed with the SVG reader alone
//    (bundled on its own and loaded into the same page).
// Prints the median of each and the ratio. Asserts nothing. Build the site first, then:
// node bench/studio/import.bench.mjs [port]   (KERNWELL_SITE_OUT picks the built site)
import { spawn } from 'node:child_process';

const PORT = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 4414);
const ROUNDS = 9;
const root = new URL('../..', import.meta.url).pathname;

/** 100 drawings on the template, each a letter-like shape with curves and a counter. */
function drawings() {
  const cps = [];
  for (let c = 0x41; c <= 0x5a; c++) cps.push(c);
  for (let c = 0x61; c <= 0x7a; c++) cps.push(c);
  for (let c = 0x30; c <= 0x39; c++) cps.push(c);
  for (let c = 0xc0; cps.length < 100; c++) if (c !== 0xd7 && c !== 0xf7) cps.push(c);
  return cps.map((cp, i) => {
    const r = 180 + (i % 7) * 10, cx = 300 + (i % 5) * 20;
    const d = `M${cx - r} 600 C${cx - r} ${300 - i} ${cx + r} ${300 - i} ${cx + r} 600 S${cx - r} 900 ${cx - r} 600 Z `
      + `M${cx - r / 2} 600 C${cx - r / 2} 500 ${cx + r / 2} 500 ${cx + r / 2} 600 S${cx - r / 2} 700 ${cx - r / 2} 600 Z`;
    const stem = `<rect x="${cx + r - 60}" y="${200 + (i % 9) * 10}" width="60" height="${560 - (i % 9) * 10}" rx="12"/>`;
    return {
      name: 'uni' + cp.toString(16).toUpperCase().padStart(4, '0') + '.svg',
      cp,
      text: `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><g transform="translate(${i % 3} 0)"><path fill-rule="evenodd" d="${d}"/>${stem}</g></svg>`,
    };
  });
}

async function main() {
  const { chromium } = await import('playwright-core');
  const { build } = await import('vite');
  const out = await build({
    configFile: false, logLevel: 'warn', root,
    build: { write: false, minify: true, lib: { entry: root + 'studio/svg/index.ts', formats: ['iife'], name: 'SvgBench' } },
  });
  const reader = (Array.isArray(out) ? out[0] : out).output[0].code;
  const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore' });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/studio.html?mode=studio`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 200));
      }
    }
    await page.waitForFunction(() => 'KERNWELL' in window);
    await page.addScriptTag({ content: reader });
    const files = drawings();
    const result = await page.evaluate(async ({ files, ROUNDS }) => {
      const K = window.KERNWELL;
      const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
      const through = [], floor = [];
      const toastShows = () => new Promise((resolve) => {
        const t = document.getElementById('toast');
        const mo = new MutationObserver(() => {
          if (/^Added 100 drawings\./.test(t.textContent ?? '')) {
            mo.disconnect();
            resolve();
          }
        });
        mo.observe(t, { childList: true, characterData: true, subtree: true });
      });
      // The save and the preview font a change schedules run after it: let them finish first.
      const settle = () => new Promise((res) => setTimeout(() => requestAnimationFrame(() => setTimeout(res, 0)), 1500));
      const viaPage = async (r) => {
        // A fresh project each round, so nothing is cached from the round before.
        // The list holds exactly the 100 characters, so the grid shows only imported drawings.
        const extra = files.filter((f) => f.cp >= 0xc0).map((f) => String.fromCodePoint(f.cp)).join('');
        K.load(JSON.stringify({ ...K.blank(), sets: { upper: true, lower: true, digits: true }, extra, auto: false, step: 5, mode: 'studio' }));
        const list = files.map((f) => new File([f.text.replace('translate(', `translate(${r}`)], f.name, { type: 'image/svg+xml' }));
        await settle();
        const dt = new DataTransfer();
        for (const f of list) dt.items.add(f);
        const done = toastShows();
        const t0 = performance.now();
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
        await done;
        through.push(performance.now() - t0);
        if (document.querySelectorAll('.dw-tile.has').length !== 100) throw new Error('not every drawing shows');
      };
      const alone = async (r) => {
        const list = files.map((f) => new File([f.text.replace('translate(', `translate(1${r}`)], f.name, { type: 'image/svg+xml' }));
        const S = K.state();
        const rd = window.SvgBench.createSvgReader(new DOMParser());
        await settle();
        const t1 = performance.now();
        let placed = 0;
        for (let i = 0; i < files.length; i++) {
          const text = await list[i].text();
          const parse = rd.readSvg(text);
          if (window.SvgBench.placeDrawing(parse, files[i].cp, { svg: text }, S)) placed++;
        }
        floor.push(performance.now() - t1);
        if (placed !== 100) throw new Error('the floor placed ' + placed);
      };
      // Alternating which goes first, so neither always meets a warmer or a busier page.
      for (let r = 0; r < ROUNDS; r++) {
        if (r % 2) {
          await alone(r);
          await viaPage(r);
        } else {
          await viaPage(r);
          await alone(r);
        }
      }
      return { through: median(through), floor: median(floor) };
    }, { files, ROUNDS });
    console.log(`import of 100 SVGs through the page: ${result.through.toFixed(1)} ms (median of ${ROUNDS})`);
    console.log(`floor, read and placed with the reader alone: ${result.floor.toFixed(1)} ms`);
    console.log(`ratio: ${(result.through / result.floor).toFixed(2)} (aim: within 1.5)`);
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
