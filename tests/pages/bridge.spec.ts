import { test, expect, type Page } from '@playwright/test';
import { APP, OTHER, SHELL_SCRIPT, html, serve, withBridge, calls } from './fixtures/bridge/harness';

type W = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const CONFIG_FORMS = {
  const: "const KERNWELL_SUPABASE = { url: 'https://abc.supabase.co', anonKey: 'public-key' };",
  let: "let KERNWELL_SUPABASE = { url: 'https://abc.supabase.co', anonKey: 'public-key' };",
  var: "var KERNWELL_SUPABASE = { url: 'https://abc.supabase.co', anonKey: 'public-key' };",
  assignment: "window.KERNWELL_SUPABASE = { url: 'https://abc.supabase.co', anonKey: 'public-key' };",
};
// What the accounts code sees, read in a later script as the site's pages do.
const ACCOUNTS_READ = `<script>
var seen = {}; try { seen.bare = [KERNWELL_SUPABASE.url, KERNWELL_SUPABASE.anonKey]; } catch (e) { seen.bare = String(e); }
seen.window = [window.KERNWELL_SUPABASE && window.KERNWELL_SUPABASE.url, window.KERNWELL_SUPABASE && window.KERNWELL_SUPABASE.anonKey];
window.__accounts = seen;
</script>`;

const PAGE_SCRIPT = '<script>(window.top.__ran = window.top.__ran || []).push(location.href);</script>';

test.describe('in an ordinary browser', () => {
  for (const how of [{ bridge: 'shipped', host: true }, { bridge: 'app', host: false }] as const) {
    test(`changes nothing (${how.bridge === 'shipped' ? 'web address, page object present' : 'own address, no page object'})`, async ({ page }) => {
      await serve(page, {
        [`${APP}/index.html`]: html(`<a id="away" href="${OTHER}/there.html">away</a><a id="dl" download="x.txt" href="/x.txt">x</a>
          <iframe data-place="practa" src="/studio.html"></iframe>`, `<script>${CONFIG_FORMS.const}</script>${ACCOUNTS_READ}
          <script>window.PimTip = { show: function () { window.__shown = true; }, tour: function () {} }; PimTip.show();</script>`),
        [`${APP}/studio.html`]: html('studio', PAGE_SCRIPT),
        [`${APP}/x.txt`]: 'x',
        [`${OTHER}/there.html`]: html('there'),
      });
      await withBridge(page, how);
      await page.goto(`${APP}/index.html`);
      const framed = page.frame({ url: /studio\.html$/ })!;
      await expect.poll(() => page.evaluate(() => (window as W).__ran?.length ?? 0)).toBe(1);
      const state = await page.evaluate(() => {
        const w = window as W;
        return {
          marks: [...document.documentElement.attributes].map((a) => a.name),
          styles: document.querySelectorAll('style').length,
          ostra: 'ostra' in window,
          accounts: w.__accounts,
          shown: w.__shown === true,
          click: Object.prototype.hasOwnProperty.call(HTMLAnchorElement.prototype, 'click'),
          stored: localStorage.length,
        };
      });
      expect(state).toEqual({
        marks: [], styles: 0, ostra: false, shown: true, click: false, stored: 0,
        accounts: { bare: ['https://abc.supabase.co', 'public-key'], window: [undefined, undefined] },
      });
      expect(await framed.evaluate(() => [document.documentElement.attributes.length, '__KERNWELL__' in window, 'ostra' in window]))
        .toEqual([0, false, false]);
      await page.click('#away');
      await expect(page).toHaveURL(`${OTHER}/there.html`);
      expect(await page.evaluate(() => (window as W).__calls ?? null)).toBeNull();
    });
  }
});

