// Saving 100 MB from a page through the host (KERNWELL_SAVE_DIR) against
// `cp` of the same bytes followed by `sync`, run in turns so both meet the
// same load: the ratio of the medians is printed, with each turn's own.
//   xvfb-run -a node bench/host/save.mjs [runs]      (after ./scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync, rmSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from '../../tests/desktop/harness.mjs';

const SIZE = 100 * 1024 * 1024;
const RUNS = Number(process.argv[2]) || 7;
const root = dataDir();
const saveDir = join(root, 'saved');
mkdirSync(saveDir);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const source = join(root, 'source.bin');
writeFileSync(source, Buffer.alloc(SIZE, 7));
execFileSync('sync');

const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
const cp = [];
const saves = [];
try {
  const { driver } = app;
  await driver.get(`${ORIGIN}/app/index.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.ostra');
  for (let i = 0; i < RUNS; i++) {
    let t = performance.now();
    execFileSync('cp', [source, join(root, `copy-${i}.bin`)]);
    execFileSync('sync');
    cp.push(performance.now() - t);
    const ms = await driver.executeAsyncScript(`
      const [size, name, done] = arguments;
      const bytes = new Uint8Array(size).fill(7);
      window.ostra.use('downloads').then(async (d) => {
        const t = performance.now();
        await d.save({ filename: name, data: bytes });
        done(performance.now() - t);
      }, (e) => done(-1));`, SIZE, `save-${i}.bin`);
    if (ms < 0 || statSync(join(saveDir, `save-${i}.bin`)).size !== SIZE) throw new Error('the save failed');
    saves.push(ms);
  }
} finally {
  await app.quit();
  rmSync(root, { recursive: true, force: true });
}
const ratios = saves.map((s, i) => s / cp[i]);
console.log(`save_file 100 MB: median ${median(saves).toFixed(0)} ms (runs ${saves.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`cp + sync 100 MB: median ${median(cp).toFixed(0)} ms (runs ${cp.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`ratio per turn: ${ratios.map((r) => r.toFixed(2)).join(', ')} (median ${median(ratios).toFixed(2)})`);
console.log(`ratio save_file / cp = ${(median(saves) / median(cp)).toFixed(2)} (aim: within 2); load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} on 2 cores`);
