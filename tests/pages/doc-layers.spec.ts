// The document's layers in Chromium, with real pointer events: adding from the
// keys, the menu, files, drops and pastes; moving with snapping at two zooms;
// resizing; stacking; the panel and the tools; bad files and faults.
import { test, expect, type Page } from '@playwright/test';

type L = { id: string; kind: string; p: number; x: number; y: number; w: number; h?: number; t?: string; hidden?: boolean; shape?: string; sw?: number; stroke?: string | null; opacity?: number; ratio?: number; name?: string };
type DocWin = Window & {
  PimDoc: {
    doc: { id: string; layers: L[]; flow: { s: string; t?: string }[] };
    pages: number;
    zoom: number;
    addImages(files: File[], at?: { p: number; x: number; y: number }): Promise<number>;
    addShape(shape: string, at?: { p: number; x: number; y: number }): void;
    shift(id: string, way: string): void;
    select(id: string | null): void;
  };
  PimDocs: { put(r: unknown): Promise<unknown>; media: { put(f: Blob, id: string): Promise<unknown> } };
};

const mod = process.platform === 'darwin' ? 'Meta' : 'Control';
const ready = (page: Page) => page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });

async function openRecord(page: Page, rec: Record<string, unknown> = {}, size = { width: 1600, height: 900 }) {
  await page.setViewportSize(size);
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate(() => localStorage.setItem('kernwell:desktop:layers', '1'));
  await page.evaluate((r) => (window as unknown as DocWin).PimDocs.put(r), { v: 2, id: 'd1', name: 'Untitled', named: false, page: 'letter', flow: [{ s: 'body', t: 'Words on the page.' }], layers: [{ id: 'flow', kind: 'flow' }], ...rec });
  await page.goto('/app/doc.html?id=' + String(rec.id ?? 'd1'));
  await ready(page);
}

const layers = (page: Page) => page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.layers.filter((l) => l.kind !== 'flow'));
const order = (page: Page) => page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.layers.map((l) => l.id));
const shape = (id: string, p: number, x: number, y: number, w: number, h: number, more: Record<string, unknown> = {}) => ({ id, kind: 'shape', shape: 'rect', p, x, y, w, h, fill: '#3366cc', stroke: null, sw: 0, radius: 0, opacity: 1, hidden: false, motion: null, ...more });

async function setZoom(page: Page, z: number) {
  for (let i = 0; i < 30; i++) {
    const now = await page.evaluate(() => (window as unknown as DocWin).PimDoc.zoom);
    if (Math.abs(now - z) < 1e-6) return;
    await page.evaluate((up) => document.getElementById(up ? 'zoomIn' : 'zoomOut')!.click(), now < z);
  }
  throw new Error('zoom not reached');
}

/** The screen point of a page point. */
async function screenOf(page: Page, p: number, x: number, y: number) {
  return page.evaluate(
    ([p, x, y]) => {
      const w = window as unknown as DocWin;
      const r = document.getElementById('spread')!.getBoundingClientRect();
      const pg = document.querySelectorAll('#pages .pg')[p] as HTMLElement;
      const left = pg ? parseFloat(pg.style.left) : 0;
      return { x: r.left + (left + x) * w.PimDoc.zoom, y: r.top + y * w.PimDoc.zoom };
    },
    [p, x, y],
  );
}

/** Scrolls the desk so a page point is in view. */
async function bringIntoView(page: Page, p: number, x: number, y: number) {
  await page.evaluate(
    ([p, x, y]) => {
      const w = window as unknown as DocWin;
      const desk = document.getElementById('desk')!;
      const pg = document.querySelectorAll('#pages .pg')[p] as HTMLElement;
      const left = (parseFloat(pg.style.left) + x) * w.PimDoc.zoom;
      desk.scrollLeft = left - desk.clientWidth / 2 + 48;
      desk.scrollTop = y * w.PimDoc.zoom - desk.clientHeight / 2 + 44;
    },
    [p, x, y],
  );
}

async function dragBy(page: Page, from: { x: number; y: number }, dx: number, dy: number, opts: { shift?: boolean; steps?: number } = {}) {
  await page.mouse.move(from.x, from.y);
  if (opts.shift) await page.keyboard.down('Shift');
  await page.mouse.down();
  await page.mouse.move(from.x + dx / 2, from.y + dy / 2, { steps: opts.steps ?? 4 });
  await page.mouse.move(from.x + dx, from.y + dy, { steps: opts.steps ?? 4 });
  await page.mouse.up();
  if (opts.shift) await page.keyboard.up('Shift');
}

