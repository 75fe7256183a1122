// The tab shell in Chromium, with stand-in studio, document and animation
// pages (tests/pages/fixtures/shell) served in place of the real ones.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { PimTabsApi, TabInfo } from '../../desktop/shell/types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimDocsApi } from '../../desktop/docs-store/types';
import type { PimMotionsApi } from '../../desktop/motion-store/types';

type ShellWindow = Window & {
  PimTabs: PimTabsApi;
  PimLibrary: PimLibraryApi;
  PimDocs: PimDocsApi;
  PimMotions: PimMotionsApi;
  __log?: string[];
  __knobs?: { hang?: string[]; showMs?: number; loadMs?: number; gone?: string[] };
};

const fixture = (name: string) => readFileSync(fileURLToPath(new URL(`./fixtures/shell/${name}`, import.meta.url)), 'utf8');

async function standIns(page: Page) {
  for (const [path, file] of [['/studio.html', 'studio.html'], ['/app/doc.html', 'doc.html'], ['/app/motion.html', 'motion.html']]) {
    await page.route((url) => url.pathname === path, (route) => route.fulfill({ contentType: 'text/html', body: fixture(file) }));
  }
  await page.addInitScript(() => {
    try {
      localStorage.setItem('kernwell:desktop:welcomed', '1');
    } catch {
      /* fine */
    }
  });
}

async function openShell(page: Page) {
  await page.goto('/app/shell.html');
  await page.waitForFunction(() => 'PimTabs' in window && 'PimLibrary' in window);
}

/** Two fonts, a document and an animation in the stores; answers their ids. */
async function seed(page: Page) {
  return page.evaluate(async () => {
    const w = window as unknown as ShellWindow;
    const a = await w.PimLibrary.put({ name: 'Alder', pid: 'pa' });
    const b = await w.PimLibrary.put({ name: 'Birch', pid: 'pb' });
    const d = await w.PimDocs.put({ id: 'dq', name: 'Quarterly letter', page: 'letter', savedAt: 5 });
    const m = w.PimMotions.create({ name: 'Hello wave', words: 'hello' });
    return { a: a!.id, b: b!.id, d: d.id, m: m.id };
  });
}

const list = (page: Page) => page.evaluate(() => (window as unknown as ShellWindow).PimTabs.list());
const keys = (tabs: TabInfo[]) => tabs.map((t) => t.key);
const activeKey = (tabs: TabInfo[]) => tabs.find((t) => t.active)?.key;

async function settled(page: Page) {
  await page.waitForFunction(() => (window as unknown as ShellWindow).PimTabs.list().every((t) => !t.loading));
}

test.beforeEach(async ({ page }) => {
  await standIns(page);
});

test('opening shows one tab per thing, in bar order, with the frame only for the shown tab', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const t = (window as unknown as ShellWindow).PimTabs;
    t.open({ kind: 'font', id: ids.a, title: 'Alder' });
    t.open({ kind: 'document', id: ids.d });
    t.open({ kind: 'animation', id: ids.m });
    t.open({ kind: 'font', id: ids.a });
  }, ids);
  await settled(page);
  const tabs = await list(page);
  expect(keys(tabs)).toEqual(['home', 'f:' + ids.a, 'd:' + ids.d, 'm:' + ids.m]);
  expect(activeKey(tabs)).toBe('f:' + ids.a);
  // The studio holds Alder; each page gave its tab its name.
  await expect(page.frameLocator('iframe[data-tab="studio"]').locator('#held')).toHaveText(ids.a);
  expect(tabs.find((t) => t.kind === 'motion')?.title).toBe('Hello wave');
  await expect(page.locator('#frames iframe.on')).toHaveCount(1);
  await expect(page.locator('#frames iframe.on')).toHaveAttribute('data-tab', 'studio');
  await expect(page).toHaveTitle('Alder · kernwell');
  // An unknown kind opens nothing.
  expect(await page.evaluate(() => (window as unknown as ShellWindow).PimTabs.open({ kind: 'spreadsheet' }))).toBeNull();
});

