// The document editor in Chromium: opening (new, stored, damaged, missing),
// writing with real key presses, pasting, undo, keeping, naming, closing from
// the tab shell's side, the Export menu, and a look in both lights.
import { test, expect, type Page } from '@playwright/test';
import { headingFlow, mixedFlow, RUN_ENDS_KEPT } from './fixtures/doc-keep/keep.mjs';

type Para = { s: string; a?: string; t?: string };
type DocWin = Window & {
  PimDoc: { doc: { id: string; name: string; named: boolean; flow: Para[]; styles: Record<string, { font: string }> }; pages: number; zoom: number; save(): Promise<boolean>; closeTab(): Promise<boolean>; forget(): Promise<void>; rename(n: string): void; exportAs(k: string): Promise<void> };
  PimDocs: { put(r: unknown): Promise<unknown>; get(id: string): Promise<{ name: string; named: boolean; flow: Para[]; pageCount?: number; styles: Record<string, { font: string }> } | null> };
};

const ready = (page: Page) =>
  page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1' || !!document.getElementById('coverBack')?.offsetParent, null, { timeout: 20000 });

async function openNew(page: Page, kind = 'letter') {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?new=' + kind);
  await ready(page);
}

async function openRecord(page: Page, rec: Record<string, unknown>) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate((r) => (window as unknown as DocWin).PimDocs.put(r), { v: 2, id: 'd1', name: 'Untitled', named: false, page: 'letter', layers: [{ id: 'flow', kind: 'flow' }], ...rec });
  await page.goto('/app/doc.html?id=' + String(rec.id ?? 'd1'));
  await ready(page);
}

const flowOf = (page: Page) => page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.map((p) => (p.s === 'break' ? ['break'] : [p.s, p.t])));
const stored = (page: Page, id: string) => page.evaluate((i) => (window as unknown as DocWin).PimDocs.get(i), id);
const docId = (page: Page) => page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.id);
const mod = process.platform === 'darwin' ? 'Meta' : 'Control';

/**
 * Every write of the store takes 300 ms, and a thumbnail's picture `picture` ms more;
 * `__thumbs` counts the pictures begun and `__drawn` those made.
 */
function slowKeeping(page: Page, picture: number) {
  return page.evaluate((ms) => {
    const w = window as unknown as { PimDocs: unknown; PimDocExport: { png: (...a: unknown[]) => Promise<unknown> }; __thumbs: number; __drawn: number };
    const docs = w.PimDocs as { put: (r: unknown) => Promise<unknown> };
    const put = docs.put.bind(docs);
    docs.put = (r) => new Promise((ok, fail) => setTimeout(() => put(r).then(ok, fail), 300));
    const png = w.PimDocExport.png.bind(w.PimDocExport);
    w.__thumbs = 0;
    w.__drawn = 0;
    w.PimDocExport.png = async (...a) => {
      w.__thumbs++;
      await new Promise((r) => setTimeout(r, ms));
      const made = await png(...a);
      w.__drawn++;
      return made;
    };
  }, picture);
}

/** Deletes the document as home does (the page forgets it first), then finds it still gone `ms` later. */
async function deleteAsHomeDoes(page: Page, id: string, ms: number) {
  await page.evaluate(async (i) => {
    const w = window as unknown as DocWin & { PimDocs: { remove(id: string): Promise<unknown> } };
    await w.PimDoc.forget();
    await w.PimDocs.remove(i);
  }, id);
  await page.waitForTimeout(ms);
  expect(await stored(page, id)).toBeNull();
}

test.describe('opening', () => {
  test('a new document: the address takes its id, it is saved at once, the writing has the caret', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    expect(page.url()).toContain('doc.html?id=' + id);
    await expect(page.locator('#saved')).toHaveText('Saved');
    expect(await stored(page, id)).toMatchObject({ named: false, name: 'Untitled', pageCount: 1 });
    await expect(page.locator('#flow')).toBeFocused();
    await expect(page.locator('#ph')).toBeVisible();
    await expect(page.locator('#pageAt')).toHaveText('Page 1 of 1');
    await expect(page).toHaveTitle('kernwell document');
  });

  for (const [label, url] of [['no such document', '/app/doc.html?id=nothing'], ['neither id nor new', '/app/doc.html']]) {
    test(`${label} covers the page with the message and the way back`, async ({ page }) => {
      await page.goto(url);
      await expect(page.locator('#coverSays')).toHaveText("That document isn't on this computer.");
      await expect(page.locator('#coverBack')).toHaveAttribute('href', 'index.html#documents');
    });
  }

  test('a damaged version 1 record opens in normal form, and a font gone from the library is replaced once, with a toast', async ({ page }) => {
    await openRecord(page, { v: 1, id: 'd1', page: 'nonsense', paper: 'black', flow: [{ s: 'title', t: 'Old' }, { s: 'weird' }, { s: 'break' }], boxes: [{ t: 'box' }], layers: undefined, styles: { body: { font: 'mine:gone' } } });
    expect(await flowOf(page)).toEqual([['title', 'Old'], ['break'], ['body', '']]);
    await expect(page.locator('#pageName')).toHaveText('Letter');
    await expect(page.locator('#toastSays')).toHaveText(/Pim Display stands in\.$/);
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.styles.body.font)).toBe('house:display');
  });

  test('a library that never answers: the page still opens, Pim Display stands in for this visit and the record keeps the font', async ({ page }) => {
    test.setTimeout(120_000);
    await page.addInitScript(() => {
      let lib: object | undefined;
      const never = () => new Promise(() => undefined);
      Object.defineProperty(window, 'PimLibrary', {
        configurable: true,
        get: () => lib,
        set: (v: object) => {
          lib = new Proxy(v, { get: (t, k) => (k === 'all' || k === 'get' ? never : Reflect.get(t, k)) });
        },
      });
    });
    await openRecord(page, { styles: { body: { font: 'mine:p1' } }, flow: [{ s: 'body', a: 'left', t: 'Hello' }] });
    await expect(page.locator('#cover')).toHaveClass(/gone/);
    await expect(page.locator('#toastSays')).toHaveText("Your font couldn't be set just now. Pim Display stands in until you open this document again.");
    await page.keyboard.type('!');
    await page.keyboard.press(`${mod}+s`);
    await expect(page.locator('#saved')).toHaveText('Saved');
    expect((await stored(page, 'd1'))?.styles.body.font).toBe('mine:p1');
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('#flow p')!).fontFamily)).toBe(
      await page.evaluate(() => getComputedStyle(document.querySelector('#ph')!).fontFamily),
    );
  });
});

