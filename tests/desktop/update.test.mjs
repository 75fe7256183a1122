// Updates in the real application: the announcement for trying it out, and a
// real release (signed with minisign, served over loopback HTTPS) replacing a
// copy of the executable, which then restarts as the new version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, readlinkSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN, ROOT, BINARY } from './harness.mjs';

const invoke = `
  const [name, done] = arguments;
  window.__KERNWELL__.core.invoke(name).then((v) => done({ ok: v }), (e) => done({ error: e.message }));`;

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
}

test('a fake waiting version is announced and update_apply answers null', async () => {
  const app = await launch({ env: { KERNWELL_FAKE_UPDATE: '9.9.9' } });
  try {
    const { driver } = app;
    await openShell(driver);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'update_state'), { ok: '9.9.9' });
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'update_apply'), { ok: null });
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'update_state'), { ok: '9.9.9' });
  } finally {
    await app.quit();
  }
});

test('without an updater section update_state answers null', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await openShell(driver);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'update_state'), { ok: null });
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'update_apply'), { ok: null });
  } finally {
    await app.quit();
  }
});

// A build of the application whose updater looks at a loopback server, with a
// release key and a certificate authority made for these tests. Made once and
// kept under build/update-test.
const TEST_BUILD = join(ROOT, 'build/update-test');
const FIXTURE = join(TEST_BUILD, 'fixture');

function run(cmd, args, options = {}) {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
}

function makeFixture() {
  if (existsSync(join(FIXTURE, 'port'))) return;
  mkdirSync(FIXTURE, { recursive: true });
  run('minisign', ['-G', '-f', '-W', '-p', join(FIXTURE, 'release.pub'), '-s', join(FIXTURE, 'release.key')]);
  run('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', join(FIXTURE, 'tls.key'), '-out', join(FIXTURE, 'tls.pem'), '-days', '3650',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1']);
  writeFileSync(join(FIXTURE, 'port'), String(40000 + Math.floor(Math.random() * 20000)));
}

function buildTestApplication() {
  makeFixture();
  const port = readFileSync(join(FIXTURE, 'port'), 'utf8').trim();
  const key = Buffer.from(readFileSync(join(FIXTURE, 'release.pub'))).toString('base64');
  if (!existsSync(join(TEST_BUILD, 'asset-cache')) && existsSync(join(ROOT, 'build/host/asset-cache')))
    cpSync(join(ROOT, 'build/host/asset-cache'), join(TEST_BUILD, 'asset-cache'), { recursive: true });
  run('cmake', ['-S', ROOT, '-B', TEST_BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
    '-DKERNWELL_TESTS=OFF', '-DKERNWELL_BENCH=OFF', `-DKERNWELL_SITE_DIR=${join(ROOT, 'build/site')}`,
    `-DKERNWELL_UPDATE_ENDPOINT=https://127.0.0.1:${port}/downloads/latest.json`,
    `-DKERNWELL_UPDATE_PUBKEY=${key}`, `-DKERNWELL_UPDATE_AUTHORITY=${join(FIXTURE, 'tls.pem')}`]);
  run('cmake', ['--build', TEST_BUILD, '--target', 'kernwell'], { timeout: 20 * 60 * 1000 });
  return { port: Number(port), binary: join(TEST_BUILD, 'kernwell') };
}

/** The "new version": the regular build with its version text changed to 0.4.2. */
function newVersionOf(binary, into) {
  const bytes = readFileSync(binary);
  const from = Buffer.from('\u00000.4.1\u0000', 'latin1');
  const at = bytes.indexOf(from);
  assert.ok(at >= 0 && bytes.indexOf(from, at + 1) < 0, 'the version text is found once');
  Buffer.from('\u00000.4.2\u0000', 'latin1').copy(bytes, at);
  writeFileSync(into, bytes, { mode: 0o755 });
  assert.equal(run(into, ['--version']).trim(), 'kernwell 0.4.2');
}

let release;
let server;
const made = [];

before(() => {
  const built = buildTestApplication();
  const work = dataDir();
  made.push(work);
  const packagePath = join(work, 'kernwell-0.4.2');
  newVersionOf(BINARY, packagePath);
  run('minisign', ['-S', '-s', join(FIXTURE, 'release.key'), '-m', packagePath, '-t', 'kernwell 0.4.2 linux-x86_64']);
  const signature = Buffer.from(readFileSync(`${packagePath}.minisig`)).toString('base64');
  const base = `https://127.0.0.1:${built.port}`;
  const manifest = JSON.stringify({
    version: '0.4.2', notes: 'Test release', pub_date: '2026-01-01T00:00:00Z',
    platforms: { 'linux-x86_64-bin': { url: `${base}/kernwell-0.4.2`, signature } },
  });
  const requests = [];
  server = createServer({ key: readFileSync(join(FIXTURE, 'tls.key')), cert: readFileSync(join(FIXTURE, 'tls.pem')) }, (req, res) => {
    requests.push(req.url);
    if (req.url === '/downloads/latest.json') return res.end(manifest);
    if (req.url === '/kernwell-0.4.2') return res.end(readFileSync(packagePath));
    res.statusCode = 404;
    res.end();
  });
  release = { ...built, work, packagePath, requests };
  return new Promise((ok, fail) => server.listen(built.port, '127.0.0.1', ok).on('error', fail));
});

after(async () => {
  await new Promise((ok) => (server ? server.close(ok) : ok()));
  for (const folder of made) rmSync(folder, { recursive: true, force: true });
});

/** Starts a given executable, on a data folder removed after the tests. */
async function launchBinary(binary) {
  const data = dataDir();
  made.push(data);
  return launch({ data, binary });
}

/** A copy of the test build in a folder of its own, as an installed application. */
function installedCopy() {
  const root = dataDir();
  made.push(root);
  const folder = join(root, 'app');
  mkdirSync(folder);
  const exe = join(folder, 'kernwell');
  copyFileSync(release.binary, exe);
  execFileSync('chmod', ['755', exe]);
  assert.equal(run(exe, ['--version']).trim(), 'kernwell 0.4.1');
  return exe;
}

function pidsRunning(exe) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const link = readlinkSync(`/proc/${entry}/exe`);
      if (link === exe || link === `${exe} (deleted)`) pids.push(Number(entry));
    } catch { /* not ours to read, or gone */ }
  }
  return pids;
}

