// The command channel in the real application: no body a page can build
// takes the window down, a command reads only what it takes, and a command
// the page abandons finishes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, applicationPid, ORIGIN } from './harness.mjs';

const COMMANDS = ['save_file', 'open_external', 'app_version', 'leave_fullscreen', 'update_state', 'update_apply', 'no_such_command'];

// Every kind of body a page script can give fetch, made in the page (a picked
// file comes from the file input the test fills).
const BODIES = `
  const picked = document.getElementById('picked').files[0];
  const form = new FormData(); form.append('file', new Blob(['in a form'])); form.append('note', 'text');
  const pickedForm = new FormData(); pickedForm.append('file', picked);
  return {
    none: undefined,
    bytes: new Uint8Array([1, 2, 3]),
    buffer: new ArrayBuffer(4),
    view: new DataView(new ArrayBuffer(8), 2, 4),
    text: '{"url":"https://example.com/"}',
    params: new URLSearchParams('url=https://example.com/'),
    'empty blob': new Blob([]),
    blob: new Blob(['some bytes'], { type: 'application/octet-stream' }),
    file: new File(['made here'], 'made.txt'),
    'picked file': picked,
    'form with a blob': form,
    'form with a picked file': pickedForm,
  };`;

let app;
let saveDir;

before(async () => {
  const root = dataDir();
  saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const pickedPath = join(root, 'picked.txt');
  writeFileSync(pickedPath, 'picked by the person');
  app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  await app.driver.get(`${ORIGIN}/app/shell.html`);
  await until(app.driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
  await app.driver.executeScript(`
    const input = document.createElement('input');
    input.type = 'file'; input.id = 'picked';
    input.style.cssText = 'position:fixed;left:0;top:0;z-index:99';
    document.body.append(input);`);
  await app.driver.findElement(By.id('picked')).sendKeys(pickedPath);
  await until(app.driver, 'return document.getElementById("picked").files.length === 1');
});

after(async () => {
  await app?.quit();
});

/** The application answers a command after all that was sent (it did not crash). */
async function stillAnswers() {
  const pid = applicationPid(app.data);
  assert.ok(pid, 'the application is running');
  const version = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__KERNWELL__.core.invoke('app_version').then(done, (e) => done('failed: ' + e.message));`);
  assert.equal(version, '0.4.1');
  return pid;
}

test('every body kind sent straight to every command is refused unread, from the page and from a frame', async () => {
  const pid = await stillAnswers();
  const answers = await app.driver.executeAsyncScript(`
    const [commands, done] = arguments;
    const bodies = (() => { ${BODIES} })();
    // A same-origin frame reaches the top page's fetch too.
    const frame = document.createElement('iframe');
    frame.srcdoc = '<p>frame</p>';
    frame.onload = async () => {
      const out = [];
      for (const [where, send] of [['page', fetch], ['frame', frame.contentWindow.top.fetch]]) {
        for (const name of commands) {
          for (const [kind, body] of Object.entries(bodies)) {
            let got;
            try {
              const r = await send.call(window, '/__cmd/' + name, { method: 'POST', body });
              got = r.status + ' ' + await r.text();
            } catch (e) { got = 'failed: ' + e.message; }
            out.push([where, name, kind, got]);
          }
        }
      }
      done(out);
    };
    document.body.append(frame);`, COMMANDS);
  assert.equal(answers.length, 2 * COMMANDS.length * 12);
  for (const [where, name, kind, got] of answers)
    assert.equal(got, '400 kernwell takes commands only through its own channel', `${where} ${name} ${kind}`);
  assert.equal(await stillAnswers(), pid);
  assert.deepEqual(readdirSync(saveDir), []);
});

test('every body kind handed to the channel gets an answer or a message, and only bytes save', async () => {
  const pid = await stillAnswers();
  const answers = await app.driver.executeAsyncScript(`
    const [commands, done] = arguments;
    const bodies = (() => { ${BODIES} })();
    (async () => {
      const out = {};
      for (const name of commands.filter((n) => n !== 'open_external')) {
        for (const [kind, body] of Object.entries(bodies)) {
          out[name + ' ' + kind] = await window.__KERNWELL__.core.invoke(name, body, { headers: { 'x-filename': kind + '.bin' } })
            .then((v) => 'ok ' + JSON.stringify(v), (e) => e.message);
        }
      }
      done(out);
    })();`, COMMANDS);
  const saved = (kind) => `ok ${JSON.stringify(join(saveDir, kind + '.bin'))}`;
  const expected = {};
  for (const kind of ['none', 'bytes', 'buffer', 'view', 'text', 'params', 'empty blob', 'blob', 'file', 'picked file', 'form with a blob', 'form with a picked file']) {
    const bytes = ['bytes', 'buffer', 'view'].includes(kind);
    expected[`save_file ${kind}`] = bytes ? saved(kind) : "save_file takes the file's bytes";
    expected[`app_version ${kind}`] = kind === 'none' ? 'ok "0.4.1"' : 'app_version takes no arguments';
    expected[`leave_fullscreen ${kind}`] = kind === 'none' ? 'ok false' : 'leave_fullscreen takes no arguments';
    expected[`update_state ${kind}`] = kind === 'none' ? 'ok null' : 'update_state takes no arguments';
    expected[`update_apply ${kind}`] = kind === 'none' ? 'ok null' : 'update_apply takes no arguments';
    expected[`no_such_command ${kind}`] = 'unknown command no_such_command';
  }
  assert.deepEqual(answers, expected);
  // A large body on a command that takes none is refused the same way.
  assert.equal(await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__KERNWELL__.core.invoke('app_version', new Uint8Array(32 << 20)).then((v) => done('ok ' + v), (e) => done(e.message));`),
  'app_version takes no arguments');
  assert.deepEqual(readdirSync(saveDir).sort(), ['buffer.bin', 'bytes.bin', 'view.bin']);
  assert.equal(await stillAnswers(), pid);
});