test.describe('writing with keys', () => {
  test('Return, Shift Return, a page break and Backspace', async ({ page }) => {
    await openNew(page);
    await page.locator('#styleSeg [data-value="title"]').click();
    await page.keyboard.type('My title');
    await page.keyboard.press('Enter');
    await page.keyboard.type('first');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('second');
    await page.keyboard.press(`${mod}+Enter`);
    await page.keyboard.type('next page');
    expect(await flowOf(page)).toEqual([['title', 'My title'], ['body', 'first\nsecond'], ['break'], ['body', 'next page']]);
    await expect.poll(() => page.evaluate(() => (window as unknown as DocWin).PimDoc.pages)).toBe(2);
    await page.keyboard.press('Home');
    await page.keyboard.press('Backspace');
    expect(await flowOf(page)).toEqual([['title', 'My title'], ['body', 'first\nsecond'], ['body', 'next page']]);
    await expect.poll(() => page.evaluate(() => (window as unknown as DocWin).PimDoc.pages)).toBe(1);
    await expect(page.locator('#docName')).toHaveValue('My title');
  });

  test('a selection across paragraphs typed over, select all and delete, Tab', async ({ page }) => {
    await openRecord(page, { flow: [{ s: 'heading', a: 'left', t: 'abc' }, { s: 'break' }, { s: 'body', a: 'left', t: 'def' }] });
    await page.evaluate(() => {
      const f = document.querySelectorAll('#flow p');
      getSelection()!.setBaseAndExtent(f[0].firstChild!, 1, f[2].firstChild!, 2);
    });
    await page.keyboard.type('X');
    expect(await flowOf(page)).toEqual([['heading', 'aXf']]);
    await page.keyboard.press('Tab');
    expect(await flowOf(page)).toEqual([['heading', 'aX\tf']]);
    await page.keyboard.press('Escape');
    await page.keyboard.press(`${mod}+a`);
    await page.keyboard.press('Backspace');
    expect(await flowOf(page)).toEqual([['heading', '']]);
  });

  test('pastes arrive as plain paragraphs: CR LF, no-break spaces, blank lines, rich HTML', async ({ page }) => {
    await openNew(page);
    const pasteText = (text: string, html?: string) =>
      page.evaluate(([t, h]) => {
        const dt = new DataTransfer();
        dt.setData('text/plain', t!);
        if (h) dt.setData('text/html', h);
        document.getElementById('flow')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
      }, [text, html]);
    await pasteText('one\r\ntwo\u00a0words');
    expect(await flowOf(page)).toEqual([['body', 'one'], ['body', 'two words']]);
    await pasteText('\na\nb\n\n \nc', '<b style="color:red">rich</b>');
    expect(await flowOf(page)).toEqual([['body', 'one'], ['body', 'two wordsa\nb'], ['body', 'c']]);
    expect(await page.locator('#flow b, #flow span, #flow p[style], #flow p [style]').count()).toBe(0);
  });

  test('input-method composition: a dead key and a composed character arrive as typed, as one undo step', async ({ page }) => {
    await openRecord(page, { flow: [{ s: 'body', a: 'left', t: 'caf' }] });
    const cdp = await page.context().newCDPSession(page);
    await page.locator('#flow p').first().click();
    await page.keyboard.press('End');
    // A dead key: the accent is shown while composing, then the accented letter lands.
    await cdp.send('Input.imeSetComposition', { text: '\u00b4', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: '\u00e9' });
    // A composed character: its reading is shown and changed, then the character replaces it.
    await page.keyboard.type(' ');
    await cdp.send('Input.imeSetComposition', { text: '\u304b', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: '\u304b\u306a', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '\u4eee\u540d' });
    expect(await flowOf(page)).toEqual([['body', 'caf\u00e9 \u4eee\u540d']]);
    expect(await page.locator('#flow p').first().evaluate((p) => p.childNodes.length)).toBe(1);
    await page.keyboard.type('!');
    expect(await flowOf(page)).toEqual([['body', 'caf\u00e9 \u4eee\u540d!']]);
    await page.keyboard.press(`${mod}+z`);
    expect(await flowOf(page)).toEqual([['body', 'caf']]);
  });

  test('two megabytes pasted lay out, stop at 500 pages and say so once', async ({ page }) => {
    test.setTimeout(120_000);
    await openNew(page);
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/plain', ('words that fill the pages '.repeat(40) + '\n\n').repeat(2000));
      document.getElementById('flow')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    });
    await expect.poll(() => page.evaluate(() => (window as unknown as DocWin).PimDoc.pages), { timeout: 60_000 }).toBe(500);
    await expect(page.locator('#toastSays')).toHaveText("A document holds 500 pages. The words past page 500 are kept but won't show or export.");
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.length)).toBe(2000);
  });
  test('fifty megabytes pasted are cut to what 500 pages hold, go in with their progress shown, and are one undo step', async ({ page }) => {
    test.setTimeout(150_000);
    await openNew(page);
    await page.keyboard.type('Before ');
    // Every step of the paste's progress and every word the toast says are noted as they are shown.
    await page.evaluate(() => {
      const w = window as unknown as { __steps: string[]; __said: string[] };
      w.__steps = [];
      w.__said = [];
      const bar = document.getElementById('toastBar')!;
      const says = document.getElementById('toastSays')!;
      new MutationObserver(() => {
        if (!bar.hidden) w.__steps.push(says.textContent + ' ' + bar.getAttribute('aria-valuenow'));
      }).observe(bar, { attributes: true });
      new MutationObserver(() => w.__said.push(says.textContent ?? '')).observe(says, { childList: true, characterData: true, subtree: true });
      const dt = new DataTransfer();
      dt.setData('text/plain', 'Paragraphs of words that fill the pages one after another.\r\n\r\n'.repeat(820_000));
      document.getElementById('flow')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    });
    const said = () => page.evaluate(() => (window as unknown as { __said: string[] }).__said);
    await expect.poll(said, { timeout: 120_000 }).toContain('That paste would run past 500 pages, so only its beginning was pasted.');
    const after = await page.evaluate(() => {
      const d = (window as unknown as DocWin).PimDoc;
      return { paras: d.doc.flow.length, first: d.doc.flow[0].t, last: d.doc.flow[d.doc.flow.length - 1].t, steps: (window as unknown as { __steps: string[] }).__steps };
    });
    // Cut to one paragraph a line of 500 pages (39 lines of body a Letter page), far below the clipboard's 820,000.
    expect(after.first).toBe('Before Paragraphs of words that fill the pages one after another.');
    expect(after.paras).toBe(39 * 500);
    expect(after.last).toBe('Paragraphs of words that fill the pages one after another.');
    // The progress rose through the slices while the words went in.
    const shown = after.steps.map((x) => Number(x.split(' ').pop()));
    expect(after.steps.every((x) => x.startsWith('Pasting… '))).toBe(true);
    expect(new Set(shown).size).toBeGreaterThan(5);
    expect(shown).toEqual([...shown].sort((a, b) => a - b));
    await expect(page.locator('#toastBar')).toBeHidden();
    // Every page is laid out (up to 500, the words past it said once), the foot counts them, and the document is kept.
    await expect.poll(() => page.evaluate(() => (window as unknown as DocWin).PimDoc.pages), { timeout: 60_000 }).toBe(500);
    await expect.poll(said, { timeout: 60_000 }).toContain("A document holds 500 pages. The words past page 500 are kept but won't show or export.");
    await expect(page.locator('#pageAt')).toHaveText(/^Page \d+ of 500$/);
    await expect(page.locator('#saved')).toHaveText('Saved', { timeout: 30_000 });
    // A paste of two paragraphs more finds room for one line only and says so; undo takes each paste away whole.
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/plain', ' more\nwords');
      document.getElementById('flow')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    });
    await expect(page.locator('#toastSays')).toHaveText('That paste would run past 500 pages, so only its beginning was pasted.');
    expect((await flowOf(page)).slice(-1)).toEqual([['body', 'Paragraphs of words that fill the pages one after another. more']]);
    await page.keyboard.press(`${mod}+z`);
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.length)).toBe(39 * 500);
    await page.keyboard.press(`${mod}+z`);
    expect(await flowOf(page)).toEqual([['body', 'Before ']]);
  });
});


