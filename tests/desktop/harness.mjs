// Drives the real application through WebKitWebDriver: each session starts the
// kernwell executable with --automation, so what runs is what people run.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';
import { Builder, By } from 'selenium-webdriver';

export const ROOT = resolve(import.meta.dirname, '../..');
export const BINARY = process.env.KERNWELL_BINARY ?? join(ROOT, 'build/host/kernwell');
export const ORIGIN = 'kernwell://localhost';

async function freePort() {
  return new Promise((ok, fail) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
    server.on('error', fail);
  });
}

async function waitForPort(port, ms = 15000) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const open = await new Promise((ok) => {
      const s = net.connect(port, '127.0.0.1', () => { s.end(); ok(true); });
      s.on('error', () => ok(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not listen on ${port}`);
}

/** The application's own processes on a data folder (not its web or network processes). */
export function applicationPids(data) {
  try {
    return execFileSync('pgrep', ['-f', '--', `--data-dir=${data}`], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/** The application's own process on a data folder, or null. */
export function applicationPid(data) {
  return applicationPids(data)[0] ?? null;
}

/** Ends an application still running on this data folder (a driver may leave it behind). */
async function stopApplication(data) {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    const pids = applicationPids(data);
    if (!pids.length) return;
    for (const pid of pids) try { process.kill(pid, signal); } catch { /* gone */ }
    for (let i = 0; i < 30 && applicationPids(data).length; i++) await new Promise((r) => setTimeout(r, 100));
  }
}

export function dataDir() {
  return mkdtempSync(join(tmpdir(), 'kernwell-desktop-'));
}

/** A promise that fails once `ms` pass without it settling. */
function within(promise, ms) {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(`timed out after ${ms} ms`)), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Starts the application (or another build of it) on a data folder; `env` is added to the host's environment. */
export async function launch(options = {}) {
  try {
    return await launchOnce(options);
  } catch (err) {
    // A loaded X server now and then refuses the window's connection: the application says so and
    // the driver would wait for it for ever. That start is tried once more; any other failure stands.
    if (!/couldn't start: no display/.test(err.message)) throw err;
    console.error(`the application did not get its display; starting it again:\n${err.message.slice(-2000)}`);
    return launchOnce(options);
  }
}

async function launchOnce({ data = dataDir(), env = {}, args = [], binary = BINARY } = {}) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, KERNWELL_SOFTWARE_RENDERING: '1', ...env },
  });
  let log = '';
  // An application that could not start says so at once, and the driver would wait for it for ever.
  let startFailed;
  const failed = new Promise((_, fail) => { startFailed = fail; });
  failed.catch(() => {});
  driverProcess.stderr.on('data', (d) => {
    log += d;
    if (/kernwell couldn't start/.test(log)) startFailed(new Error('the application did not start'));
  });
  // caught from the start: a driver that has already gone by the quit must not be waited for
  const gone = new Promise((r) => driverProcess.once('exit', r).once('error', r));
  let quitting = false;
  driverProcess.once('exit', (code, signal) => {
    if (!quitting) console.error(`WebKitWebDriver ended early (${signal ?? code}):\n${log.slice(-4000)}`);
  });
  await waitForPort(port);
  const capabilities = {
    browserName: 'kernwell',
    'webkitgtk:browserOptions': { binary, args: ['--automation', `--data-dir=${data}`, ...args] },
  };
  // The driver is ended for good: asked, then told; and what it started is stopped too.
  const end = async () => {
    quitting = true;
    driverProcess.kill();
    if (await within(gone, 5000).then(() => false, () => true)) {
      driverProcess.kill('SIGKILL');
      await gone;
    }
    driverProcess.stderr.destroy();
    await stopApplication(data);
  };
  let driver;
  try {
    // A session the driver never answers for (an application that did not come up) fails here, not at the file's limit.
    driver = await within(Promise.race([new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build(), failed]), 60000 * PATIENCE);
  } catch (err) {
    await end();
    throw new Error(`${err.message}\n${log}`);
  }
  const quit = async () => {
    quitting = true;
    try {
      await within(driver.quit(), 20000 * PATIENCE);
    } catch (err) {
      if (/timed out/.test(err.message)) console.error(`WebKitWebDriver did not end its session: ${err.message}\n${log.slice(-4000)}`);
    }
    await end();
  };
  return { driver, data, quit, log: () => log };
}

/**
 * How much longer than its stated wait a check may take before it fails: the suite runs on
 * busy machines, and a check that holds returns as soon as it does.
 */
const PATIENCE = Math.max(1, Number(process.env.KERNWELL_TEST_PATIENCE) || 3);

/** Waits until a script (returning a truthy value) holds in the current page. */
export async function until(driver, script, ms = 10000, ...args) {
  const end = Date.now() + ms * PATIENCE;
  let last;
  while (Date.now() < end) {
    try {
      last = await driver.executeScript(script, ...args);
      if (last) return last;
    } catch (err) { last = err; }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for: ${script} (last: ${last})`);
}

/**
 * A proxy of the test's own that writes down the first line of every request the engine
 * sends out and refuses it: pass `env` to `launch`, read `requests`, `close()` after.
 * (The engine's own resource timing list stays empty for outside requests, so pages
 * cannot be asked.) The driver reaches the application on the loopback, never through it.
 */
export async function outsideRequests() {
  const requests = [];
  const server = net.createServer((c) => {
    c.on('error', () => {});
    c.once('data', (d) => {
      requests.push(String(d).split('\r\n')[0]);
      c.end('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}`;
  const local = '127.0.0.1,localhost';
  return {
    requests,
    env: { http_proxy: url, https_proxy: url, HTTP_PROXY: url, HTTPS_PROXY: url, no_proxy: local, NO_PROXY: local },
    close: () => server.close(),
  };
}

/** Starts the application on its tab shell, past the first-run welcome. */
export async function launchShell(options = {}) {
  const app = await launch(options);
  const { driver } = app;
  for (const welcomed of [false, true]) {
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
    if (!welcomed) await driver.executeScript(`localStorage.setItem('kernwell:desktop:welcomed', '1')`);
  }
  return app;
}

/**
 * Shows a site page in one of home's places and enters its frame, once `ready` (an
 * expression over the frame's document `d`) holds there.
 */
export async function enterPlace(driver, path, place, ready = 'true') {
  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.activate('home')`);
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
  await until(driver, 'return "PimHome" in window');
  await driver.executeScript(`PimHome.route(location.origin + arguments[0])`, path);
  const frame = await until(driver, `const f = document.querySelector('iframe[data-place="${place}"]');
    try { const d = f && f.contentDocument; return d && f.contentWindow.location.pathname === arguments[0] && (${ready}) ? f : null; } catch { return null; }`, 20000, path);
  await driver.switchTo().frame(frame);
}

/**
 * A link opener that writes each address it is given to a file instead of
 * starting a browser: pass `env` to `launch`, read `opened()`.
 */
export function fakeLinkOpener(root) {
  const log = join(root, 'opened.log');
  mkdirSync(join(root, 'xdg-data/applications'), { recursive: true });
  mkdirSync(join(root, 'xdg-config'), { recursive: true });
  const script = join(root, 'opener.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  writeFileSync(join(root, 'xdg-data/applications/kernwell-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Opener\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\nNoDisplay=true\n`);
  writeFileSync(join(root, 'xdg-config/mimeapps.list'),
    '[Default Applications]\n' + ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=kernwell-test-opener.desktop`).join('\n') + '\n');
  return {
    env: { XDG_DATA_HOME: join(root, 'xdg-data'), XDG_CONFIG_HOME: join(root, 'xdg-config') },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n').filter(Boolean) : []),
  };
}
