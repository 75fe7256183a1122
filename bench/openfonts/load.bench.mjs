// How long an open family takes from `PimOpenFonts.load` to the first text drawn
// in it, in Chromium on this machine, against the same file declared by hand in
// the page with an @font-face rule and loaded with document.fonts.load. Each try
// runs in a fresh browser context (nothing cached), the two ways alternating,
// over families of each kind of file (variable and static, large and small).
// Asserts nothing; prints medians and their ratio. Build the site first:
//   KERNWELL_SITE_OUT=build/site-fonts npx vite build
//   KERNWELL_SITE_OUT=build/site-fonts node bench/openfonts/load.bench.mjs [rounds] [port]
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const ROUNDS = Number(process.argv[2] ?? 8);
const PORT = Number(process.argv[3] ?? 4409);
const FAMILIES = ['Inter', 'EB Garamond', 'Fira Sans', 'Pacifico', 'Space Mono', 'UnifrakturMaguntia'];
const root = new URL('../..', import.meta.url).pathname;
const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

/** One try in a fresh context: milliseconds from asking for the face to the first frame with the text drawn in it. */
async function once(family, how) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    for (let i = 0; i < 50; i++) {
      try { await page.goto(`http://127.0.0.1:${PORT}/licenses.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
    }
    await page.waitForFunction(() => !!window.PimOpenFonts);
    return await page.evaluate(async ([family, how]) => {
      const fonts = window.PimOpenFonts;
      const c = document.createElement('canvas');
      c.width = 400;
      c.height = 64;
      document.body.append(c);
      const g = c.getContext('2d');
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      await frame();
      let name = family;
      const t0 = performance.now();
      if (how === 'load') {
        if (!(await fonts.load(family))) throw new Error(family + ' did not load');
      } else {
        // The same file, declared by hand: the Latin rule of the family's regular weight.
        name = 'Hand ' + family;
        const file = fonts.file(family);
        const style = document.createElement('style');
        style.textContent = `@font-face{font-family:"${name}";font-weight:${file.weight};src:url("${file.url}") format("woff2")}`;
        document.head.append(style);
        const faces = await document.fonts.load(`${file.weight} 40px "${name}"`);
        if (!faces.length) throw new Error(family + ' did not load by hand');
      }
      g.font = `40px "${name}", monospace`;
      g.fillText('Handgloves', 4, 48);
      await frame();
      return performance.now() - t0;
    }, [family, how]);
  } finally {
    await context.close();
  }
}

try {
  const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  const rows = [];
  for (const family of FAMILIES) {
    const load = [], hand = [];
    for (let i = 0; i < ROUNDS; i++) {
      // Alternate which way goes first, so neither always meets a warmer browser.
      if (i % 2) { hand.push(await once(family, 'hand')); load.push(await once(family, 'load')); }
      else { load.push(await once(family, 'load')); hand.push(await once(family, 'hand')); }
    }
    rows.push({ family, load: median(load), hand: median(hand) });
  }
  console.log(`open fonts: PimOpenFonts.load to first drawn text, against the same @font-face written by hand (median of ${ROUNDS} fresh contexts each)`);
  for (const r of rows) console.log(`  ${r.family.padEnd(20)} load ${r.load.toFixed(1).padStart(6)} ms   by hand ${r.hand.toFixed(1).padStart(6)} ms   ratio ${(r.load / r.hand).toFixed(2)}`);
  const all = rows.reduce((a, r) => a + r.load, 0), byHand = rows.reduce((a, r) => a + r.hand, 0);
  console.log(`  all families: ratio ${(all / byHand).toFixed(2)} (load ${all.toFixed(1)} ms against ${byHand.toFixed(1)} ms by hand)`);
} finally {
  await browser.close();
  server.kill();
}