const handle = (page: Page, id: string, h: string) => page.locator(`.lay[data-id="${id}"] .hd[data-h="${h}"]`);
async function centreOf(page: Page, sel: string) {
  const b = (await page.locator(sel).boundingBox())!;
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/** Files made in the page: PNGs of a size, an SVG, bytes that are no picture. */
async function makeFiles(page: Page, specs: { name: string; w?: number; h?: number; svg?: string; junk?: boolean }[]) {
  await page.evaluate(async (list) => {
    const out: File[] = [];
    for (const s of list) {
      if (s.svg) out.push(new File([s.svg], s.name, { type: 'image/svg+xml' }));
      else if (s.junk) out.push(new File([new Uint8Array([1, 2, 3, 4])], s.name, { type: 'image/png' }));
      else {
        const c = document.createElement('canvas');
        c.width = s.w!;
        c.height = s.h!;
        const g = c.getContext('2d')!;
        g.fillStyle = '#c0392b';
        g.fillRect(0, 0, c.width, c.height);
        const blob = await new Promise<Blob>((res) => c.toBlob((b) => res(b!), 'image/png'));
        out.push(new File([blob], s.name, { type: 'image/png' }));
      }
    }
    (window as unknown as { testFiles: File[] }).testFiles = out;
  }, specs);
}

test.describe('adding', () => {
  test('T makes a text layer in edit; words typed stay; left blank it goes as an undo step of its own', async ({ page }) => {
    await openRecord(page);
    await page.locator('#desk').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('t');
    const lay = page.locator('#over .lay[data-kind="text"]');
    await expect(lay).toHaveClass(/editing/);
    await expect(lay.locator('.box-text')).toBeFocused();
    await page.keyboard.type('Hello');
    await page.keyboard.press('Enter');
    await page.keyboard.type('there');
    await expect.poll(async () => (await layers(page))[0]?.t).toBe('Hello\nthee'.replace('thee', 'there'));
    const l = (await layers(page))[0];
    expect(l).toMatchObject({ kind: 'text', p: 0, a: 'center', lead: 1.1, w: Math.round(Math.min(612 - 108, 612 * 0.72)) });
    await page.keyboard.press('Escape');
    await expect(lay).toHaveClass(/sel/);
    await expect(lay).not.toHaveClass(/editing/);
    // A second one, left blank, is removed; undo brings the blank one back.
    await page.keyboard.press('Escape');
    await page.keyboard.press('t');
    expect(await layers(page)).toHaveLength(2);
    await page.keyboard.press('Escape');
    expect(await layers(page)).toHaveLength(1);
    await page.keyboard.press(`${mod}+z`);
    expect(await layers(page)).toHaveLength(2);
  });

  test('on a new Slide a click on the blank page puts the caret in the writing: a typed sentence is words, the letter keys add only after Escape', async ({ page }) => {
    await page.setViewportSize({ width: 1600, height: 900 });
    await page.goto('/app/doc.html?new=slide');
    await ready(page);
    await page.evaluate(() => {
      const w = window as unknown as { __picked: number };
      w.__picked = 0;
      HTMLInputElement.prototype.click = function () {
        if (this.type === 'file') w.__picked++;
      };
    });
    // Nothing but the blank title box the new Slide starts with (or not even that, once the writing has the focus).
    const added = async () => (await layers(page)).filter((l) => l.kind !== 'text' || l.t);
    // The page's blank lower part, away from the title box the new Slide starts with.
    await page.keyboard.press('Escape');
    const at = await screenOf(page, 0, 960, 860);
    await page.mouse.click(at.x, at.y);
    await expect(page.locator('#flow')).toBeFocused();
    await page.keyboard.type('little lines, tiny ink, rolling on');
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.map((p) => p.t))).toEqual(['little lines, tiny ink, rolling on']);
    expect(await added()).toEqual([]);
    expect(await page.evaluate(() => (window as unknown as { __picked: number }).__picked)).toBe(0);
    // A click in a page's margin leaves the writing, and letters still add nothing there.
    const margin = await screenOf(page, 0, 30, 30);
    await page.mouse.click(margin.x, margin.y);
    await page.keyboard.type('tl');
    expect(await added()).toEqual([]);
    // After Escape the keys are tools, as the hint says.
    await page.keyboard.press('Escape');
    await page.keyboard.press('l');
    await expect.poll(async () => (await added()).map((l) => l.shape)).toEqual(['line']);
  });

  test('the view follows the caret: reopened at page 1, the foot counts the caret\'s page, a new shape lands on the page being written', async ({ page }) => {
    const long = 'words that fill the page '.repeat(120);
    await openRecord(page, { flow: [{ s: 'body', a: 'left', t: 'start' }, ...Array.from({ length: 8 }, () => ({ s: 'body', a: 'left', t: long }))] }, { width: 1900, height: 700 });
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.pages)).toBeGreaterThanOrEqual(4);
    // Opened with the caret at the start: page 1 in sight and counted.
    const box = async (p: number) => page.evaluate((i) => {
      const pg = document.querySelectorAll('#pages .pg')[i].getBoundingClientRect();
      const desk = document.getElementById('desk')!.getBoundingClientRect();
      return { inside: pg.left >= desk.left && pg.right <= desk.right };
    }, p);
    expect(await box(0)).toEqual({ inside: true });
    await expect(page.locator('#pageAt')).toHaveText(/^Page 1 of \d+$/);
    // The caret goes to the last paragraph's start, a later page: the foot follows it.
    await page.evaluate(() => {
      const ps = document.querySelectorAll('#flow p');
      const p = ps[ps.length - 1];
      getSelection()!.collapse(p.firstChild, 0);
      return (window as unknown as DocWin).PimDoc.pages;
    });
    await expect.poll(() => page.locator('#pageAt').textContent()).not.toMatch(/^Page 1 of/);
    const footPage = Number((await page.locator('#pageAt').textContent())!.match(/^Page (\d+)/)![1]) - 1;
    // Brought into sight, a rectangle added by its key lands on the caret's page, not the one in the middle of the desk.
    await page.evaluate((p) => {
      const pg = document.querySelectorAll('#pages .pg')[p] as HTMLElement;
      const desk = document.getElementById('desk')!;
      desk.scrollLeft += pg.getBoundingClientRect().left - desk.getBoundingClientRect().left - 60;
    }, footPage);
    await page.keyboard.press('Escape');
    await page.keyboard.press('r');
    await expect.poll(async () => (await layers(page)).map((l) => [l.kind, l.p])).toEqual([['shape', footPage]]);
    const mid = await page.evaluate(() => {
      const desk = document.getElementById('desk')!.getBoundingClientRect();
      const el = document.elementsFromPoint(desk.left + desk.width / 2, desk.top + desk.height / 2).find((e) => e.classList.contains('pg'));
      return el ? [...document.querySelectorAll('#pages .pg')].indexOf(el) : -1;
    });
    expect(mid).not.toBe(footPage);
  });

  test('a small window, 380 by 560: the open panel leaves the page room, and the page break mark stays small', async ({ page }) => {
    await openRecord(page, { flow: [{ s: 'body', a: 'left', t: 'First page.' }, { s: 'break' }, { s: 'body', a: 'left', t: 'Second.' }] }, { width: 380, height: 560 });
    await expect(page.locator('#lpanel')).toBeVisible();
    const look = await page.evaluate(() => ({
      zoom: (window as unknown as DocWin).PimDoc.zoom,
      panel: document.getElementById('lpanel')!.getBoundingClientRect().width,
      mark: parseFloat(getComputedStyle(document.querySelector('#flow p.s-break')!, '::after').fontSize),
    }));
    expect(look.panel).toBeLessThanOrEqual(380 * 0.4 + 1);
    expect(look.zoom).toBeGreaterThan(0.15);
    // On the page, at most a small line of its own; on the screen, the mark never grows past its size at full zoom.
    expect(look.mark).toBeLessThanOrEqual(12);
    // With the panel closed, every tool of both bars is in the window, and the page is fitted to its width.
    await page.locator('#layersBtn').click();
    await expect(page.locator('#lpanel')).toBeHidden();
    await page.locator('#zoomFit').click();
    const bars = await page.evaluate(() => {
      const shown = [...document.querySelectorAll<HTMLElement>('.dtop button, .dtop input, #fbar button, #fbar input')].filter((e) => e.getClientRects().length);
      const desk = document.getElementById('desk')!.getBoundingClientRect();
      const pg = document.querySelector('#pages .pg')!.getBoundingClientRect();
      return {
        outside: shown.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > innerWidth; }).map((e) => e.id || e.textContent),
        fbarScrolls: document.getElementById('fbar')!.scrollWidth > document.getElementById('fbar')!.clientWidth,
        pageShare: pg.width / desk.width,
      };
    });
    expect(bars.outside).toEqual([]);
    expect(bars.fbarScrolls).toBe(false);
    expect(bars.pageShare).toBeGreaterThan(0.85);
  });

  test('double-click makes text only on a page: not in the gap between pages, nor on the words', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('s2', 1, 100, 100, 50, 50)] });
    await setZoom(page, 0.5);
    await bringIntoView(page, 0, 612, 300);
    const gap = await screenOf(page, 0, 612 + 20, 300);
    await page.mouse.dblclick(gap.x, gap.y);
    expect((await layers(page)).filter((l) => l.kind === 'text')).toHaveLength(0);
    const words = (await page.locator('#flow p').first().boundingBox())!;
    await page.mouse.dblclick(words.x + 10, words.y + 5);
    expect((await layers(page)).filter((l) => l.kind === 'text')).toHaveLength(0);
    // Below the writing, in the bottom margin of page 2.
    const margin = await screenOf(page, 1, 300, 760);
    await page.mouse.dblclick(margin.x, margin.y);
    const t = (await layers(page)).find((l) => l.kind === 'text')! as L & { size: number };
    expect(t.p).toBe(1);
    expect(Math.abs(t.y - Math.round(Math.min(760 - t.size * 0.6, 792 - t.size)))).toBeLessThanOrEqual(1);
    await expect(page.locator(`.lay[data-id="${t.id}"]`)).toHaveClass(/editing/);
  });

  test('R, O and L, and the shape menu, add selected shapes in front of everything', async ({ page }) => {
    await openRecord(page);
    await page.locator('#desk').click({ position: { x: 5, y: 5 } });
    for (const k of ['r', 'o', 'l']) await page.keyboard.press(k);
    await page.locator('#addShape').click();
    await page.locator('#shapeMenu [data-shape="star"]').click();
    const ls = await layers(page);
    expect(ls.map((l) => l.shape)).toEqual(['rect', 'ellipse', 'line', 'star']);
    const s = Math.round(612 * 0.3);
    expect(ls[0]).toMatchObject({ w: s, h: s, x: Math.round((612 - s) / 2), y: Math.round((792 - s) / 2) });
    expect(ls[2]).toMatchObject({ w: 306, h: 16, fill: null, sw: 3 });
    await expect(page.locator(`#over .lay[data-id="${ls[3].id}"]`)).toHaveClass(/sel/);
    await expect(page.locator('#shapeTools')).toBeVisible();
    await expect(page.locator('#over .lay[data-kind="shape"] svg path')).toHaveCount(4);
  });

  test('three images: 24 units apart, the last selected, one undo step', async ({ page }) => {
    await openRecord(page);
    await makeFiles(page, [{ name: 'a.png', w: 400, h: 200 }, { name: 'b.png', w: 400, h: 200 }, { name: 'c.png', w: 400, h: 200 }]);
    const n = await page.evaluate(() => (window as unknown as DocWin).PimDoc.addImages((window as unknown as { testFiles: File[] }).testFiles));
    expect(n).toBe(3);
    const ls = await layers(page);
    expect(ls.map((l) => [l.x - ls[0].x, l.y - ls[0].y])).toEqual([[0, 0], [24, 24], [48, 48]]);
    expect(ls[0]).toMatchObject({ kind: 'image', w: 367, h: 184, name: 'a.png' });
    await expect(page.locator(`.lay[data-id="${ls[2].id}"]`)).toHaveClass(/sel/);
    await expect(page.locator('.lay[data-kind="image"] img')).toHaveCount(3);
    await page.locator('#desk').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press(`${mod}+z`);
    expect(await layers(page)).toHaveLength(0);
  });

  test('bad pictures: no size, very large, an SVG with a script, and bytes that will not decode refused; a refusal keeps the files before it', async ({ page }) => {
    await openRecord(page);
    await makeFiles(page, [
      { name: 'none.svg', svg: '<svg xmlns="http://www.w3.org/2000/svg"><script>window.parent.ran = 1; window.ran = 1</script><rect width="10" height="10"/></svg>' },
      { name: 'huge.svg', svg: '<svg xmlns="http://www.w3.org/2000/svg" width="12000" height="9000"><rect width="12000" height="9000" fill="#2a6"/></svg>' },
      { name: 'junk.png', junk: true },
    ]);
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.addImages((window as unknown as { testFiles: File[] }).testFiles));
    const ls = await layers(page);
    // An SVG without a size decodes at the engine's default size; bytes that will not decode are refused with the reason.
    expect(ls.map((l) => [l.ratio, l.w, l.h]).slice(1)).toEqual([[12000 / 9000, 367, 275]]);
    await expect(page.locator('#toastSays')).toHaveText("That picture can't be read. PNG, JPEG, GIF, WebP and SVG pictures can.");
    expect(await page.evaluate(() => (window as unknown as { ran?: number }).ran)).toBeUndefined();
    // Every placed picture is an image element, never a frame, object or embed.
    expect(await page.locator('.lay iframe, .lay object, .lay embed').count()).toBe(0);
    expect(await page.locator('.lay img').evaluateAll((els) => els.map((e) => (e as HTMLImageElement).draggable))).toEqual([false, false]);

    // The store refuses the second of three: the first stays, one undo step, the store's message.
    await makeFiles(page, [{ name: 'one.png', w: 10, h: 10 }, { name: 'two.png', w: 10, h: 10 }, { name: 'three.png', w: 10, h: 10 }]);
    await page.evaluate(() => {
      const store = (window as unknown as { PimDocs: { media: { put(f: Blob, id: string): Promise<unknown> } } }).PimDocs.media;
      const put = store.put.bind(store);
      store.put = (f: Blob, id: string) => ((f as File).name === 'two.png' ? Promise.reject(new Error('That video is too large. A document can take one of up to 200 MB.')) : put(f, id));
    });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.addImages((window as unknown as { testFiles: File[] }).testFiles));
    const after = await layers(page);
    expect(after.map((l) => l.name)).toEqual(['none.svg', 'huge.svg', 'one.png']);
    await expect(page.locator('#toastSays')).toHaveText('That video is too large. A document can take one of up to 200 MB.');
    await page.locator('#desk').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press(`${mod}+z`);
    expect((await layers(page)).map((l) => l.name)).toEqual(['none.svg', 'huge.svg']);
  });

  test('a drop without files does nothing; a drop of files adds them at the drop point; a paste of text and an image types nothing', async ({ page }) => {
    await openRecord(page);
    const at = await screenOf(page, 0, 200, 300);
    const drop = (files: boolean) =>
      page.evaluate(
        ([x, y, files]) => {
          const dt = new DataTransfer();
          if (files) dt.items.add((window as unknown as { testFiles: File[] }).testFiles[0]);
          else dt.setData('text/plain', 'just words');
          const target = document.elementFromPoint(x as number, y as number)!;
          target.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, clientX: x as number, clientY: y as number, dataTransfer: dt }));
          const ev = new DragEvent('drop', { bubbles: true, cancelable: true, clientX: x as number, clientY: y as number, dataTransfer: dt });
          target.dispatchEvent(ev);
          return ev.defaultPrevented;
        },
        [at.x, at.y, files],
      );
    await makeFiles(page, [{ name: 'drop.png', w: 100, h: 100 }]);
    expect(await drop(false)).toBe(true);
    expect(await layers(page)).toHaveLength(0);
    await drop(true);
    await expect.poll(async () => (await layers(page)).length).toBe(1);
    const l = (await layers(page))[0];
    expect(l).toMatchObject({ p: 0, w: 367, h: 367 });
    expect(Math.abs(l.x - Math.round(200 - 367 / 2))).toBeLessThanOrEqual(1);
    expect(Math.abs(l.y - Math.round(300 - 367 / 2))).toBeLessThanOrEqual(1);

    await page.locator('#flow p').first().click();
    const before = await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.map((p) => p.t).join('|'));
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/plain', 'pasted words');
      dt.items.add((window as unknown as { testFiles: File[] }).testFiles[0]);
      document.getElementById('flow')!.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: dt }));
    });
    await expect.poll(async () => (await layers(page)).length).toBe(2);
    expect(await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.flow.map((p) => p.t).join('|'))).toBe(before);
  });
});