test('a new document and a new font take their ids from their pages, and the keys follow', async ({ page }) => {
  await openShell(page);
  await page.evaluate(() => {
    const t = (window as unknown as ShellWindow).PimTabs;
    t.open({ kind: 'doc', page: 'a4' });
    t.open({ kind: 'font', mode: 'sketch' });
  });
  await settled(page);
  const tabs = await list(page);
  expect(tabs).toHaveLength(3);
  expect(tabs[1].key).toMatch(/^d:dn/);
  expect(tabs[2].key).toMatch(/^f:pn/);
  expect(await page.locator('iframe[data-tab^="d:"]').getAttribute('data-tab')).toBe(tabs[1].key);
  const log = await page.evaluate(() => (window as unknown as ShellWindow).__log);
  expect(log).toContain('doc.load new a4');
  expect(log?.some((l) => l.startsWith('studio.load') && l.endsWith('mode=sketch'))).toBe(true);
  const saved = JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:desktop:tabs'))) ?? '{}');
  expect(saved.v).toBe(1);
  expect(saved.tabs.map((t: { kind: string }) => t.kind)).toEqual(['doc', 'font']);
  expect(saved.active).toBe(tabs[2].key);
});

test('the tab keys: 9 is the last tab, 5 of three does nothing, W on home does nothing, physical keys count', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const t = (window as unknown as ShellWindow).PimTabs;
    t.open({ kind: 'doc', id: ids.d });
    t.open({ kind: 'motion', id: ids.m });
    t.activate('home');
  }, ids);
  type Press = { key: string; code?: string; ctrlKey?: boolean; shiftKey?: boolean; altKey?: boolean; metaKey?: boolean };
  const press = (init: Press) =>
    page.evaluate((init: Press) => (window as unknown as ShellWindow).PimTabs.key(new KeyboardEvent('keydown', init)), init);
  expect(await press({ key: '9', code: 'Digit9', ctrlKey: true })).toBe(true);
  expect(activeKey(await list(page))).toBe('m:' + ids.m);
  expect(await press({ key: '5', code: 'Digit5', ctrlKey: true })).toBe(true);
  expect(activeKey(await list(page))).toBe('m:' + ids.m);
  // A layout where the digit key types "é": the physical key still counts.
  expect(await press({ key: 'é', code: 'Digit2', ctrlKey: true })).toBe(true);
  expect(activeKey(await list(page))).toBe('d:' + ids.d);
  expect(await press({ key: '1', code: 'Digit1', ctrlKey: true })).toBe(true);
  expect(await press({ key: 'w', code: 'KeyW', ctrlKey: true })).toBe(true);
  expect(keys(await list(page))).toHaveLength(3);
  // Shift with the bracket key, whatever it types; Control Tab wraps.
  expect(await press({ key: '}', code: 'BracketRight', ctrlKey: true, shiftKey: true })).toBe(true);
  expect(activeKey(await list(page))).toBe('d:' + ids.d);
  expect(await press({ key: 'Tab', ctrlKey: true, shiftKey: true })).toBe(true);
  expect(await press({ key: 'Tab', ctrlKey: true, shiftKey: true })).toBe(true);
  expect(activeKey(await list(page))).toBe('m:' + ids.m);
  // Not tab keys.
  expect(await press({ key: '2', code: 'Digit2' })).toBe(false);
  expect(await press({ key: '2', code: 'Digit2', ctrlKey: true, altKey: true })).toBe(false);
  expect(await press({ key: 'x', code: 'KeyX', ctrlKey: true })).toBe(false);
  // W closes the active tab, keeping its page first.
  expect(await press({ key: 'w', code: 'KeyW', ctrlKey: true })).toBe(true);
  await expect.poll(async () => keys(await list(page))).toEqual(['home', 'd:' + ids.d]);
  expect(await page.evaluate(() => (window as unknown as ShellWindow).__log)).toContain('motion.flush ' + ids.m);
});

test('the tabs come back after a restart in their order, those whose thing is gone do not', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const t = (window as unknown as ShellWindow).PimTabs;
    t.open({ kind: 'font', id: ids.a, title: 'Alder' });
    t.open({ kind: 'doc', id: ids.d, title: 'Quarterly letter' });
    t.open({ kind: 'motion', id: ids.m });
    t.activate('d:' + ids.d);
  }, ids);
  await settled(page);
  // The animation is deleted in another way while the window is closed.
  await page.evaluate((id) => (window as unknown as ShellWindow).PimMotions.remove(id), ids.m);
  await page.reload();
  await page.waitForFunction(() => 'PimTabs' in window);
  await expect.poll(async () => keys(await list(page))).toEqual(['home', 'f:' + ids.a, 'd:' + ids.d]);
  const tabs = await list(page);
  expect(activeKey(tabs)).toBe('d:' + ids.d);
  expect(tabs[2].title).toBe('Quarterly letter');
  // The restored active tab does not take the keyboard focus.
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
  // The font tab's studio is made only when it is shown.
  await expect(page.locator('iframe[data-tab="studio"]')).toHaveCount(0);
});