test('a release is downloaded, put in place beside the running copy, and the copy restarts as it', { timeout: 180000 }, async () => {
  const exe = installedCopy();
  const app = await launchBinary(exe);
  let pid;
  try {
    const { driver } = app;
    await openShell(driver);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'app_version'), { ok: '0.4.1' });
    // The first look comes 8 seconds after start.
    await until(driver, `return window.__KERNWELL__.core.invoke('update_state').then((v) => v === '0.4.2')`, 40000);
    assert.equal(readFileSync(exe).equals(readFileSync(release.binary)), true, 'nothing is replaced before asked');
    [pid] = pidsRunning(exe);
    assert.ok(pid, 'the copy is running');
    const before = statSync(`/proc/${pid}/exe`).ino;
    // update_apply never answers: the application restarts. The driver's
    // session ends with the old image, so the new one is checked from outside:
    // the same process runs the new file, which reports the new version.
    await driver.executeScript(`window.__KERNWELL__.core.invoke('update_apply'); return true;`);
    const end = Date.now() + 30000;
    while (Date.now() < end) {
      try { if (statSync(`/proc/${pid}/exe`).ino !== before) break; } catch { /* between images */ }
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(readFileSync(exe).equals(readFileSync(release.packagePath)), true, 'the new executable is in place');
    assert.equal(statSync(`/proc/${pid}/exe`).ino, statSync(exe).ino, 'the same process now runs the new file');
    assert.equal(statSync(exe).mode & 0o111, 0o111);
    assert.equal(run(exe, ['--version']).trim(), 'kernwell 0.4.2');
    assert.deepEqual(readdirSync(join(exe, '..')), ['kernwell'], 'no temporary file is left beside it');
    assert.equal(release.requests.filter((u) => u === '/kernwell-0.4.2').length, 1);
  } finally {
    await app.quit();
    for (const p of pidsRunning(exe)) if (p === pid) { try { process.kill(p); } catch { /* gone */ } }
  }
});

test('quitting with a release waiting puts it in place', { timeout: 120000 }, async () => {
  const exe = installedCopy();
  const app = await launchBinary(exe);
  try {
    const { driver } = app;
    await openShell(driver);
    await until(driver, `return window.__KERNWELL__.core.invoke('update_state').then((v) => v === '0.4.2')`, 40000);
    assert.equal(run(exe, ['--version']).trim(), 'kernwell 0.4.1');
    // Quit as the system asks a program to: the window closes and the
    // application ends normally.
    const [pid] = pidsRunning(exe);
    assert.ok(pid, 'the copy is running');
    process.kill(pid, 'SIGTERM');
    const end = Date.now() + 20000;
    while (pidsRunning(exe).includes(pid) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  } finally {
    await app.quit();
  }
  assert.equal(run(exe, ['--version']).trim(), 'kernwell 0.4.2');
  assert.equal(readFileSync(exe).equals(readFileSync(release.packagePath)), true);
});