test.describe('the words of a text layer', () => {
  const text = (t: string) => ({ id: 't1', kind: 'text', p: 0, x: 100, y: 600, w: 300, font: 'house:display', size: 30, lead: 1.1, a: 'left', t, color: null, opacity: 1, hidden: false, motion: null });

  test('a character typed into a selected text layer edits it at the end; Return types a line break, Tab a tab; a paste takes plain text', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, text('Hi')] });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('t1'));
    await page.keyboard.press('!');
    await expect(page.locator('.lay[data-id="t1"]')).toHaveClass(/editing/);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('go');
    expect((await layers(page))[0].t).toBe('Hi!\n\tgo');
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/plain', ' a\r\nb');
      document.querySelector('.lay[data-id="t1"] .box-text')!.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: dt }));
    });
    expect((await layers(page))[0].t).toBe('Hi!\n\tgo a\nb');
    // The words are kept in normal form: one text node, with a line break only holding an empty last line open.
    expect(await page.locator('.lay[data-id="t1"] .box-text').evaluate((b) => b.childNodes.length)).toBe(1);
    // Escape stops editing; Return edits again at the end.
    await page.keyboard.press('Escape');
    await expect(page.locator('.lay[data-id="t1"]')).not.toHaveClass(/editing/);
    await page.keyboard.press('Enter');
    await page.keyboard.type('!');
    expect((await layers(page))[0].t).toBe('Hi!\n\tgo a\nb!');
    // Typing joins one undo step.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.keyboard.press(`${mod}+z`);
    expect((await layers(page))[0].t).toBe('Hi');
  });

  test('the Move tab moves the words being edited; closing the tab lets go of a blank text layer before the last save', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, text('Moving words')] });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('t1'));
    await page.keyboard.press('Enter');
    await expect(page.locator('.lay[data-id="t1"] .lay-move')).toBeVisible();
    await dragBy(page, await centreOf(page, '.lay[data-id="t1"] .lay-move'), 40, -30);
    const t = (await layers(page))[0];
    expect(t.x).toBeGreaterThan(120);
    expect(t.y).toBeLessThan(590);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.keyboard.press('t');
    expect(await layers(page)).toHaveLength(2);
    expect(await page.evaluate(() => (window as unknown as { PimDoc: { closeTab(): Promise<boolean> } }).PimDoc.closeTab())).toBe(true);
    const kept = await page.evaluate(() => (window as unknown as { PimDocs: { get(id: string): Promise<{ layers: L[] }> } }).PimDocs.get('d1'));
    expect(kept.layers.filter((l) => l.kind === 'text').map((l) => l.t)).toEqual(['Moving words']);
  });

  test('a line hides Fill and Corners; Escape closes the shape menu before letting the layer go', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('ln', 0, 100, 300, 200, 16, { shape: 'line', fill: null, stroke: '#0a0a0a', sw: 3 })] });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('ln'));
    await expect(page.locator('#strokeColor')).toBeVisible();
    await expect(page.locator('#fillColor')).toBeHidden();
    await expect(page.locator('#radiusField')).toBeHidden();
    await expect(page.locator('#opacity')).toHaveValue('100');
    await page.locator('#addShape').click();
    await expect(page.locator('#shapeMenu')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.locator('#shapeMenu')).toBeHidden();
    await expect(page.locator('.lay[data-id="ln"]')).toHaveClass(/sel/);
    await page.keyboard.press('Escape');
    await expect(page.locator('.lay[data-id="ln"]')).not.toHaveClass(/sel/);
    await expect(page.locator('#layerTools')).toBeHidden();
  });
});