test.describe('in the application', () => {
  test.beforeEach(async ({ page }) => {
    await withBridge(page, { bridge: 'app', host: true });
  });

  test('marks each page and lends the channel to its frames, never to foreign ones', async ({ page }) => {
    await serve(page, {
      [`${APP}/app/shell.html`]: html(`<iframe name="tab" data-tab="x" src="/page.html"></iframe>
        <iframe name="place" data-place="practa" src="/practice.html"></iframe>
        <iframe name="blank"></iframe>
        <iframe name="foreign" src="${OTHER}/page.html"></iframe>
        <iframe name="sandboxed" sandbox="allow-scripts" srcdoc="<p>boxed</p>"></iframe>`),
      [`${APP}/page.html`]: html('page'),
      [`${APP}/practice.html`]: html('<div class="hdr">header</div>'),
      [`${OTHER}/page.html`]: html('foreign'),
    });
    await page.goto(`${APP}/app/shell.html`);
    await page.waitForLoadState('load');
    const look = (name: string) => page.frame({ name })!.evaluate(() => {
      const root = document.documentElement;
      let channel = 'none';
      try {
        const own = (window as W).__KERNWELL__;
        channel = own === undefined ? 'none' : own === (window.top as W).__KERNWELL__ ? 'top' : 'other';
      } catch { channel = 'none'; }
      return {
        shell: root.getAttribute('data-shell'), frame: root.getAttribute('data-frame'), channel,
        ostra: 'ostra' in window, styles: [...root.querySelectorAll(':scope > style')].map((s) => s.textContent),
      };
    });
    expect(await page.evaluate(() => [document.documentElement.getAttribute('data-shell'), document.documentElement.hasAttribute('data-frame'), 'ostra' in window]))
      .toEqual(['desktop', false, true]);
    expect(await look('tab')).toEqual({ shell: 'desktop', frame: 'tab', channel: 'top', ostra: true, styles: [] });
    expect(await look('place')).toEqual({
      shell: 'desktop', frame: 'place', channel: 'top', ostra: true,
      styles: ['html[data-frame="place"] .hdr { display: none !important; } html[data-frame="place"] { scroll-padding-top: 0 !important; }'],
    });
    expect(await page.frame({ name: 'place' })!.evaluate(() => getComputedStyle(document.querySelector('.hdr')!).display)).toBe('none');
    expect(await look('blank')).toEqual({ shell: 'desktop', frame: null, channel: 'top', ostra: true, styles: [] });
    for (const name of ['foreign', 'sandboxed']) {
      expect(await look(name)).toEqual({ shell: null, frame: null, channel: 'none', ostra: false, styles: [] });
    }
    // The lent channel is the top's own: a command from the frame reaches the top's page object.
    await page.frame({ name: 'tab' })!.evaluate(() => (window as W).__KERNWELL__.core.invoke('app_version'));
    expect((await calls(page)).map((c) => c.name)).toEqual(['app_version']);
  });

  test('writes the once-per-device defaults once, and the person\'s choice stands after', async ({ page }) => {
    await serve(page, { [`${APP}/app/shell.html`]: html('shell') });
    await page.goto(`${APP}/app/shell.html`);
    const keys = ['kernwell:pim-off', 'kernwell:rail', 'kernwell:lesson-off', 'kernwell:desktop:pim-rests', 'kernwell:desktop:steps-rest', 'kernwell:desktop:lesson-rests'];
    const read = () => page.evaluate((k) => k.map((key) => localStorage.getItem(key)), keys);
    expect(await read()).toEqual(['1', 'hidden', '1', '1', '1', '1']);
    await page.evaluate(() => { localStorage.setItem('kernwell:pim-off', '0'); localStorage.removeItem('kernwell:rail'); });
    await page.reload();
    expect(await read()).toEqual(['0', null, '1', '1', '1', '1']);
  });

  test('the mascot\'s tips rest while he rests, and wake with him', async ({ page }) => {
    await serve(page, {
      [`${APP}/page.html`]: html('tips', `<script>
        window.__shown = [];
        window.PimTip = {
          show: function (what) { window.__shown.push(['show', what, this === window.PimTip]); },
          tour: function () { window.__shown.push(['tour', arguments.length]); return 'toured'; }
        };
        window.__first = [PimTip.show('hello'), PimTip.tour(1, 2)];
      </script>`),
    });
    await page.goto(`${APP}/page.html`);
    expect(await page.evaluate(() => [(window as W).__shown, (window as W).__first])).toEqual([[], [undefined, undefined]]);
    const woken = await page.evaluate(() => {
      localStorage.setItem('kernwell:pim-off', '0');
      const w = window as W;
      return [w.PimTip.show('again'), w.PimTip.tour(1, 2), w.__shown];
    });
    expect(woken).toEqual([undefined, 'toured', [['show', 'again', true], ['tour', 2]]]);
  });

  for (const [form, script] of Object.entries(CONFIG_FORMS)) {
    test(`accounts stay closed when the configuration script uses ${form}`, async ({ page }) => {
      await serve(page, { [`${APP}/signin.html`]: html('sign in', `<script>${script}</script>${ACCOUNTS_READ}`) });
      await page.goto(`${APP}/signin.html`);
      expect(await page.evaluate(() => (window as W).__accounts)).toEqual({ bare: ['', ''], window: ['', ''] });
      expect(await page.evaluate(() => { (window as W).KERNWELL_SUPABASE = { url: 'x', anonKey: 'y' }; return (window as W).KERNWELL_SUPABASE; }))
        .toEqual({ url: '', anonKey: '' });
    });
  }

  test('the studio page gets the desktop layer after its own content; other pages do not', async ({ page }) => {
    await serve(page, {
      [`${APP}/studio.html`]: html('<main>studio</main>', '<script>window.__own = true;</script>'),
      [`${APP}/practice.html`]: html('practice'),
      [`${APP}/app/studio.css`]: 'main { outline: 3px solid rgb(1, 2, 3); }',
      [`${APP}/app/studio.js`]: 'window.__layer = [document.documentElement.getAttribute("data-shell"), !!document.querySelector("main"), window.__own === true];',
    });
    await page.goto(`${APP}/studio.html`);
    await expect.poll(() => page.evaluate(() => (window as W).__layer ?? null)).toEqual(['desktop', true, true]);
    const added = await page.evaluate(() => [...document.head.children].slice(-2).map((el) => [el.tagName, el.getAttribute('href') ?? el.getAttribute('src'), el.getAttribute('rel')]));
    expect(added).toEqual([['LINK', `${APP}/app/studio.css`, 'stylesheet'], ['SCRIPT', `${APP}/app/studio.js`, null]]);
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.querySelector('main')!).outlineColor)).toBe('rgb(1, 2, 3)');
    await page.goto(`${APP}/practice.html`);
    expect(await page.evaluate(() => document.querySelectorAll('link, script').length)).toBe(0);
  });
});