test('a file of many pieces saves whole; one the page lets go of half way leaves nothing, and the next one saves', async () => {
  const pid = await stillAnswers();
  // 9 MiB and 3 bytes: three pieces, the last a short one.
  const size = (9 << 20) + 3;
  const saved = await app.driver.executeAsyncScript(`
    const [size, done] = arguments;
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i++) bytes[i] = (i * 7 + (i >> 12)) & 255;
    window.__KERNWELL__.core.invoke('save_file', bytes, { headers: { 'x-filename': 'pieces.bin' } })
      .then((v) => done(v), (e) => done('failed: ' + e.message));`, size);
  assert.equal(saved, join(saveDir, 'pieces.bin'));
  const written = readFileSync(join(saveDir, 'pieces.bin'));
  assert.equal(written.length, size);
  const wrong = written.findIndex((b, i) => b !== ((i * 7 + (i >> 12)) & 255));
  assert.equal(wrong, -1, 'every byte in its place');

  // Let go of while its second piece is being asked for, when the host holds
  // the first: no file, no temporary file.
  const abandoned = await app.driver.executeAsyncScript(`
    const [done] = arguments;
    const abandon = new AbortController();
    let asked = 0;
    const count = () => { if (++asked === 2) abandon.abort(); };
    document.addEventListener('kernwell:piece', count);
    window.__KERNWELL__.core.invoke('save_file', new Uint8Array(20 << 20), { headers: { 'x-filename': 'let-go.bin' }, signal: abandon.signal })
      .then(() => 'saved', (e) => e.name)
      .then((got) => { document.removeEventListener('kernwell:piece', count); done(got); });`);
  assert.equal(abandoned, 'AbortError');
  const left = () => readdirSync(saveDir).filter((n) => n.includes('let-go'));
  for (let i = 0; i < 100 && left().length; i++) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(left(), []);
  const again = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__KERNWELL__.core.invoke('save_file', new Uint8Array(5 << 20).fill(1), { headers: { 'x-filename': 'let-go.bin' } })
      .then((v) => done(v), (e) => done('failed: ' + e.message));`);
  assert.equal(again, join(saveDir, 'let-go.bin'));
  assert.equal(readFileSync(join(saveDir, 'let-go.bin')).length, 5 << 20);
  assert.equal(await stillAnswers(), pid);
});