test('unreadable kept tabs leave only home', async ({ page }) => {
  for (const text of ['not json', '{"v":1}', '{"tabs":[{"kind":"font"},{"kind":"sheet","id":"x"},5]}']) {
    await page.addInitScript((text) => localStorage.setItem('kernwell:desktop:tabs', text), text);
    await openShell(page);
    expect(keys(await list(page))).toEqual(['home']);
  }
});

test('dragging a tab to the far left puts it right after home', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const t = (window as unknown as ShellWindow).PimTabs;
    t.open({ kind: 'motion', id: ids.m });
    t.open({ kind: 'font', id: ids.a });
    t.open({ kind: 'doc', id: ids.d });
  }, ids);
  await settled(page);
  const docTab = page.locator('[role="tab"][data-key="d:' + ids.d + '"]');
  const box = (await docTab.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x - 20, box.y + box.height / 2, { steps: 6 });
  await page.mouse.move(2, box.y + box.height / 2, { steps: 6 });
  await expect(docTab).toHaveClass(/dragging/);
  await page.mouse.up();
  expect(keys(await list(page))).toEqual(['home', 'd:' + ids.d, 'm:' + ids.m, 'f:' + ids.a]);
  const saved = JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:desktop:tabs'))) ?? '{}');
  expect(saved.tabs.map((t: { id: string }) => t.id)).toEqual([ids.d, ids.m, ids.a]);
});

test('two font tabs: showing the second while the studio opens the first ends with the second', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const w = window as unknown as ShellWindow;
    Object.assign((w.__knobs ||= {}), { loadMs: 400 });
    w.PimTabs.open({ kind: 'font', id: ids.a });
    w.PimTabs.open({ kind: 'font', id: ids.b });
  }, ids);
  await expect(page.frameLocator('iframe[data-tab="studio"]').locator('#held')).toHaveText(ids.b);
  await expect(page.locator('iframe[data-tab="studio"]')).toHaveCount(1);
  await expect.poll(async () => (await list(page)).find((t) => t.id === ids.b)?.loading).toBe(false);
  await expect.poll(() => page.locator('[role="tab"][aria-selected="true"]').getAttribute('data-key')).toBe('f:' + ids.b);
  // Closing both font tabs removes the studio; the next font loads it afresh.
  await page.evaluate((ids) => {
    const t = (window as unknown as ShellWindow).PimTabs;
    void t.close('font', ids.a);
    void t.close('font', ids.b);
  }, ids);
  await expect(page.locator('iframe[data-tab="studio"]')).toHaveCount(0);
  await page.evaluate((ids) => (window as unknown as ShellWindow).PimTabs.open({ kind: 'font', id: ids.a }), ids);
  await expect(page.frameLocator('iframe[data-tab="studio"]').locator('#held')).toHaveText(ids.a);
});

test('letting go asks the page to forget before the tab closes, and a page that never answers does not hold it', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const w = window as unknown as ShellWindow;
    w.PimTabs.open({ kind: 'doc', id: ids.d });
    w.PimTabs.open({ kind: 'font', id: ids.a });
  }, ids);
  await settled(page);
  const order = await page.evaluate(async (ids) => {
    const w = window as unknown as ShellWindow;
    Object.assign((w.__knobs ||= {}), { hang: ['doc.forget'] });
    await w.PimTabs.release('document', ids.d);
    const afterDoc = w.PimTabs.isOpen('doc', ids.d);
    await w.PimTabs.release('font', ids.a);
    return { afterDoc, afterFont: w.PimTabs.isOpen('font', ids.a), log: w.__log };
  }, ids);
  expect(order.afterDoc).toBe(false);
  expect(order.afterFont).toBe(false);
  expect(order.log).toContain('doc.forget ' + ids.d);
  expect(order.log).toContain('studio.forget ' + ids.a);
  // Letting go never keeps: no closeTab and no keep.
  expect(order.log?.some((l) => l.startsWith('doc.closeTab') || l.startsWith('studio.keep'))).toBe(false);
});