test.describe('every page in its place', () => {
  const CASES: { frame: string; src: string; routed: boolean }[] = [
    { frame: 'data-place="practa"', src: '/studio.html', routed: true },
    { frame: 'data-place="practa"', src: '/', routed: true },
    { frame: 'data-place="practa"', src: '/practice.html', routed: false },
    { frame: 'data-tab="home"', src: '/app/index.html', routed: false },
    { frame: 'data-tab="home"', src: '/practice.html', routed: true },
    { frame: 'data-tab="studio"', src: '/studio.html', routed: false },
    { frame: 'data-tab="studio"', src: 'about:blank', routed: false },
    { frame: 'data-tab="studio"', src: '/app/index.html', routed: true },
    { frame: 'data-tab="d:d1"', src: '/app/doc.html', routed: false },
    { frame: 'data-tab="d:d1"', src: '/app/motion.html', routed: true },
    { frame: 'data-tab="m:a1"', src: '/app/motion.html', routed: false },
    { frame: 'data-tab="m:a1"', src: '/studio.html', routed: true },
    { frame: 'data-tab="f:new1"', src: '/studio.html', routed: false },
  ];
  const pages = (): Record<string, string> => {
    const served: Record<string, string> = {};
    for (const path of ['/studio.html', '/', '/practice.html', '/app/index.html', '/app/doc.html', '/app/motion.html']) served[APP + path] = html(path, PAGE_SCRIPT);
    return served;
  };

  test('a page in the wrong frame is stopped, routed to the shell, and its frame left blank', async ({ page }) => {
    await withBridge(page, { bridge: 'app', host: true });
    await serve(page, {
      ...pages(),
      [`${APP}/app/start.html`]: html('start'),
      [`${APP}/app/shell.html`]: html(CASES.map((c, i) => `<iframe id="f${i}" ${c.frame} src="${c.src}"></iframe>`).join(''), SHELL_SCRIPT),
    });
    // The window's history has a step of its own before the shell: leaving a
    // fresh frame must not take the window back with it.
    await page.goto(`${APP}/app/start.html`);
    await page.goto(`${APP}/app/shell.html`);
    const where = () => page.evaluate((n) => Array.from({ length: n }, (_, i) => {
      try { return (document.getElementById('f' + i) as HTMLIFrameElement).contentWindow!.location.href; } catch { return '?'; }
    }), CASES.length);
    const expected = CASES.map((c) => (c.routed || c.src === 'about:blank' ? 'about:blank' : APP + c.src));
    await expect.poll(where).toEqual(expected);
    const routes = await page.evaluate(() => (window as W).__routes as { address: string; fromTop: boolean }[]);
    expect(routes.map((r) => r.address).sort()).toEqual(CASES.filter((c) => c.routed).map((c) => APP + c.src).sort());
    expect(routes.every((r) => !r.fromTop)).toBe(true);
    // Stopped pages never ran their own scripts.
    const ran = await page.evaluate(() => ((window as W).__ran as string[]).slice().sort());
    expect(ran).toEqual(CASES.filter((c) => !c.routed && c.src !== 'about:blank').map((c) => APP + c.src).sort());
    expect(page.url()).toBe(`${APP}/app/shell.html`);
  });

  test('a place that is sent to a tab page steps back to the page it showed', async ({ page }) => {
    await withBridge(page, { bridge: 'app', host: true });
    await serve(page, { ...pages(), [`${APP}/app/shell.html`]: html('<iframe id="p" data-place="practa" src="/practice.html"></iframe>', SHELL_SCRIPT) });
    await page.goto(`${APP}/app/shell.html`);
    const place = page.frame({ url: /practice\.html$/ })!;
    await place.evaluate(() => { location.href = '/studio.html'; });
    await expect.poll(() => page.evaluate(() => (window as W).__routes.map((r: { address: string }) => r.address))).toEqual([`${APP}/studio.html`]);
    await expect.poll(() => page.evaluate(() => (document.getElementById('p') as HTMLIFrameElement).contentWindow!.location.href)).toBe(`${APP}/practice.html`);
    expect(page.url()).toBe(`${APP}/app/shell.html`);
  });

  test('without a tab shell nothing is routed', async ({ page }) => {
    await withBridge(page, { bridge: 'app', host: true });
    await serve(page, { ...pages(), [`${APP}/app/index.html`]: html('<iframe data-place="practa" src="/studio.html"></iframe>') });
    await page.goto(`${APP}/app/index.html`);
    await expect.poll(() => page.frame({ url: /studio\.html$/ })?.evaluate(() => document.documentElement.getAttribute('data-frame'))).toBe('place');
  });
});

