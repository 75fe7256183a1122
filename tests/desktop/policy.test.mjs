// The navigation policy, the link opener and the serving corners, in the real
// application: frames and scripts never open the person's browser, a click
// does, once; the own origin is exactly kernwell://localhost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, fakeLinkOpener, ORIGIN } from './harness.mjs';
import { realClick } from './input.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
}

/** Waits until the opener has been given `count` addresses (or a while has passed). */
async function openedAfter(opener, count, ms = 5000) {
  const end = Date.now() + ms;
  while (opener.opened().length < count && Date.now() < end) await sleep(100);
  return opener.opened();
}

const addFrame = `
  const [html, sandbox] = arguments;
  const frame = document.createElement('iframe');
  if (sandbox !== null) frame.sandbox = sandbox;
  if (html.startsWith('data:')) frame.src = html; else frame.srcdoc = html;
  document.body.append(frame);`;

/** Switches into the page's last frame once it shows the element `id`. */
async function intoLastFrame(driver, id) {
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    await driver.switchTo().defaultContent();
    const frames = await driver.findElements(By.css('iframe'));
    await driver.switchTo().frame(frames[frames.length - 1]);
    const found = await driver.findElements(By.id(id));
    if (found.length) return found[0];
    await sleep(100);
  }
  throw new Error('no frame shows #' + id);
}

