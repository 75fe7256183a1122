// Two timings of the studio's desktop layer, in Chromium with the built layer
// loaded into a studio framed under a stand-in tab shell:
// 1. a move drag of a 40-stroke letter with the real mouse: from each pointer
//    move to the frame that repaints the moved ink, against one 60 Hz frame;
// 2. `PimAppStudio.show` between two fonts of 370 glyphs, against its floor: the
//    library's `put` of the open font, `get` of the other and `KERNWELL.load` of
//    its data, the same records in the same page.
// Asserts nothing. Build the site first, then: node bench/studio/move.bench.mjs [port]
// (KERNWELL_SITE_OUT picks the built site, as for the page tests), or in the
// application: KERNWELL_BINARY=… xvfb-run -a node bench/studio/move.bench.mjs --app
import { spawn } from 'node:child_process';

const PORT = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 4431);
const FRAME = 1000 / 60;
const MOVES = 120;
const SHOWS = 8;
const root = new URL('../..', import.meta.url).pathname;

/** Runs in the studio frame: 40 strokes on A, and two libraries' worth of fonts. */
async function prepare() {
  const K = window.KERNWELL;
  const stroke = (s, k0) => {
    const pts = [];
    for (let k = 0; k < 24; k++) {
      const t = k / 23;
      pts.push([Math.round(100 + 600 * t + 30 * Math.sin(s + k0)), Math.round(20 + s * 16 + 40 * Math.sin(t * 6 + s))]);
    }
    return { tool: 'pen', size: 40, angle: 30, pts };
  };
  K.go(4);
  K.replaceGlyph({ hand: Array.from({ length: 40 }, (_, s) => stroke(s, 0)) });
  const font = (pid, name) => {
    const glyphs = {};
    for (let i = 0, cp = 33; i < 370; cp++) {
      if (cp >= 127 && cp < 161) continue;
      glyphs[cp] = { hand: [stroke(i % 40, 1), stroke((i + 7) % 40, 2), stroke((i + 13) % 40, 3)] };
      i++;
    }
    return { pid, name, mode: 'studio', step: 4, glyphs };
  };
  await window.PimLibrary.put(font('pbencha', 'Bench A'));
  await window.PimLibrary.put(font('pbenchb', 'Bench B'));
  return K.hand().length;
}

/** Runs in the studio frame: the repaint of the moved ink that follows each recorded move. */
function watchMoves() {
  const w = window;
  w.__lat = [];
  // the moved ink: the letter's path, or the moved strokes' own path and outline
  new MutationObserver(() => {
    const t = performance.now();
    for (const p of w.__pending.splice(0)) w.__lat.push(t - p);
  }).observe(document.querySelector('#canvasBox svg'), { attributes: true, subtree: true, attributeFilter: ['d', 'transform'] });
}

/** Runs in the studio frame: `show` back and forth, then the floor on the same records. */
async function timeShows(SHOWS) {
  const A = window.PimAppStudio, K = window.KERNWELL, L = window.PimLibrary;
  await A.show('pbencha');
  const show = [];
  for (let i = 0; i < SHOWS; i++) {
    const t0 = performance.now();
    await A.show(i % 2 ? 'pbencha' : 'pbenchb');
    show.push(performance.now() - t0);
  }
  const floor = [];
  for (let i = 0; i < SHOWS; i++) {
    const t0 = performance.now();
    await L.put(K.state());
    const rec = await L.get(i % 2 ? 'pbencha' : 'pbenchb');
    K.load(JSON.stringify({ ...rec.data, pid: rec.id }));
    floor.push(performance.now() - t0);
  }
  return { show, floor, glyphs: Object.keys(K.state().glyphs).length };
}

const med = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
const p95 = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length * 0.95)];