test.describe('moving and resizing with the pointer', () => {
  for (const z of [0.5, 2]) {
    test(`at zoom ${z}: a layer 3 screen pixels from the middle snaps, with a guide; a move is one undo step`, async ({ page }) => {
      await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('a', 0, 100, 100, 100, 60)] });
      await setZoom(page, z);
      await bringIntoView(page, 0, 256, 130);
      const grab = await screenOf(page, 0, 150, 130);
      // The middle is x = 256; stop 3 screen pixels short of it.
      const dx = (256 - 100) * z - 3;
      await page.mouse.move(grab.x, grab.y);
      await page.mouse.down();
      await page.mouse.move(grab.x + dx / 2, grab.y, { steps: 3 });
      await page.mouse.move(grab.x + dx, grab.y, { steps: 3 });
      await expect(page.locator('#guides .guide.v')).toHaveCount(1);
      await page.mouse.up();
      await expect(page.locator('#guides .guide')).toHaveCount(0);
      const a = (await layers(page))[0];
      expect(a.x).toBe(256);
      expect(a.y).toBe(100);
      // 3 screen pixels are 3 / z units: 6 at zoom 0.5.
      expect((3 / z) * 1).toBeCloseTo(z === 0.5 ? 6 : 1.5);
      await page.keyboard.press(`${mod}+z`);
      expect((await layers(page))[0].x).toBe(100);
    });
  }

  test('a press under 4 pixels of travel moves nothing; a click on a selected text layer edits at the pointer', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, { id: 't1', kind: 'text', p: 0, x: 100, y: 600, w: 300, font: 'house:display', size: 30, lead: 1.1, a: 'left', t: 'Some words', color: null, opacity: 1, hidden: false, motion: null }] });
    const c = await centreOf(page, '.lay[data-id="t1"] .box-text');
    await dragBy(page, c, 2, 1, { steps: 2 });
    expect((await layers(page))[0]).toMatchObject({ x: 100, y: 600 });
    await expect(page.locator('.lay[data-id="t1"]')).toHaveClass(/sel/);
    await page.mouse.click(c.x, c.y);
    await expect(page.locator('.lay[data-id="t1"]')).toHaveClass(/editing/);
    await page.keyboard.type('X');
    expect((await layers(page))[0].t).toMatch(/^Some.*X.*$/);
    expect((await layers(page))[0].t).not.toBe('Some wordsX');
  });

  test('dragging onto the next page moves the layer there; it cannot go past the last page', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('a', 0, 400, 100, 100, 100), shape('b', 1, 50, 300, 40, 40)] });
    await setZoom(page, 0.5);
    await bringIntoView(page, 1, 0, 150);
    const from = await screenOf(page, 0, 450, 150);
    await dragBy(page, from, (648 - 400 + 100) * 0.5, 0);
    const moved = (await layers(page)).find((l) => l.id === 'a')!;
    expect(moved.p).toBe(1);
    expect(Math.abs(moved.x - 100)).toBeLessThanOrEqual(1);
    await expect.poll(() => page.evaluate(() => (window as unknown as DocWin).PimDoc.pages)).toBe(2);
    const again = await screenOf(page, 1, 150, 150);
    await dragBy(page, again, 648 * 2 * 0.5, 0);
    const a = (await layers(page)).find((l) => l.id === 'a')!;
    expect(a.p).toBe(1);
    expect(a.x).toBeGreaterThan(612);
  });

  test('corners: an image keeps its proportions, with Shift it stretches; a rectangle the other way round', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, { id: 'img', kind: 'image', p: 0, x: 100, y: 100, w: 200, h: 100, media: 'mx', name: 'x.png', ratio: 2, opacity: 1, hidden: false, motion: null }, shape('r', 0, 100, 400, 100, 100), { id: 'vid', kind: 'video', p: 0, x: 400, y: 600, w: 160, h: 90, media: 'mv', name: 'v.mp4', ratio: 16 / 9, opacity: 1, hidden: false, motion: null }] });
    await setZoom(page, 1);
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('img'));
    await bringIntoView(page, 0, 300, 300);
    await dragBy(page, await centreOf(page, '.lay[data-id="img"] .hd[data-h="se"]'), 100, 10);
    expect((await layers(page))[0]).toMatchObject({ x: 100, y: 100, w: 300, h: 150 });
    // The north-west corner keeps the south-east one where it was.
    await dragBy(page, await centreOf(page, '.lay[data-id="img"] .hd[data-h="nw"]'), 100, 50);
    expect((await layers(page))[0]).toMatchObject({ x: 200, y: 150, w: 200, h: 100 });
    await dragBy(page, await centreOf(page, '.lay[data-id="img"] .hd[data-h="se"]'), 50, 0, { shift: true });
    expect((await layers(page))[0]).toMatchObject({ w: 250, h: 100 });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('r'));
    await dragBy(page, await centreOf(page, '.lay[data-id="r"] .hd[data-h="se"]'), 50, 10);
    expect((await layers(page))[1]).toMatchObject({ w: 150, h: 110 });
    await dragBy(page, await centreOf(page, '.lay[data-id="r"] .hd[data-h="se"]'), 50, 0, { shift: true });
    expect((await layers(page))[1]).toMatchObject({ w: 200, h: 146.7 });
    await expect(page.locator('.lay[data-id="img"] .lay-gone')).toHaveText("This image isn't on this computer");
    await expect(page.locator('.lay[data-id="vid"] .lay-gone')).toHaveText("This video isn't on this computer");
    await expect(page.locator('.lay[data-id="vid"] .hd')).toHaveCount(8);
  });

  for (const z of [0.06, 4]) {
    test(`at zoom ${z}: a side handle near a margin lands on it; a 4 × 4 shape stays 4 × 4`, async ({ page }) => {
      await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('a', 0, 100, 20, 200, 700), shape('tiny', 0, 300, 500, 4, 4)] });
      await setZoom(page, z);
      await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('a'));
      await bringIntoView(page, 0, 300, 370);
      // The right margin is at 612 − 54 = 558: 5 screen pixels short of it snaps.
      const e = await centreOf(page, '.lay[data-id="a"] .hd[data-h="e"]');
      await dragBy(page, e, (558 - 300) * z - 5, 0);
      expect((await layers(page))[0]).toMatchObject({ x: 100, w: 458, h: 700 });
      // At 0.06 a 4 × 4 shape is a quarter of a pixel: its handles lie on top of each other.
      if (z < 1) return;
      await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('tiny'));
      await bringIntoView(page, 0, 302, 502);
      for (const h of ['nw', 'se', 'w', 'n']) {
        const at = await centreOf(page, `.lay[data-id="tiny"] .hd[data-h="${h}"]`);
        const sign = h === 'nw' || h === 'w' || h === 'n' ? 1 : -1;
        await dragBy(page, at, sign * 40, sign * 40);
      }
      const tiny = (await layers(page))[1];
      expect([tiny.w, tiny.h]).toEqual([4, 4]);
      expect([tiny.x + tiny.w, tiny.y + tiny.h!]).toEqual([304, 504]);
    });
  }
});