test.describe('tab keys', () => {
  test('belong to the tab shell whichever page has the focus; other keys reach the page', async ({ page }) => {
    await withBridge(page, { bridge: 'app', host: true });
    await serve(page, {
      [`${APP}/app/shell.html`]: html('<iframe data-tab="d:d1" src="/app/doc.html"></iframe>', SHELL_SCRIPT),
      [`${APP}/app/doc.html`]: html('<input id="t">', `<script>
        window.__heard = [];
        window.addEventListener('keydown', function (e) { __heard.push('window-capture ' + e.key); }, true);
        document.addEventListener('keydown', function (e) { __heard.push('document-capture ' + e.key); }, true);
        document.addEventListener('keydown', function (e) { __heard.push('bubble ' + e.key); });
      </script>`),
    });
    await page.goto(`${APP}/app/shell.html`);
    const doc = page.frame({ url: /doc\.html$/ })!;
    await doc.locator('#t').press('F6');
    await doc.locator('#t').press('a');
    expect(await page.evaluate(() => [(window as W).__keys, (window as W).__lastKey.defaultPrevented])).toEqual([['F6', 'a'], false]);
    expect(await doc.evaluate(() => (window as W).__heard)).toEqual(['window-capture a', 'document-capture a', 'bubble a']);
    expect(await doc.locator('#t').inputValue()).toBe('a');
  });
});

test.describe('the window\'s top page on a Mac', () => {
  const OVERLAY = [
    'html[data-titlebar="overlay"] .hdr-in { padding-left: max(var(--gutter), calc(88px - max(0px, (100vw - var(--max)) / 2))); }',
    'html[data-titlebar="overlay"] .hdr.away { transform: none; }',
    'html[data-titlebar="overlay"] header.stop { padding-left: 88px; }',
    'html[data-titlebar="overlay"] dialog:modal { top: 44px; max-height: calc(100dvh - 60px); }',
    'html[data-titlebar="overlay"] .ar-cab { height: calc(100dvh - 60px); }',
    'html[data-titlebar="overlay"] .avm { height: min(780px, calc(100dvh - 60px)); }',
  ].join('\n');
  const BODY = '<div class="hdr"><div class="hdr-in">in</div></div><header class="stop">stop</header><header>plain</header><iframe data-tab="home" src="/app/index.html"></iframe>';

  async function open(page: Page) {
    await withBridge(page, { bridge: 'app', host: true });
    await serve(page, { [`${APP}/app/shell.html`]: html(BODY), [`${APP}/app/index.html`]: html('<div class="hdr">home</div>') });
    await page.goto(`${APP}/app/shell.html`);
    return {
      top: await page.evaluate(() => ({
        titlebar: document.documentElement.getAttribute('data-titlebar'),
        styles: [...document.documentElement.querySelectorAll(':scope > style')].map((s) => s.textContent),
        drag: [...document.querySelectorAll('[data-kernwell-drag]')].map((el) => el.className || el.tagName),
      })),
      frame: await page.frame({ url: /app\/index\.html$/ })!.evaluate(() => [document.documentElement.getAttribute('data-titlebar'), document.querySelectorAll('[data-kernwell-drag]').length]),
    };
  }

  test('gets the overlay, its style and its drag regions; frames do not', async ({ browser }) => {
    const context = await browser.newContext({ userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)' });
    const page = await context.newPage();
    expect(await open(page)).toEqual({ top: { titlebar: 'overlay', styles: [OVERLAY], drag: ['hdr', 'hdr-in', 'stop'] }, frame: [null, 0] });
    await context.close();
  });

  test('elsewhere the window keeps its frame and gets none of it', async ({ page }) => {
    expect(await open(page)).toEqual({ top: { titlebar: null, styles: [], drag: [] }, frame: [null, 0] });
  });
});
