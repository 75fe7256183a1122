// The document video in the application's own engine (WebKitGTK): frames made
// per second against real time (30 a second), with and without a placed clip,
// and the web process's peak memory against the file's size.
// Run: KERNWELL_BINARY=build/host-<you>/kernwell xvfb-run -a -s "-screen 0 1600x1000x24" node bench/docvideo/app.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, statSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from '../../tests/desktop/harness.mjs';
import { videoFixture } from '../../tests/pages/fixtures/docvideo/bundle.mjs';
import { TWO_LETTER_PAGES } from '../../tests/pages/fixtures/docvideo/setups.mjs';

const WITH_CLIP = {
  ...TWO_LETTER_PAGES,
  pages: 1,
  layers: [...TWO_LETTER_PAGES.layers.filter((l) => l.page === 0), { kind: 'video', page: 0, x: 300, y: 300, w: 280, h: 210, media: 'clip', dur: 5 }],
};

/** Resident memory of this run's web processes (below this process: driver, application, web process), in MB. */
function webMB() {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm='], { encoding: 'utf8' }).trim().split('\n').map((l) => l.trim().split(/\s+/));
  const mine = new Set([String(process.pid)]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of rows) if (!mine.has(pid) && mine.has(ppid)) { mine.add(pid); grew = true; }
  }
  return rows.filter(([pid, , , comm]) => mine.has(pid) && /WebKitWebProces/.test(comm)).reduce((n, r) => n + Number(r[2]) / 1024, 0);
}

const call = (driver, body, ...args) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const args = [...arguments].slice(0, -1);
  (async () => { ${body} })().then((ok) => done({ ok }), (e) => done({ error: String((e && e.message) || e) }));`, ...args);

const root = dataDir();
const saveDir = join(root, 'saved');
mkdirSync(saveDir);
const { js } = await videoFixture();
const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 900000 });
  await driver.get(`${ORIGIN}/licenses.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.ostra');
  await driver.executeScript(`window.KERNWELL_HOUSE = { display: '/app/pim-display.otf', nib: '/app/pim-nib.otf', textura: '/app/pim-textura.otf' };`);
  await driver.executeScript(js);
  await until(driver, 'return !!window.__dv && !!window.PimDocVideo');
  for (const [i, [name, setup]] of [['two still Letter pages', TWO_LETTER_PAGES], ['a Letter page with a 5-second clip', WITH_CLIP]].entries()) {
    const built = await call(driver, 'await window.__dv.build(args[0]); return true;', setup);
    if (built.error) throw new Error(built.error);
    const base = webMB();
    let top = base;
    const timer = setInterval(() => { top = Math.max(top, webMB()); }, 100);
    const t0 = performance.now();
    const made = await call(driver, `return await window.__dv.makeVideo({ save: 'bench ${i}' });`);
    const secs = (performance.now() - t0) / 1000;
    clearInterval(timer);
    if (made.error || made.ok.error) throw new Error(made.error ?? made.ok.error);
    const file = readdirSync(saveDir).find((f) => f.startsWith(`bench ${i}`));
    const size = statSync(join(saveDir, file)).size / 1e6;
    const fps = made.ok.frames / secs;
    console.log(`\nWebKitGTK, ${name}: ${made.ok.frames} frames, ${made.ok.codec}, saved through the host`);
    console.log(`  made ${fps.toFixed(1)} frames/s   ratio to real time (30/s) ${(fps / 30).toFixed(2)}`);
    console.log(`  web process peak +${(top - base).toFixed(0)} MB over ${base.toFixed(0)} MB   file ${size.toFixed(2)} MB`);
  }
} finally {
  await app.quit();
  rmSync(root, { recursive: true, force: true });
}