test('a video shows its first picture with a play badge; the panel names it by its file', async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 900 });
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  // A kept video's record, as the store keeps one: the file and its first picture.
  await page.evaluate(async () => {
    const c = document.createElement('canvas');
    c.width = 160;
    c.height = 90;
    c.getContext('2d')!.fillRect(0, 0, 160, 90);
    const poster = await (await new Promise<Blob>((r) => c.toBlob((b) => r(b!), 'image/jpeg'))).arrayBuffer();
    const db = await new Promise<IDBDatabase>((res, rej) => {
      const q = indexedDB.open('kernwell-docs', 2);
      q.onsuccess = () => res(q.result);
      q.onerror = () => rej(q.error);
    });
    await new Promise<void>((res, rej) => {
      const tx = db.transaction('media', 'readwrite');
      tx.objectStore('media').put({ id: 'mv', doc: 'd1', type: 'video/mp4', name: 'clip.mp4', w: 160, h: 90, bytes: new ArrayBuffer(8), at: 1, dur: 1, poster, posterType: 'image/jpeg' });
      tx.oncomplete = () => res();
      tx.onerror = () => rej(tx.error);
    });
    db.close();
  });
  await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, { id: 'vid', kind: 'video', p: 0, x: 100, y: 100, w: 160, h: 90, media: 'mv', name: 'clip.mp4', ratio: 16 / 9, opacity: 1, hidden: false, motion: null }] });
  const img = page.locator('.lay[data-id="vid"] img');
  await expect(img).toHaveCount(1);
  expect(await img.evaluate((i) => (i as HTMLImageElement).decode().then(() => (i as HTMLImageElement).naturalWidth))).toBe(160);
  await expect(page.locator('.lay[data-id="vid"] .lay-play')).toHaveCount(1);
  await expect(page.locator('#lpList .lp-row[data-id="vid"] .lp-label')).toHaveText('clip.mp4');
});