test('flush asks every page to keep and settles even when one never answers', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  await page.evaluate((ids) => {
    const w = window as unknown as ShellWindow;
    w.PimTabs.open({ kind: 'doc', id: ids.d });
    w.PimTabs.open({ kind: 'motion', id: ids.m });
    w.PimTabs.open({ kind: 'font', id: ids.a });
  }, ids);
  await settled(page);
  const log = await page.evaluate(async () => {
    const w = window as unknown as ShellWindow;
    Object.assign((w.__knobs ||= {}), { hang: ['doc.save'] });
    w.__log!.length = 0;
    await w.PimTabs.flush();
    return w.__log;
  });
  expect(log?.sort()).toEqual(['doc.save ' + ids.d, 'motion.flush ' + ids.m, 'studio.keep ' + ids.a].sort());
});

test('a page reporting its thing gone closes its tab with its message; a stranger frame is ignored', async ({ page }) => {
  await openShell(page);
  await page.evaluate(() => {
    const w = window as unknown as ShellWindow;
    Object.assign((w.__knobs ||= {}), { gone: ['dz'] });
    w.PimTabs.open({ kind: 'doc', id: 'dz' });
  });
  await expect(page.locator('#toast')).toHaveText("That document isn't on this computer.");
  expect(keys(await list(page))).toEqual(['home']);
  await page.evaluate(() => {
    const f = document.createElement('iframe');
    document.body.appendChild(f);
    (window as unknown as ShellWindow).PimTabs.report(f.contentWindow, { id: 'x', title: 'Nobody' });
  });
  expect(keys(await list(page))).toEqual(['home']);
});

test('links go to their tabs, home sections, or home places', async ({ page }) => {
  await openShell(page);
  const ids = await seed(page);
  const route = (href: string) => page.evaluate((href) => (window as unknown as ShellWindow).PimTabs.route(href, null), href);
  expect(await route('/app/doc.html?id=' + ids.d)).toBe(true);
  expect(await route('/studio.html?step=2')).toBe(true);
  await settled(page);
  let tabs = await list(page);
  expect(keys(tabs).slice(0, 2)).toEqual(['home', 'd:' + ids.d]);
  expect(tabs[2].kind).toBe('font');
  // The most recent font tab takes the next studio link.
  expect(await route('/studio.html?step=4')).toBe(true);
  expect((await list(page)).filter((t) => t.kind === 'font')).toHaveLength(1);
  expect(await route('https://example.com/studio.html')).toBe(false);
  expect(await route('/index.html#documents')).toBe(true);
  expect(activeKey(await list(page))).toBe('home');
  const home = page.frameLocator('iframe[data-tab="home"]');
  await expect(home.locator('#barTitle')).toHaveText('documents');
  expect(await route('/pricing.html')).toBe(true);
  await expect(home.locator('iframe[data-place="market"]')).toHaveAttribute('src', '../pricing.html');
  await expect.poll(() => page.locator('[role="tab"][data-key="home"]').getAttribute('title')).toBe('Home: Marketplace (Ctrl 1)');
  tabs = await list(page);
  expect(activeKey(tabs)).toBe('home');
});

test('the New menu opens under its button, wraps with the arrows and closes with Esc', async ({ page }) => {
  await openShell(page);
  await page.click('#newTab');
  const menu = page.locator('#newMenu');
  await expect(menu).toBeVisible();
  const b = (await page.locator('#newTab').boundingBox())!;
  const top = await menu.evaluate((el) => parseFloat((el as HTMLElement).style.top));
  expect(Math.round(top - (b.y + b.height))).toBe(6);
  await expect(menu.locator('[data-new="font"]')).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(menu.locator('[data-new="doc"]')).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
  await page.click('#newTab');
  await menu.locator('[data-new="motion"]').click();
  await settled(page);
  const tabs = await list(page);
  expect(tabs[1].kind).toBe('motion');
  expect(tabs[1].id).toMatch(/^a/);
});

test('another page removing the lights returns the shell to the system light', async ({ page }) => {
  await openShell(page);
  const home = page.frame({ url: /app\/index\.html/ })!;
  await home.waitForFunction(() => 'PimHome' in window);
  await home.evaluate(() => localStorage.setItem('kernwell:theme', 'mono'));
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'mono');
  await home.evaluate(() => localStorage.removeItem('kernwell:theme'));
  await expect(page.locator('html')).not.toHaveAttribute('data-theme', /.+/);
});