test('frames, objects and scripts open nothing outside; a click on a leaving link opens it once', async () => {
  const root = dataDir();
  const opener = fakeLinkOpener(root);
  const app = await launch({ data: join(root, 'app'), env: opener.env });
  try {
    const { driver } = app;
    await openShell(driver);

    // A sandboxed frame (scripts only) that adds web frames and sends itself away.
    await driver.executeScript(addFrame, `<script>
      for (const n of [1, 2, 3]) { const f = document.createElement('iframe'); f.src = 'https://frames.example/' + n; document.documentElement.append(f); }
      setTimeout(() => { location = 'https://frames.example/self'; }, 100);
    <\/script>`, 'allow-scripts');
    // A data: frame with nested frames, one of them another data: frame with its own.
    await driver.executeScript(addFrame, 'data:text/html,' + encodeURIComponent(`
      <iframe src="https://nested.example/1"></iframe>
      <iframe src="data:text/html,%3Ciframe src='https://nested.example/2'%3E%3C/iframe%3E"></iframe>
      <script>setTimeout(() => { location.href = 'https://nested.example/self'; }, 100);<\/script>`), null);
    // Objects and embeds with web addresses.
    await driver.executeScript(`
      const o = document.createElement('object'); o.data = 'https://object.example/'; document.body.append(o);
      const e = document.createElement('embed'); e.src = 'https://embed.example/'; document.body.append(e);`);
    // A script in the top page sending the window away ten times, long after any click.
    await driver.executeScript(`setTimeout(() => {
      let n = 0;
      const step = () => { location.href = 'https://loop.example/' + n; if (++n < 10) setTimeout(step, 100); };
      step();
    }, 1500);`);
    await sleep(3500);
    assert.deepEqual(opener.opened(), []);
    assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`);

    // The person clicks a link inside a foreign frame: the frame stays, nothing opens.
    await driver.executeScript(addFrame, 'data:text/html,' + encodeURIComponent('<a id="away" href="https://clicked-in-frame.example/">away</a>'), null);
    await (await intoLastFrame(driver, 'away')).click();
    await driver.switchTo().defaultContent();
    await sleep(1500);
    assert.deepEqual(opener.opened(), []);

    // The person clicks a button in a frame of the application's own that sends
    // the frame away: nothing opens.
    await driver.executeScript(addFrame, '<button id="go" onclick="location.href = \'https://button-in-frame.example/\'">go</button>', null);
    await (await intoLastFrame(driver, 'go')).click();
    await driver.switchTo().defaultContent();
    await sleep(1500);
    assert.deepEqual(opener.opened(), []);

    // The person clicks a button in the window's page that sends the window
    // away: the address opens outside, once, and the window stays.
    await driver.executeScript(`
      const b = document.createElement('button');
      b.id = 'away-top'; b.textContent = 'away';
      b.style.cssText = 'position:fixed;left:200px;top:300px;z-index:99;font-size:40px';
      b.onclick = () => { location.href = 'https://button.example/top'; };
      document.body.append(b);`);
    await realClick(driver, '#away-top');
    assert.deepEqual(await openedAfter(opener, 1), ['https://button.example/top']);
    assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`);
    await sleep(1100);

    // The person clicks a leaving link in the window's page: it opens, once.
    await driver.executeScript(`
      const a = document.createElement('a');
      a.id = 'leave'; a.href = 'https://example.com/clicked'; a.textContent = 'leave';
      a.style.cssText = 'position:fixed;left:200px;top:200px;z-index:99;font-size:40px;background:#fff';
      document.body.append(a);`);
    await realClick(driver, '#leave');
    assert.deepEqual(await openedAfter(opener, 2), ['https://button.example/top', 'https://example.com/clicked']);
    await sleep(1500);
    assert.deepEqual(opener.opened(), ['https://button.example/top', 'https://example.com/clicked']);
    assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`);
  } finally {
    await app.quit();
  }
});

/** A button in the window's page that invokes `open_external` with each address when clicked, keeping the answers. */
const addOpeningButton = `
  const [id, urls] = arguments;
  const b = document.createElement('button');
  b.id = id; b.textContent = id;
  b.style.cssText = 'position:fixed;left:300px;top:400px;z-index:99;font-size:40px';
  b.onclick = () => {
    window.__answers = null;
    Promise.all(urls.map((url) => window.__KERNWELL__.core.invoke('open_external', { url }).then(() => 'opened', (e) => e.message)))
      .then((a) => { window.__answers = a; b.remove(); });
  };
  document.body.append(b);`;

test('a script never opens the browser on its own: a click it makes, a _blank link, a frame, a timer; the person\'s click opens once', async () => {
  const root = dataDir();
  const opener = fakeLinkOpener(root);
  const app = await launch({ data: join(root, 'app'), env: opener.env });
  const invoke = `
    const [name, args, done] = arguments;
    window.__KERNWELL__.core.invoke(name, args).then((v) => done({ ok: v }), (e) => done({ error: e.message }));`;
  try {
    const { driver } = app;
    await openShell(driver);
    // Five ways a script clicks a leaving link, with no press or key of the person's.
    await driver.executeAsyncScript(`
      const done = arguments[0];
      const link = (href) => { const a = document.createElement('a'); a.href = href; a.textContent = href; document.body.append(a); return a; };
      link('https://script.example/click').click();
      link('https://script.example/dispatched').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
      const blank = link('https://script.example/blank'); blank.target = '_blank'; blank.click();
      window.open('https://script.example/open');
      const frame = document.createElement('iframe');
      frame.srcdoc = '<a id="x" href="https://script.example/frame" target="_blank">x</a><script>document.getElementById("x").click()<\\/script>';
      document.body.append(frame);
      let n = 0;
      const timer = setInterval(() => {
        link('https://script.example/timer-' + n).click();
        if (++n === 5) { clearInterval(timer); setTimeout(done, 200); }
      }, 100);`);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'open_external', { url: 'https://script.example/invoked' }),
      { error: 'kernwell opens a link outside only when you click it' });

    // The person clicks a leaving link: it opens, and a script clicking right
    // after gets nothing more out of that one click.
    await driver.executeScript(`
      const a = document.createElement('a');
      a.id = 'leave'; a.href = 'https://example.com/clicked'; a.textContent = 'leave';
      a.style.cssText = 'position:fixed;left:200px;top:200px;z-index:99;font-size:40px;background:#fff';
      a.addEventListener('click', () => setTimeout(() => { const b = document.createElement('a'); b.href = 'https://script.example/after'; document.body.append(b); b.click(); }, 0));
      document.body.append(a);`);
    await realClick(driver, '#leave');
    assert.deepEqual(await openedAfter(opener, 1), ['https://example.com/clicked']);
    await sleep(1500);
    assert.deepEqual(opener.opened(), ['https://example.com/clicked']);

    // What a click hands on is normalised, without attachments.
    await driver.executeScript(addOpeningButton, 'mail', ['mailto:a@b.c?attach=/etc/passwd&subject=Hi there']);
    await realClick(driver, '#mail');
    assert.deepEqual(await until(driver, 'return window.__answers'), ['opened']);
    await driver.executeScript(addOpeningButton, 'web', ['https://exa mple.com', 'HTTPS://Example.com:443/a/../b c']);
    await realClick(driver, '#web');
    assert.deepEqual(await until(driver, 'return window.__answers'), ['not a link', 'opened']);
    assert.deepEqual(await openedAfter(opener, 3), ['https://example.com/clicked', 'mailto:a@b.c?subject=Hi%20there', 'https://example.com/b%20c']);
    await sleep(1100);

    // Ten at once from one click: one opens, the rest are refused with a message.
    await driver.executeScript(addOpeningButton, 'flood', Array.from({ length: 10 }, (_, i) => 'https://flood.example/' + i));
    await realClick(driver, '#flood');
    const answers = await until(driver, 'return window.__answers');
    assert.equal(answers.filter((a) => a === 'opened').length, 1);
    assert.deepEqual([...new Set(answers.filter((a) => a !== 'opened'))], ['kernwell opens a link outside only when you click it']);
    await sleep(1500);
    assert.equal(opener.opened().length, 4);
  } finally {
    await app.quit();
  }
});

test('the own origin is exactly kernwell://localhost: other cases, ports, empty, data: and blob pages never replace the shell', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await openShell(driver);
    for (const address of ['kernwell://LOCALHOST/app/index.html', 'kernwell://localhost:8080/app/index.html', 'kernwell://Localhost/']) {
      await driver.executeScript('location.href = arguments[0]', address);
      await sleep(700);
      assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`, address);
      assert.equal(await driver.executeScript('return document.documentElement.dataset.page'), 'shell', address);
    }
    // Nor does any script replace the window's page with an empty, data: or
    // blob page, whether from the page itself or from a frame of its own.
    const ways = [
      'location.href = "about:blank"',
      'location.replace("about:blank")',
      'location.href = "about:srcdoc"',
      'window.open("about:blank", "_top")',
      'location.href = "data:text/html,<p>elsewhere</p>"',
      'location.href = URL.createObjectURL(new Blob(["<p>elsewhere</p>"], { type: "text/html" }))',
      'const f = document.createElement("iframe"); f.srcdoc = "<script>top.location.href = \'about:blank\'<\\/script>"; document.body.append(f);',
      'const a = document.createElement("a"); a.href = "about:blank"; a.target = "_top"; document.body.append(a); a.click();',
    ];
    for (const way of ways) {
      await driver.executeScript(way);
      await sleep(700);
      await until(driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
      assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`, way);
      assert.equal(await driver.executeScript('return document.documentElement.dataset.page'), 'shell', way);
    }
    // A foreign (data:) frame the person clicks in may send the top page away
    // without any own page knowing: the window comes back to its own page.
    await driver.executeScript(`
      const f = document.createElement('iframe');
      f.id = 'foreign';
      f.style.cssText = 'position:fixed;left:100px;top:100px;width:300px;height:200px;z-index:99;border:0';
      f.src = 'data:text/html,' + encodeURIComponent('<body style="margin:0"><button style="width:300px;height:200px" onclick="top.location.href = \\'about:blank\\'">away</button></body>');
      document.body.append(f);`);
    await sleep(700);
    await realClick(driver, '#foreign');
    await sleep(700);
    await until(driver, 'return location.href === arguments[0] && document.readyState === "complete" && !!window.__KERNWELL__', 10000, `${ORIGIN}/app/shell.html`);

    // A frame is not sent there either, and the scheme answers no other origin.
    const probe = await driver.executeAsyncScript(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.src = 'kernwell://localhost:8080/app/index.html';
      document.body.append(frame);
      setTimeout(async () => {
        let href;
        try { href = frame.contentWindow.location.href; } catch (e) { href = 'unreadable'; }
        let status;
        try { status = (await fetch('kernwell://LOCALHOST/app/shell.html')).status; } catch (e) { status = 'failed'; }
        done({ href, status });
      }, 1000);`);
    assert.notEqual(probe.href, 'kernwell://localhost:8080/app/index.html');
    assert.notEqual(probe.status, 200);
  } finally {
    await app.quit();
  }
});