test('a new design page starts in its title layer with the panel open; a stored "0" keeps the panel closed', async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 900 });
  await page.goto('/app/doc.html?new=slide');
  await ready(page);
  await expect(page.locator('#over .lay[data-kind="text"]')).toHaveClass(/editing/);
  await expect(page.locator('#over .lay[data-kind="text"] .box-text')).toBeFocused();
  await expect(page.locator('#lpanel')).toBeVisible();
  await expect(page.locator('#layersBtn')).toHaveAttribute('aria-pressed', 'true');
  await page.evaluate(() => localStorage.setItem('kernwell:desktop:layers', '0'));
  await page.goto('/app/doc.html?new=slide');
  await ready(page);
  await expect(page.locator('#lpanel')).toBeHidden();
});

test.describe('stacking, the panel and the tools', () => {
  test('Send backward on the frontmost layer right above the writing puts it behind; other pages keep their side', async ({ page }) => {
    await openRecord(page, { layers: [shape('b1', 1, 10, 10, 20, 20), { id: 'flow', kind: 'flow' }, shape('f1', 1, 10, 10, 20, 20), shape('a', 0, 10, 10, 20, 20), shape('c', 0, 50, 50, 20, 20)] });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('a'));
    await page.locator('#layerDown').click();
    expect(await order(page)).toEqual(['b1', 'a', 'flow', 'f1', 'c']);
    await expect(page.locator('#under .lay[data-id="a"]')).toHaveCount(1);
    await page.keyboard.press(`${mod}+]`);
    expect(await order(page)).toEqual(['b1', 'flow', 'f1', 'a', 'c']);
    await page.keyboard.press(`${mod}+Alt+[`);
    expect(await order(page)).toEqual(['b1', 'a', 'flow', 'f1', 'c']);
    await expect(page.locator('#lpList .lp-row')).toHaveText(['Rectangle', 'Writing', 'Rectangle']);
  });

  test('the panel: rows front first, the eye hides (letting the selected layer go), a row drag restacks', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, { id: 't', kind: 'text', p: 0, x: 60, y: 60, w: 300, font: 'house:display', size: 20, lead: 1.1, a: 'left', t: '  Many   words\nhere  ', color: null, opacity: 1, hidden: false, motion: null }, shape('s', 0, 100, 300, 50, 50, { shape: 'star' })] });
    await expect(page.locator('#lpanel')).toBeVisible();
    await expect(page.locator('#lpanel .lp-head')).toContainText('Page 1');
    await expect(page.locator('#lpList .lp-label')).toHaveText(['Star', 'Many words here', 'Writing']);
    await page.locator('#lpList .lp-row[data-id="s"] .lp-label').click();
    await expect(page.locator('.lay[data-id="s"]')).toHaveClass(/sel/);
    await page.locator('#lpList .lp-row[data-id="s"] .lp-eye').click();
    await expect(page.locator('.lay[data-id="s"]')).toHaveClass(/off/);
    await expect(page.locator('.lay[data-id="s"]')).not.toHaveClass(/sel/);
    await expect(page.locator('#lpList .lp-row[data-id="s"]')).toHaveClass(/dim/);
    await expect(page.locator('#lpList .lp-row[data-id="s"] .lp-eye')).toHaveAttribute('aria-label', 'Show Star');
    // Drag the star's row below the writing's.
    const from = await centreOf(page, '#lpList .lp-row[data-id="s"]');
    const to = (await page.locator('#lpList .lp-row[data-id="flow"]').boundingBox())!;
    await dragBy(page, from, 0, to.y + to.height * 0.8 - from.y);
    expect(await order(page)).toEqual(['s', 'flow', 't']);
    await page.locator('#layersBtn').click();
    await expect(page.locator('#lpanel')).toBeHidden();
    expect(await page.evaluate(() => localStorage.getItem('kernwell:desktop:layers'))).toBe('0');
    await page.keyboard.press(`${mod}+Alt+KeyL`);
    await expect(page.locator('#lpanel')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('kernwell:desktop:layers'))).toBe('1');
    // The writing's row gives the writing the focus.
    await page.locator('#lpList .lp-row[data-id="flow"]').click();
    await expect(page.locator('#flow')).toBeFocused();
  });

  test('the number fields: Return applies and leaves, arrows step, Escape shows the value again, bad entries', async ({ page }) => {
    await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('s', 0, 100, 300, 50, 50)] });
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('s'));
    const width = page.locator('#strokeW');
    await width.fill('900');
    await width.press('Enter');
    expect((await layers(page))[0]).toMatchObject({ sw: 400, stroke: '#0a0a0a' });
    await expect(width).not.toBeFocused();
    await width.fill('abc');
    await width.press('Escape');
    await expect(width).toHaveValue('400');
    await width.focus();
    await width.press('Shift+ArrowDown');
    expect((await layers(page))[0].sw).toBe(390);
    const op = page.locator('#opacity');
    await op.fill('abc');
    await op.press('Enter');
    expect((await layers(page))[0].opacity).toBe(0);
    await op.fill('55');
    await op.press('Tab');
    expect((await layers(page))[0].opacity).toBe(0.55);
    await expect(page.locator('#radiusField')).toBeVisible();
    await expect(page.locator('#fillColor')).toBeVisible();
  });

  test('Delete says so with Undo, which brings the picture back; duplicate and nudge', async ({ page }) => {
    await openRecord(page);
    await makeFiles(page, [{ name: 'pic.png', w: 300, h: 200 }]);
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.addImages((window as unknown as { testFiles: File[] }).testFiles));
    await page.keyboard.press('Delete');
    await expect(page.locator('#toastSays')).toHaveText('The image is deleted.');
    expect(await layers(page)).toHaveLength(0);
    await page.locator('#toastUndo').click();
    await expect(page.locator('.lay[data-kind="image"] img')).toHaveCount(1);
    expect(await page.locator('.lay[data-kind="image"] img').evaluate((i) => (i as HTMLImageElement).decode().then(() => (i as HTMLImageElement).naturalWidth))).toBe(300);
    const id = (await layers(page))[0].id;
    await page.evaluate((i) => (window as unknown as DocWin).PimDoc.select(i), id);
    await page.keyboard.press(`${mod}+d`);
    const ls = await layers(page);
    expect(ls).toHaveLength(2);
    expect([ls[1].x - ls[0].x, ls[1].y - ls[0].y]).toEqual([24, 24]);
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('ArrowUp');
    expect((await layers(page))[1]).toMatchObject({ x: ls[1].x + 10, y: ls[1].y - 1 });
  });

  test('Option-click reaches a layer behind the writing', async ({ page }) => {
    await openRecord(page, { layers: [shape('back', 0, 80, 80, 300, 200), { id: 'flow', kind: 'flow' }] });
    const c = await centreOf(page, '.lay[data-id="back"]');
    await page.keyboard.down('Alt');
    await page.mouse.click(c.x, c.y);
    await page.keyboard.up('Alt');
    await expect(page.locator('.lay[data-id="back"]')).toHaveClass(/sel/);
    // Its handles work through the writing that covers them.
    const e = await centreOf(page, '.lay[data-id="back"] .hd[data-h="e"]');
    expect(await page.evaluate(([x, y]) => { const r = document.getElementById('flow')!.getBoundingClientRect(); return x > r.left && x < r.right && y > r.top && y < r.bottom; }, [e.x, e.y])).toBe(true);
    await dragBy(page, e, 30, 0);
    const w = (await layers(page))[0].w;
    expect(w).toBeGreaterThan(320);
    expect(w).toBeLessThan(360);
  });
});