test('the hints and tooltips name the keys as this keyboard labels them: Ctrl and Alt on Linux', async ({ page }) => {
  test.skip(process.platform === 'darwin', 'a Mac says Command and Option');
  await openNew(page, 'slide');
  await page.locator('#flow').focus();
  await expect(page.locator('#hint')).toHaveText('Ctrl Return starts a new page. Esc, then T, R, O, L, or I adds text, a shape, an image, or a video.');
  await page.keyboard.press('Escape');
  await expect(page.locator('#hint')).toContainText('Alt-click reaches what is behind the writing.');
  const titles = await page.locator('[title]').evaluateAll((els) => els.map((e) => e.getAttribute('title')!));
  expect(titles.filter((t) => /Command|Option/.test(t))).toEqual([]);
  expect(titles).toEqual(expect.arrayContaining(['Zoom out (Ctrl -)', 'Layers (Ctrl Alt L)', 'Title (Alt Ctrl 1)', 'Left (Shift Ctrl L)']));
});

test('an open document follows a change of lights made on another page', async ({ page, context }) => {
  await openNew(page);
  const other = await context.newPage();
  await other.goto('/app/doc.html?id=none');
  for (const light of ['dark', 'mono', null]) {
    await other.evaluate((l) => (l ? localStorage.setItem('kernwell:theme', l) : localStorage.removeItem('kernwell:theme')), light);
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe(light);
  }
  await other.close();
});

