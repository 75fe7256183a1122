// Start time and idle memory of the application against a bare GTK 3 and
// WebKitGTK 4.1 window on a small static page (bench/host/bare_window.cpp),
// started alike and interleaved in one run. Start time is process start to
// the first page's load event with its first frame (home in the tab shell),
// with the processor time spent until then; idle memory is what the window's
// process and its web and network processes hold privately, settled after
// the load (their proportional set size too). Medians of the runs and the
// ratios are printed.
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/host/start.mjs
// KERNWELL_BINARY and KERNWELL_BARE choose the builds (default: build/host);
// KERNWELL_URL opens another own page first (app/index.html: home without the
// tab shell; app/none.txt: a missing file's answer, the host with no page of
// its own), to tell where the difference goes.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..');
const APP = process.env.KERNWELL_BINARY ?? join(ROOT, 'build/host/kernwell');
const BARE = process.env.KERNWELL_BARE ?? join(dirname(APP), 'bench/host/bare_window');
const RUNS = Number(process.env.RUNS ?? 5);
const SETTLE_MS = 5000;
const AIM = { start: 1.2, memory: 1.15 };
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function children() {
  const byParent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(name));
    } catch { /* gone */ }
  }
  return byParent;
}

function tree(pid) {
  const byParent = children();
  const out = [];
  const walk = (p) => { out.push(p); for (const c of byParent.get(p) ?? []) walk(c); };
  walk(pid);
  return out;
}

// Private memory (what the process alone holds: on a busy machine the
// proportional share of libraries moves with whatever else runs) and the
// proportional set size, in MiB.
function memoryOf(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number((text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) ?? [0, 0])[1]) / 1024;
    return { own: field('Private_Clean') + field('Private_Dirty'), pss: field('Pss') };
  } catch { return { own: 0, pss: 0 }; }
}

// Processor time spent so far, in ms (user and system).
function cpuMs(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS;
  } catch { return 0; }
}

function kind(pid) {
  try {
    const exe = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
    if (/WebKitWebProcess/.test(exe)) return 'web';
    if (/WebKitNetworkProcess/.test(exe)) return 'network';
    if (/WebKitGPUProcess/.test(exe)) return 'gpu';
    return /bwrap|xdg-dbus-proxy/.test(exe) ? 'sandbox' : 'ui';
  } catch { return 'gone'; }
}

async function once(binary, data) {
  const started = performance.now();
  const url = binary === APP && process.env.KERNWELL_URL ? [`--url=${process.env.KERNWELL_URL}`] : [];
  const child = spawn(binary, [`--data-dir=${data}`, '--software-rendering', '--report-start', ...url], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, KERNWELL_SOFTWARE_RENDERING: '1' },
  });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((r) => child.once('exit', r));
  let cpu = 0;
  const loaded = await new Promise((ok) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (!out.includes('first page loaded')) return;
      const at = performance.now() - started;
      cpu = tree(child.pid).reduce((sum, pid) => sum + cpuMs(pid), 0);
      ok(at);
    });
    child.once('exit', () => ok(null));
    setTimeout(() => ok(null), 30000);
  });
  if (loaded === null) {
    child.kill('SIGKILL');
    throw new Error(`${binary} did not load its first page\n${err}`);
  }
  await sleep(SETTLE_MS);
  const memory = { total: 0, pss: 0, ui: 0, web: 0, network: 0 };
  for (const pid of tree(child.pid)) {
    const k = kind(pid);
    const m = memoryOf(pid);
    memory.total += m.own;
    memory.pss += m.pss;
    if (k in memory) memory[k] += m.own;
  }
  child.kill('SIGTERM');
  const stopped = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
  if (!stopped) child.kill('SIGKILL');
  return { start: loaded, cpu, memory };
}

const root = mkdtempSync(join(tmpdir(), 'kernwell-start-'));
const subjects = [
  { name: 'kernwell', binary: APP, data: join(root, 'app'), runs: [] },
  { name: 'bare window', binary: BARE, data: join(root, 'bare'), runs: [] },
];
try {
  // A first start of each fills its data folder and the system's caches.
  for (const s of subjects) await once(s.binary, s.data);
  for (let i = 0; i < RUNS; i++) for (const s of subjects) s.runs.push(await once(s.binary, s.data));
} finally {
  rmSync(root, { recursive: true, force: true });
}

const summary = subjects.map((s) => ({
  name: s.name,
  start: median(s.runs.map((r) => r.start)),
  cpu: median(s.runs.map((r) => r.cpu)),
  memory: Object.fromEntries(['total', 'pss', 'ui', 'web', 'network'].map((k) => [k, median(s.runs.map((r) => r.memory[k]))])),
  starts: s.runs.map((r) => r.start.toFixed(0)).join(', '),
}));
for (const s of summary) {
  console.log(`${s.name}: start ${s.start.toFixed(0)} ms (runs ${s.starts}), processor ${s.cpu.toFixed(0)} ms;` +
    ` idle private memory ${s.memory.total.toFixed(1)} MiB (window ${s.memory.ui.toFixed(1)}, web ${s.memory.web.toFixed(1)},` +
    ` network ${s.memory.network.toFixed(1)}), PSS ${s.memory.pss.toFixed(1)} MiB`);
}
const [app, bare] = summary;
const ratio = (a, b) => (a / b).toFixed(2);
console.log(`start ratio kernwell / bare window = ${ratio(app.start, bare.start)} (aim: within ${AIM.start});` +
  ` processor time until then ${ratio(app.cpu, bare.cpu)}`);
console.log(`idle memory ratio kernwell / bare window = ${ratio(app.memory.total, bare.memory.total)} (aim: within ${AIM.memory});` +
  ` web process ${ratio(app.memory.web, bare.memory.web)}; PSS ${ratio(app.memory.pss, bare.memory.pss)}`);