async function inChromium() {
  const { chromium } = await import('playwright-core');
  const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore' });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/brand.html`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    // a stand-in tab shell on the top window, and the studio in a frame under it with its layer
    await page.evaluate(() => {
      sessionStorage.setItem('kernwell:launched', '1');
      window.PimTabs = { report() {} };
      document.body.replaceChildren();
      document.body.style.margin = '0';
      const f = document.createElement('iframe');
      f.style.cssText = 'border:0;width:100vw;height:100vh;display:block';
      f.src = '/studio.html?mode=studio';
      f.addEventListener('load', () => {
        // each real move, noted before the layer (which takes a drag's moves for itself) hears it
        const fw = f.contentWindow;
        fw.__pending = [];
        fw.addEventListener('pointermove', (e) => { if (e.isTrusted && e.buttons) fw.__pending.push(fw.performance.now()); }, true);
        const d = f.contentDocument;
        d.documentElement.dataset.shell = 'desktop';
        const css = d.createElement('link');
        css.rel = 'stylesheet';
        css.href = '/app/studio.css';
        const js = d.createElement('script');
        js.src = '/app/studio.js';
        d.head.append(css, js);
      });
      document.body.append(f);
    });
    const frame = page.frames().find((f) => f !== page.mainFrame()) ?? (await (await page.waitForSelector('iframe')).contentFrame());
    await frame.waitForFunction(() => 'PimAppStudio' in window && 'PimDesk' in window, null, { timeout: 20000 });
    const strokes = await frame.evaluate(prepare);
    await frame.evaluate(() => document.getElementById('launch')?.remove());

    // the drag: Esc for move mode, press on a stroke, move across, release
    await frame.evaluate(watchMoves);
    const [x, y] = await frame.evaluate(() => {
      const K = window.KERNWELL;
      const p = K.hand()[20].pts[12];
      const svg = document.querySelector('#canvasBox svg');
      const r = svg.getBoundingClientRect();
      const vb = svg.viewBox.baseVal;
      const s = Math.min(r.width / vb.width, r.height / vb.height);
      return [r.left + (r.width - vb.width * s) / 2 + (p[0] - vb.x) * s, r.top + (r.height - vb.height * s) / 2 + (-p[1] - vb.y) * s];
    });
    await page.mouse.click(8, 8); // the keys go to the studio's frame
    await page.mouse.move(x, y);
    await page.keyboard.press('Escape');
    if ((await frame.evaluate(() => window.PimDesk.mode())) !== 'move') throw new Error('move mode did not start');
    await page.mouse.down();
    for (let k = 1; k <= MOVES; k++) {
      await page.mouse.move(x + 200 * Math.sin(k / 9), y + 60 * Math.sin(k / 5));
      await frame.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    }
    await page.mouse.up();
    const lat = await frame.evaluate(() => window.__lat);
    const moved = await frame.evaluate(() => window.KERNWELL.hand().length);
    if (lat.length < MOVES / 2) throw new Error(`only ${lat.length} of ${MOVES} moves were repainted`);

    const shows = await frame.evaluate(timeShows, SHOWS);
    console.log(`Chromium: move drag of one stroke of a ${strokes}-stroke letter (${moved} after), ${lat.length} moves repainted; one frame = ${FRAME.toFixed(1)} ms`);
    console.log(`move → ink repainted          median ${med(lat).toFixed(2).padStart(7)} ms  p95 ${p95(lat).toFixed(2).padStart(7)} ms`);
    console.log(`ratio to one 60 Hz frame      ${(med(lat) / FRAME).toFixed(2)} (p95 ${(p95(lat) / FRAME).toFixed(2)})`);
    console.log(`show between two ${shows.glyphs}-glyph fonts  median ${med(shows.show).toFixed(1).padStart(7)} ms`);
    console.log(`put + get + load (the floor)  median ${med(shows.floor).toFixed(1).padStart(7)} ms`);
    console.log(`show / floor                  ${(med(shows.show) / med(shows.floor)).toFixed(2)}`);
  } finally {
    await browser.close();
    server.kill();
  }
}