test.describe('undo and keeping', () => {
  test('typing without a pause is one undo step; an action is its own; redo comes back', async ({ page }) => {
    await openNew(page);
    await page.keyboard.type('hello world');
    await page.keyboard.press(`${mod}+Enter`);
    await page.keyboard.type('more');
    await page.waitForTimeout(800);
    await page.keyboard.press(`${mod}+z`);
    expect(await flowOf(page)).toEqual([['body', 'hello world'], ['break'], ['body', '']]);
    await page.keyboard.press(`${mod}+z`);
    expect(await flowOf(page)).toEqual([['body', 'hello world']]);
    await page.keyboard.press(`${mod}+z`);
    expect(await flowOf(page)).toEqual([['body', '']]);
    await page.keyboard.press(`${mod}+Shift+z`);
    await page.keyboard.press(`${mod}+y`);
    expect(await flowOf(page)).toEqual([['body', 'hello world'], ['break'], ['body', '']]);
  });

  test('storage full: the save says so, keeps the words and is tried again by the next change', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    // Both the database and the local storage it falls back to refuse the write, as on a full disk.
    await page.evaluate(() => {
      const w = window as unknown as { __real: unknown[] };
      const full = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
      w.__real = [IDBObjectStore.prototype.put, Storage.prototype.setItem];
      IDBObjectStore.prototype.put = full;
      Storage.prototype.setItem = full;
    });
    await page.keyboard.type('kept');
    await expect(page.locator('#saved')).toHaveText('Not saved');
    await expect(page.locator('#toastSays')).toHaveText('This computer is out of room for documents.');
    await page.evaluate(() => {
      const w = window as unknown as { __real: [typeof IDBObjectStore.prototype.put, typeof Storage.prototype.setItem] };
      [IDBObjectStore.prototype.put, Storage.prototype.setItem] = w.__real;
    });
    await page.keyboard.type('!');
    await expect(page.locator('#saved')).toHaveText('Saved');
    expect((await stored(page, id))?.flow).toEqual([{ s: 'body', a: 'left', t: 'kept!' }]);
  });

  test('home renaming or deleting the document while a save or a thumbnail is under way', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    // Every write takes 300 ms and the thumbnail's picture 600 ms; the thumbnail's start is noted.
    await slowKeeping(page, 600);
    // Renamed while the save of the old words is on its way: the new name wins.
    await page.keyboard.type('first words');
    await page.waitForTimeout(500);
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.rename('Given'));
    await expect.poll(async () => (await stored(page, id))?.name, { timeout: 5000 }).toBe('Given');
    // Renamed again while the thumbnail is being made: the name stays, the thumbnail lands.
    await page.waitForFunction(() => (window as unknown as { __thumbs: number }).__thumbs > 0, null, { timeout: 10000 });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.rename('Given again'));
    // (A thumbnail finished while the rename's save is on its way is made again after it.)
    await expect.poll(async () => ((await stored(page, id)) as unknown as { thumb?: string })?.thumb ?? '', { timeout: 10000 }).toMatch(/^data:image\/png/);
    expect(await stored(page, id)).toMatchObject({ name: 'Given again', named: true });
    // Deleted while a thumbnail is being made: nothing writes the document back.
    await page.keyboard.type(' more');
    await page.waitForFunction(() => (window as unknown as { __thumbs: number }).__thumbs > 1, null, { timeout: 10000 });
    await deleteAsHomeDoes(page, id, 2500);
  });

  test('deleted from home while the thumbnail\'s write is on its way: the document stays gone', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    // Every write takes 300 ms; a finished thumbnail picture is counted.
    await slowKeeping(page, 0);
    await page.keyboard.type('a few words');
    // The picture is made and its write has begun (it lands 300 ms later).
    await page.waitForFunction(() => (window as unknown as { __drawn: number }).__drawn > 0, null, { timeout: 10000 });
    await deleteAsHomeDoes(page, id, 1000);
  });

  test('the name field: typing names it, a blank field goes back to the automatic name; rename from home', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    await page.keyboard.type('The quick brown fox jumps over the lazy dog and runs far away');
    await expect(page.locator('#docName')).toHaveValue('The quick brown fox jumps over the lazy dog and…');
    await page.locator('#docName').fill('Mine');
    await page.keyboard.press('Enter');
    await page.keyboard.press(`${mod}+s`);
    await expect.poll(async () => (await stored(page, id))?.named).toBe(true);
    expect((await stored(page, id))?.name).toBe('Mine');
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.rename('   '));
    await expect.poll(async () => (await stored(page, id))?.named).toBe(false);
    await expect(page.locator('#docName')).toHaveValue('The quick brown fox jumps over the lazy dog and…');
  });

  test('closing: an empty unnamed new document is removed; one with words is kept; a failed final save answers false', async ({ page }) => {
    await openNew(page);
    let id = await docId(page);
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.closeTab())).toBe(true);
    expect(await stored(page, id)).toBeNull();
    await openNew(page);
    id = await docId(page);
    await page.keyboard.type('stay');
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.closeTab())).toBe(true);
    expect((await stored(page, id))?.flow[0]).toMatchObject({ t: 'stay' });
    await openNew(page);
    await page.keyboard.type('x');
    const answer = await page.evaluate(() => {
      const w = window as unknown as DocWin;
      (w.PimDocs as unknown as { put: unknown }).put = () => Promise.reject(new Error('no'));
      return w.PimDoc.closeTab();
    });
    expect(answer).toBe(false);
    await expect(page.locator('#saved')).toHaveText('Not saved');
  });

  test('forget waits for a save under way and nothing is written after it', async ({ page }) => {
    await openNew(page);
    const id = await docId(page);
    await page.keyboard.type('words');
    const writes = await page.evaluate(async () => {
      const w = window as unknown as DocWin;
      const docs = w.PimDocs as unknown as { put: (r: unknown) => Promise<unknown> };
      const put = docs.put.bind(docs);
      let n = 0;
      docs.put = (r) => new Promise((ok) => setTimeout(() => { n++; ok(put(r)); }, 300));
      const saving = w.PimDoc.save();
      await w.PimDoc.forget();
      const after = n;
      await saving;
      await new Promise((r) => setTimeout(r, 2000));
      return [after, n];
    });
    expect(writes).toEqual([1, 1]);
    expect(await stored(page, id)).not.toBeNull();
  });

  test('going home without the tab shell stays when the final save fails', async ({ page }) => {
    await openNew(page);
    await page.keyboard.type('x');
    await page.evaluate(() => {
      (window as unknown as { PimDocs: { put: unknown } }).PimDocs.put = () => Promise.reject(new Error('Full.'));
    });
    await page.locator('#home').click();
    await expect(page.locator('#saved')).toHaveText('Not saved');
    await expect(page.locator('#toastSays')).toHaveText('Full.');
    expect(page.url()).toContain('/app/doc.html');
  });
});