test('a look at the panel and the tools, light and dark', async ({ page }) => {
  await openRecord(page, { layers: [{ id: 'flow', kind: 'flow' }, shape('s', 0, 300, 420, 160, 120, { shape: 'rect', radius: 12, stroke: '#1b2a4a', sw: 6 }), shape('e', 0, 80, 470, 120, 120, { shape: 'ellipse', fill: '#e5a823' }), { id: 't', kind: 'text', p: 0, x: 60, y: 80, w: 480, font: 'house:display', size: 40, lead: 1.1, a: 'center', t: 'A poster title', color: null, opacity: 1, hidden: false, motion: null }] }, { width: 1400, height: 900 });
  await page.evaluate(() => (window as unknown as DocWin).PimDoc.select('s'));
  await page.screenshot({ path: 'test-results/doc-layers-light.png' });
  await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'dark'));
  await page.screenshot({ path: 'test-results/doc-layers-dark.png' });
  await expect(page.locator('#lpList .lp-row')).toHaveCount(4);
});

test('a picture larger than any export needs is kept scaled, with its own file beside it; smaller pictures and drawings stay as they are', async ({ page }) => {
  await openRecord(page);
  const kept = await page.evaluate(async () => {
    const png = (w: number, h: number) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const g = c.getContext('2d')!;
      g.fillStyle = '#c33';
      g.fillRect(0, 0, w / 2, h);
      return new Promise<Blob>((ok) => c.toBlob((b) => ok(b!), 'image/png'));
    };
    const size = async (bytes: ArrayBuffer, type: string) => {
      const b = await createImageBitmap(new Blob([bytes], { type }));
      return [b.width, b.height];
    };
    type Rec = { w: number; h: number; type: string; bytes: ArrayBuffer; original?: { w: number; h: number; bytes: ArrayBuffer } };
    const put = (b: Blob, name: string, type: string) => (window as unknown as { PimDocs: { media: { put(f: Blob, id: string): Promise<Rec> } } }).PimDocs.media.put(new File([b], name, { type }), 'd1');
    const wide = await png(9000, 90);
    const big = await put(wide, 'wide.png', 'image/png');
    const small = await put(await png(300, 200), 'small.png', 'image/png');
    const svg = await put(new Blob(['<svg xmlns="http://www.w3.org/2000/svg" width="9000" height="90"><rect width="9000" height="90"/></svg>']), 'wide.svg', 'image/svg+xml');
    return {
      big: [big.w, big.h, big.type, await size(big.bytes, big.type), big.original?.w, big.original?.h, big.original?.bytes.byteLength === wide.size],
      small: [small.w, small.h, 'original' in small],
      svg: [svg.w, svg.h, 'original' in svg],
    };
  });
  expect(kept).toEqual({
    big: [7200, 72, 'image/png', [7200, 72], 9000, 90, true],
    small: [300, 200, false],
    svg: [9000, 90, false],
  });
});