test('serving corners: NUL is not found, broken escapes follow the fallback rules, HEAD has no body', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await openShell(driver);
    const answers = await driver.executeAsyncScript(`
      const done = arguments[0];
      const paths = ['/missing%00.png', '/app/shell.html%00.js', '/%', '/%zz', '/%E0%A4%A', '/assets/x%zz.webp'];
      Promise.all(paths.map(async (p) => {
        const r = await fetch(p);
        return [p, r.status, (await r.text()).slice(0, 15)];
      })).then(async (got) => {
        const head = await fetch('/app/shell.html', { method: 'HEAD' });
        done({ got, head: [head.status, head.headers.get('content-type'), (await head.arrayBuffer()).byteLength] });
      }, (e) => done({ error: String(e) }));`);
    assert.equal(answers.error, undefined, answers.error);
    const table = Object.fromEntries(answers.got.map(([p, status, text]) => [p, [status, text]]));
    assert.deepEqual(table, {
      '/missing%00.png': [404, 'not found'],
      '/app/shell.html%00.js': [404, 'not found'],
      '/%': [200, '<!doctype html>'],
      '/%zz': [200, '<!doctype html>'],
      '/%E0%A4%A': [200, '<!doctype html>'],
      '/assets/x%zz.webp': [404, 'not found'],
    });
    assert.deepEqual(answers.head, [200, 'text/html; charset=utf-8', 0]);
  } finally {
    await app.quit();
  }
});

test('names of up to 255 bytes save; bidi marks never reach a saved name', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await openShell(driver);
    const long = '字'.repeat(82) + '.otf'; // 250 bytes
    const longest = '字'.repeat(83) + '.otf'; // 253 bytes
    const results = await driver.executeAsyncScript(`
      const [names, done] = arguments;
      window.ostra.use('downloads').then(async (d) => {
        const out = [];
        for (const n of names) {
          try { out.push(await d.save({ filename: n, data: new TextEncoder().encode(n) })); } catch (e) { out.push('failed: ' + e.message); }
        }
        done(out);
      });`, [long, longest, 'photo\u202Egnp.exe']);
    assert.deepEqual(results, [join(saveDir, long), join(saveDir, longest), join(saveDir, 'photognp.exe')]);
    assert.equal(readFileSync(join(saveDir, long), 'utf8'), long);
    assert.deepEqual(readdirSync(saveDir).sort(), [longest, 'photognp.exe', long].sort());
  } finally {
    await app.quit();
  }
});