/** Runs in the studio frame: times each animation-frame callback (the layer paints a drag in one). */
function timeFrames() {
  const w = window;
  const raf = w.requestAnimationFrame.bind(w);
  w.__work = [];
  w.requestAnimationFrame = (fn) => raf((t) => {
    const t0 = performance.now();
    fn(t);
    if (w.PimDesk.mode() === 'move') w.__work.push(performance.now() - t0);
  });
}

// The application's own engine (WebKitGTK) through WebKitWebDriver, the studio in the
// tab shell's studio frame: run under xvfb-run with KERNWELL_BINARY set. The layer
// comes first in the frame, so here each frame's repaint work is timed instead.
async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 1000 });
    await driver.manage().setTimeouts({ script: 600000 });
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript(`localStorage.setItem('kernwell:desktop:welcomed', '1'); sessionStorage.setItem('kernwell:launched', '1'); PimTabs.open({ kind: 'font', mode: 'studio' });`);
    await until(driver, 'const w = document.querySelector("#frames iframe[data-tab=studio]")?.contentWindow; return w && w.PimAppStudio && w.PimDesk', 30000);
    await driver.switchTo().frame(await driver.findElement({ css: '#frames iframe[data-tab=studio]' }));
    const strokes = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; document.getElementById('launch')?.remove(); (${prepare})().then(done, (e) => done(String(e)));`);
    await driver.executeScript(`(${timeFrames})(); window.focus();`);
    const [x, y] = await driver.executeScript(`const K = window.KERNWELL; const p = K.hand()[20].pts[12]; const svg = document.querySelector('#canvasBox svg'); const r = svg.getBoundingClientRect(); const vb = svg.viewBox.baseVal;
      const s = Math.min(r.width / vb.width, r.height / vb.height); return [Math.round(r.left + (r.width - vb.width * s) / 2 + (p[0] - vb.x) * s), Math.round(r.top + (r.height - vb.height * s) / 2 + (-p[1] - vb.y) * s)];`);
    await driver.findElement({ id: 'stepTitle' }).click(); // the keys go to the studio's frame
    await driver.actions().move({ x, y }).sendKeys('\uE00C').perform();
    if ((await driver.executeScript('return PimDesk.mode()')) !== 'move') throw new Error('move mode did not start: ' + JSON.stringify(await driver.executeScript('return [KERNWELL.step(), document.activeElement && document.activeElement.id, !!document.querySelector("dialog[open]"), document.hasFocus(), location.href]')));
    let a = driver.actions().move({ x, y }).press();
    for (let k = 1; k <= MOVES; k++) a = a.move({ x: Math.round(x + 200 * Math.sin(k / 9)), y: Math.round(y + 60 * Math.sin(k / 5)), duration: 16 });
    await a.release().perform();
    const work = await driver.executeScript('return window.__work');
    const shows = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; (${timeShows})(arguments[0]).then(done, (e) => done({ error: String(e) }));`, SHOWS);
    if (shows.error) throw new Error(shows.error);
    console.log(`WebKitGTK (the application): move drag of one stroke of a ${strokes}-stroke letter, ${work.length} frames painted; one frame = ${FRAME.toFixed(1)} ms`);
    console.log(`repaint work in a frame       median ${med(work).toFixed(2).padStart(7)} ms  p95 ${p95(work).toFixed(2).padStart(7)} ms`);
    console.log(`ratio to one 60 Hz frame      ${(med(work) / FRAME).toFixed(3)} (p95 ${(p95(work) / FRAME).toFixed(3)})`);
    console.log(`show between two ${shows.glyphs}-glyph fonts  median ${med(shows.show).toFixed(1).padStart(7)} ms`);
    console.log(`put + get + load (the floor)  median ${med(shows.floor).toFixed(1).padStart(7)} ms`);
    console.log(`show / floor                  ${(med(shows.show) / med(shows.floor)).toFixed(2)}`);
  } finally {
    await quit();
  }
}

if (process.argv.includes('--app')) await inApplication();
else await inChromium();