test.describe('layout, zoom and export', () => {
  test('zoom steps, fit, and a heading at a column foot moves to the next page', async ({ page }) => {
    test.setTimeout(120_000);
    const filler = 'words that fill the page '.repeat(24);
    const flow = [...Array.from({ length: 7 }, () => ({ s: 'body', a: 'left', t: filler })), { s: 'heading', a: 'left', t: 'A heading' }, { s: 'body', a: 'left', t: filler }];
    await openRecord(page, { flow });
    const fit = await page.evaluate(() => (window as unknown as DocWin).PimDoc.zoom);
    await page.locator('#zoomIn').click();
    const up = await page.evaluate(() => (window as unknown as DocWin).PimDoc.zoom);
    expect(up).toBeGreaterThan(fit);
    await expect(page.locator('#zoomFit')).toHaveText(Math.round(up * 100) + '%');
    await page.keyboard.press(`${mod}+0`);
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.zoom)).toBeCloseTo(fit, 5);
    // Which page each paragraph's first line is on.
    const pagesOf = () =>
      page.evaluate(() => {
        const spread = document.getElementById('spread')!.getBoundingClientRect();
        const w = window as unknown as DocWin;
        const step = (612 + 37) * w.PimDoc.zoom;
        return Array.from(document.querySelectorAll('#flow p')).map((p) => Math.floor((p.getClientRects()[0].left - spread.left) / step));
      });
    for (let extra = 0; extra < 8; extra++) {
      // The keep rules run in a pause in typing.
      await expect.poll(async () => {
        const pages = await pagesOf();
        return pages[7] === pages[8];
      }, { intervals: [50] }).toBe(true);
      const first = page.locator('#flow p').first();
      await first.click();
      await page.keyboard.press('End');
      await page.keyboard.type(' more words to push the heading further down');
      await page.waitForTimeout(300);
    }
  });

  test('the runs of paragraphs lay out as one block of columns would, on opening and after edits', async ({ page }) => {
    test.setTimeout(120_000);
    const flow = mixedFlow();
    await openRecord(page, { flow });
    // Every paragraph's first and last line (page units), in the runs and in one block of columns holding copies.
    const compare = () =>
      page.evaluate(() => {
        const w = window as unknown as DocWin & { PimDoc: { captureAll(): unknown } };
        w.PimDoc.captureAll();
        const el = document.getElementById('flow')!;
        const z = w.PimDoc.zoom;
        const sp = document.getElementById('spread')!.getBoundingClientRect();
        const ends = (root: Element) =>
          Array.from(root.querySelectorAll('p')).map((p) => {
            const r = document.createRange();
            r.selectNodeContents(p);
            const rs = Array.from(p.classList.contains('s-break') ? p.getClientRects() : r.getClientRects()).filter((x) => x.height > 0 || p.classList.contains('s-break'));
            const [a, b] = [rs[0], rs[rs.length - 1]];
            return [a.left, a.top, b.left, b.top].map((v, k) => Math.round((v - (k % 2 ? sp.top : sp.left)) / z));
          });
        const runs = ends(el);
        const one = el.cloneNode(false) as HTMLElement;
        for (const p of Array.from(el.querySelectorAll('p'))) one.append(p.cloneNode(true));
        const cs = getComputedStyle(el);
        Object.assign(one.style, { columnWidth: cs.getPropertyValue('--colw'), columnGap: cs.getPropertyValue('--colgap'), columnCount: String(w.PimDoc.pages), columnFill: 'auto' });
        el.id = 'flowRuns';
        one.id = 'flow';
        el.after(one);
        const block = ends(one);
        one.remove();
        el.id = 'flow';
        return { runs, block, count: el.children.length, pages: w.PimDoc.pages };
      });
    const first = await compare();
    expect(first.count).toBeGreaterThan(5);
    expect(first.pages).toBeGreaterThan(10);
    expect(first.runs).toEqual(first.block);
    // Lines added and taken away early on, a split, a merge and a page break: the later runs follow.
    await page.locator('#flow p').nth(2).click();
    await page.keyboard.press('End');
    await page.keyboard.type(' and more words to push every line after it further down the pages');
    await page.keyboard.press('Enter');
    await page.keyboard.type('A new paragraph');
    await page.keyboard.press(`${mod}+Enter`);
    await page.locator('#flow p').nth(40).click();
    await page.keyboard.press('Home');
    await page.keyboard.press('Backspace');
    await page.waitForTimeout(400);
    const after = await compare();
    expect(after.runs.length).toBe(72);
    expect(after.runs).toEqual(after.block);
  });

  test('headings stay with what follows across a long document while words are typed far earlier', async ({ page }) => {
    test.setTimeout(90_000);
    const words = 'the pages run on by themselves while a person writes and every line finds its place again'.split(' ');
    let seed = 11;
    const rnd = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    // Long headings, so that some end a run of paragraphs (and the next paragraph is in the next run).
    const flow = Array.from({ length: 160 }, (_, i) => {
      let t = '';
      const len = i % 2 ? 60 + (rnd() % 140) : 80 + (rnd() % 600);
      while (t.length < len) t += words[rnd() % words.length] + ' ';
      return { s: i % 2 ? 'heading' : 'body', a: 'left', t: t.trim() };
    });
    await openRecord(page, { flow });
    // Headings whose last line is on another page than the next paragraph's first.
    const keeping = () =>
      page.evaluate(() => {
        const w = window as unknown as DocWin;
        const ps = Array.from(document.querySelectorAll('#flow p'));
        const left = document.getElementById('spread')!.getBoundingClientRect().left;
        const pageOf = (p: Element, last: boolean) => {
          const r = document.createRange();
          r.selectNodeContents(p);
          const rs = Array.from(r.getClientRects()).filter((x) => x.height > 0);
          const x = rs[last ? rs.length - 1 : 0];
          return Math.floor((x.left + x.width / 2 - left) / w.PimDoc.zoom / 649);
        };
        const apart = ps.filter((p, i) => p.classList.contains('s-heading') && ps[i + 1] && pageOf(p, true) !== pageOf(ps[i + 1], false)).map((p) => p.textContent);
        return apart;
      });
    expect(await keeping()).toEqual([]);
    await page.locator('#flow p').nth(1).click();
    for (let round = 0; round < 12; round++) {
      await page.keyboard.press('End');
      await page.keyboard.insertText(' and a few more words to push every line after these down');
      if (round % 4 === 3) await page.keyboard.press('Enter');
      await page.waitForTimeout(250);
      expect(await keeping(), `round ${round}`).toEqual([]);
    }
  });

  test('a heading that ends one run of paragraphs at a column foot goes on with the next run\'s first paragraph', async ({ page }) => {
    test.setTimeout(120_000);
    // Documents of long headings until one has a heading last in its run that had to move: the
    // paragraph it keeps with is laid out in the next run.
    let found = 0;
    for (let seed = 1; seed <= 40 && !found; seed++) {
      await openRecord(page, { id: 'dk' + seed, flow: headingFlow(seed) });
      found = (await page.evaluate(`(() => {${RUN_ENDS_KEPT}})()`)) as number;
      expect(found, `seed ${seed}`).toBeGreaterThanOrEqual(0);
    }
    expect(found).toBeGreaterThan(0);
  });

  test('a press below the words on a page puts the caret on that page\'s nearest line', async ({ page }) => {
    const long = 'words that fill the page '.repeat(60);
    await openRecord(page, { flow: [{ s: 'body', a: 'left', t: 'abc' }, { s: 'break' }, ...Array.from({ length: 3 }, () => ({ s: 'body', a: 'left', t: long })), { s: 'body', a: 'left', t: 'end' }] });
    await page.evaluate(() => { document.getElementById('desk')!.scrollLeft = 0; });
    const first = await page.locator('#pages .pg').first().boundingBox();
    await page.mouse.click(first!.x + first!.width / 2, first!.y + first!.height * 0.8);
    await page.keyboard.type('X');
    expect((await flowOf(page))[0]).toEqual(['body', 'abcX']);
  });

  test('names: control characters never kept; exported names with no leading or doubled dots; the toast names the file written', async ({ page }) => {
    await openRecord(page, { flow: [{ s: 'body', a: 'left', t: 'Hello' }] });
    const id = await docId(page);
    // A name pasted with control characters keeps none of them, in the record or the tab.
    await page.locator('#docName').fill('Notes\u0001 for\u0007 May');
    await page.keyboard.press('Enter');
    await expect(page.locator('#saved')).toHaveText('Saved');
    expect((await stored(page, id))?.name).toBe('Notes for May');
    // The host writes the file under the name chosen in its Save dialog: the toast names that one.
    const suggested: string[] = [];
    await page.exposeFunction('__suggested', (n: string) => suggested.push(n));
    await page.evaluate(() => {
      (window as unknown as { ostra: unknown }).ostra = {
        use: async () => ({ save: async (r: { filename: string }) => ((window as unknown as { __suggested(n: string): void }).__suggested(r.filename), '/home/me/Downloads/Chosen name (2).pdf') }),
      };
    });
    for (const [name, file] of [['.hidden notes', 'hidden notes.pdf'], ['slide.', 'slide.pdf'], ['Notes for May', 'Notes for May.pdf']]) {
      await page.evaluate((n) => (window as unknown as DocWin).PimDoc.rename(n), name);
      await page.evaluate(() => (window as unknown as DocWin).PimDoc.exportAs('pdf'));
      await expect(page.locator('#toastSays')).toHaveText('Saved Chosen name (2).pdf.');
      expect(suggested.pop()).toBe(file);
    }
  });

  test('the Export menu: its entries, keys, and a PDF saved by download with the event', async ({ page }) => {
    await openRecord(page, { name: 'A/B: c?', named: true, flow: [{ s: 'body', a: 'left', t: 'Hello' }] });
    await page.locator('#exportBtn').click();
    await expect(page.locator('#exportMenu')).toBeVisible();
    await expect(page.locator('#exportMenu [data-export]:visible')).toHaveText([/PDF/, /PNG/, /SVG/]);
    await expect(page.locator('#exportMenu [data-export="pdf"]')).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await expect(page.locator('#exportMenu [data-export="svg"]')).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(page.locator('#exportMenu')).toBeHidden();
    await expect(page.locator('#exportBtn')).toBeFocused();
    const event = page.evaluate(() => new Promise((r) => addEventListener('kernwell:exported', (e) => r((e as CustomEvent).detail), { once: true })));
    const download = page.waitForEvent('download');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="pdf"]').click();
    expect((await download).suggestedFilename()).toBe('A B c.pdf');
    expect(await event).toEqual({ file: 'A B c.pdf', kind: 'pdf', pages: 1, left: 0, pictures: [] });
    await expect(page.locator('#toastSays')).toHaveText('Saved A B c.pdf.');
  });

  test('a long export reads its pages in slices with the bar drawn; words typed meanwhile are in the file', async ({ page }) => {
    test.setTimeout(120_000);
    // Many paragraphs over some pages; each ends in its own number so the file can be checked to the last.
    const filler = 'the pages run on by themselves while a person writes ';
    const flow = Array.from({ length: 160 }, (_, i) => ({ s: 'body', a: 'left', t: `${filler}end${i}` }));
    await openRecord(page, { name: 'Long', named: true, flow });
    const pages = await page.evaluate(() => (window as unknown as DocWin).PimDoc.pages);
    expect(pages).toBeGreaterThan(4);
    await page.evaluate(() => {
      const w = window as unknown as { PimDocExport: { capture(o: unknown): unknown; pdf(p: { draws: { runs?: { text: string }[] }[] }[], o: unknown): unknown }; __calls: number; __seen: string[]; __words: string[] };
      const dx = w.PimDocExport;
      const capture = dx.capture.bind(dx);
      const pdf = dx.pdf.bind(dx);
      w.__calls = 0;
      w.__seen = [];
      // A slow machine: each read takes a frame's time, so the reading comes in many slices.
      dx.capture = (o: unknown) => {
        w.__calls++;
        const end = performance.now() + 12;
        while (performance.now() < end);
        const bar = document.getElementById('toastBar')!;
        if (!bar.hidden) w.__seen.push(bar.getAttribute('aria-valuenow') ?? '');
        return capture(o);
      };
      dx.pdf = (ps, o) => {
        w.__words = ps.flatMap((p) => p.draws.flatMap((d) => (d.runs ?? []).map((r) => r.text)));
        return pdf(ps, o);
      };
    });
    await page.locator('#flow p').first().click({ position: { x: 2, y: 6 } });
    await page.keyboard.press('Home');
    const event = page.evaluate(() => new Promise((r) => addEventListener('kernwell:exported', (e) => r((e as CustomEvent).detail), { once: true })));
    const download = page.waitForEvent('download');
    await page.evaluate(() => void (window as unknown as DocWin).PimDoc.exportAs('pdf'));
    await expect(page.locator('#toastSays')).toHaveText('Exporting.');
    await expect(page.locator('#toastBar')).toBeVisible();
    await page.waitForFunction(() => (window as unknown as { __calls: number }).__calls > 3);
    await page.keyboard.insertText('Zephyr ');
    expect(await event).toMatchObject({ file: 'Long.pdf', kind: 'pdf' });
    await download;
    await expect(page.locator('#toastBar')).toBeHidden();
    const { words, seen } = await page.evaluate(() => {
      const w = window as unknown as { __seen: string[]; __words: string[] };
      return { words: w.__words, seen: w.__seen };
    });
    // The typing started the reading again: the file has the new word first and every paragraph to the last.
    expect(words[0]).toBe('Zephyr');
    expect(words.filter((t) => /^end\d+$/.test(t))).toEqual(flow.map((_, i) => `end${i}`));
    // The bar moved forward while it read.
    const values = seen.map(Number);
    expect(values.some((v) => v > 0 && v < 100)).toBe(true);
  });

  test('an export whose tab goes behind another waits for it and reads every word', async ({ page }) => {
    const filler = 'the pages run on by themselves while a person writes ';
    const flow = Array.from({ length: 120 }, (_, i) => ({ s: 'body', a: 'left', t: `${filler}end${i}` }));
    await openRecord(page, { id: 'dhide', name: 'Behind', named: true, flow });
    // The editor in a frame, as the tab shell holds it; a tab behind another is a frame not shown.
    await page.goto('/app/doc.html?id=none');
    await page.evaluate(() => {
      const f = document.createElement('iframe');
      f.id = 'tab';
      f.src = '/app/doc.html?id=dhide';
      f.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;border:0;z-index:1000';
      document.body.append(f);
    });
    const frame = page.frameLocator('#tab');
    await expect(frame.locator('html')).toHaveAttribute('data-doc-ready', '1', { timeout: 20000 });
    const result = await page.evaluate(async () => {
      const f = document.getElementById('tab') as HTMLIFrameElement;
      type Cap = { pages: { draws: { runs?: unknown[] }[] }[] };
      const w = f.contentWindow as unknown as Pick<Window, 'addEventListener'> & { PimDoc: { captureAll(): Cap; exportAs(k: string): Promise<void> }; PimDocExport: { pdf(p: Cap['pages'], o: unknown): unknown; save(): Promise<boolean> } };
      const count = (ps: Cap['pages']) => ps.map((p) => p.draws.reduce((n, d) => n + (d.runs ? d.runs.length : 0), 0));
      const before = count(w.PimDoc.captureAll().pages);
      let read: number[] = [];
      const pdf = w.PimDocExport.pdf.bind(w.PimDocExport);
      w.PimDocExport.pdf = (ps, o) => {
        read = count(ps);
        return pdf(ps, o);
      };
      w.PimDocExport.save = async () => true;
      const exported = new Promise((r) => w.addEventListener('kernwell:exported', (e) => r((e as CustomEvent).detail), { once: true }));
      void w.PimDoc.exportAs('pdf');
      // Behind another tab as soon as it has begun to read.
      f.style.display = 'none';
      await new Promise((r) => setTimeout(r, 800));
      const whileBehind = read.length;
      f.style.display = '';
      return { before, read: (await exported, read), whileBehind };
    });
    expect(result.whileBehind).toBe(0);
    expect(result.read).toEqual(result.before);
    expect(result.before.reduce((a, b) => a + b, 0)).toBeGreaterThan(500);
  });

  for (const theme of ['light', 'dark']) {
    for (const kind of ['letter', 'slide']) {
      test(`a look: ${kind}, ${theme}`, async ({ page }) => {
        await page.goto('/app/doc.html?id=none');
        await page.evaluate((t) => localStorage.setItem('kernwell:theme', t), theme);
        await openNew(page, kind);
        // a design page starts in its title text layer: the writing takes the focus from it
        await page.locator('#flow').focus();
        await page.locator('#styleSeg [data-value="title"]').click();
        await page.keyboard.type('Letters by hand');
        await page.keyboard.press('Enter');
        await page.keyboard.type('Every page runs on by itself. '.repeat(kind === 'letter' ? 30 : 6));
        await page.keyboard.press(`${mod}+Enter`);
        await page.keyboard.type('A second page.');
        await page.waitForTimeout(600);
        await page.screenshot({ path: `docs/doc/editor-${kind}-${theme}.png` });
      });
    }
  }
});
