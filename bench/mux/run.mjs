// The writers' finish time and peak memory at 10,000 frames, against mp4-muxer and
// webm-muxer (npm) on the same frames, each in a fresh process, and against the floor
// of copying the frames out and into one buffer; prints the ratios.
// Run: node bench/mux/run.mjs   (FRAMES and ROUNDS change the load)
import { build } from 'vite';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const FRAMES = Number(process.env.FRAMES ?? 10000);
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const here = fileURLToPath(new URL('.', import.meta.url));
const entry = fileURLToPath(new URL('../../desktop/mux/mux.ts', import.meta.url));

const out = await build({ configFile: false, logLevel: 'silent', build: { write: false, minify: true, target: 'es2022', lib: { entry, formats: ['es'], fileName: 'mux' } } });
const code = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;
const dir = mkdtempSync(join(tmpdir(), 'kernwell-mux-bench-'));
const modulePath = join(dir, 'mux.mjs');
writeFileSync(modulePath, code);

const once = (which) =>
  JSON.parse(execFileSync(process.execPath, ['--expose-gc', join(here, 'child.mjs'), which, modulePath, String(FRAMES)], { encoding: 'utf8', cwd: here }));

/** Each muxer once a round, in turn, so a busy machine weighs on all alike; medians over the rounds. */
function compare(names) {
  const runs = Object.fromEntries(names.map((n) => [n, []]));
  for (let r = 0; r < ROUNDS; r++) for (const n of names) runs[n].push(once(n));
  return names.map((which) => {
    const median = (key) => runs[which].map((r) => r[key]).sort((a, b) => a - b)[Math.floor(ROUNDS / 2)];
    return { which, add: median('add'), finish: median('finish'), peak: median('peakAddedMB'), bytes: runs[which][0].bytes, input: runs[which][0].input };
  });
}

try {
  console.log(`${FRAMES} frames, median of ${ROUNDS} fresh processes each`);
  for (const [ours, peer] of [['kernwell-mp4', 'mp4-muxer'], ['kernwell-webm', 'webm-muxer']]) {
    const [a, b, floor] = compare([ours, peer, 'floor']);
    console.log(`\n${ours} against ${peer} (${(a.input / 1e6).toFixed(1)} MB of frames)`);
    for (const r of [a, b, floor]) console.log(`  ${r.which.padEnd(14)} add ${r.add.toFixed(1).padStart(7)} ms   finish ${r.finish.toFixed(1).padStart(7)} ms   peak +${r.peak.toFixed(1).padStart(6)} MB   file ${(r.bytes / 1e6).toFixed(2)} MB`);
    console.log(`  ratio ours/peer: finish ${(a.finish / b.finish).toFixed(2)}, add+finish ${((a.add + a.finish) / (b.add + b.finish)).toFixed(2)}, peak memory ${(a.peak / b.peak).toFixed(2)}`);
    console.log(`  ratio ours/floor: finish ${(a.finish / floor.finish).toFixed(2)}, add+finish ${((a.add + a.finish) / (floor.add + floor.finish)).toFixed(2)}, peak memory ${(a.peak / floor.peak).toFixed(2)}`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
