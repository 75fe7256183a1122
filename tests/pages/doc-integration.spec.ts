// The document editor's parts together: the format bar, the layers and Play
// sharing one bar, one set of keys and one selection.
import { test, expect, type Page } from '@playwright/test';

type DocWin = Window & {
  PimDoc: { doc: { flow: { t?: string }[]; layers: { id: string; kind: string; t?: string }[] } };
  PimDocs: { put(r: unknown): Promise<unknown> };
};

async function openRecord(page: Page, rec: Record<string, unknown>) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate((r) => (window as unknown as DocWin).PimDocs.put(r), { v: 2, id: 'd1', name: 'Untitled', named: false, page: 'letter', ...rec });
  await page.goto('/app/doc.html?id=d1');
  await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });
}

const base = { opacity: 1, hidden: false, motion: null };
const textLayer = { id: 't', kind: 'text', p: 0, x: 320, y: 300, w: 240, font: 'house:display', size: 30, lead: 1.1, a: 'left', t: 'A text box', color: null, ...base };
const rect = { id: 's', kind: 'shape', shape: 'rect', p: 0, x: 100, y: 420, w: 160, h: 120, fill: '#3366cc', stroke: '#111111', sw: 4, radius: 0, ...base, motion: { type: 'fade', start: 0, dur: 4000 } };
const image = { id: 'i', kind: 'image', p: 0, x: 300, y: 560, w: 120, h: 60, media: 'none', name: 'x.png', ratio: 2, ...base };
const record = {
  flow: [{ s: 'title', a: 'left', t: 'A title' }, { s: 'body', a: 'left', t: 'Body words: ЖИЛДБГЦЧШЩЪЫ.' }],
  layers: [{ id: 'flow', kind: 'flow' }, textLayer, rect, image],
};

/** Selects a layer by pressing on it, as a person does. */
async function pressOn(page: Page, id: string) {
  const b = (await page.locator(`.lay[data-id="${id}"]`).boundingBox())!;
  await page.mouse.click(b.x + Math.min(12, b.width / 2), b.y + Math.min(12, b.height / 2));
  await expect(page.locator('#kindChip')).toBeVisible();
}

test('the format bar keeps to one line at 1280 wide, so the pages stay put, whatever is selected', async ({ page }) => {
  await openRecord(page, record);
  await expect(page.locator('#missing')).toHaveText('12 characters have no drawing');
  const deskTop = () => page.evaluate(() => document.getElementById('desk')!.getBoundingClientRect().top);
  const at = await deskTop();
  expect(at).toBeLessThan(120);
  await page.locator('#flow p').nth(1).click();
  for (const [id, chip] of [['s', 'Rectangle'], ['i', 'Image'], ['t', 'Text']]) {
    await pressOn(page, id);
    await expect(page.locator('#kindChip')).toHaveText(chip);
    expect(await deskTop(), chip).toBe(at);
  }
});

test('Escape and Shift Space during Play only stop it; the selected layer stays selected', async ({ page }) => {
  await openRecord(page, { ...record, layers: record.layers.filter((l) => l.id !== 'i') });
  for (const [id, chip] of [['s', 'Rectangle'], ['t', 'Text']]) {
    await pressOn(page, id);
    await expect(page.locator('#kindChip')).toHaveText(chip);
    for (const key of ['Escape', 'Shift+Space']) {
      await page.keyboard.press('Shift+Space');
      await expect(page.locator('#stage'), `${id} ${key} plays`).toBeVisible();
      await page.keyboard.press(key);
      await expect(page.locator('#stage')).toBeHidden();
      await expect(page.locator('#kindChip'), `${id} ${key}`).toHaveText(chip);
      const t = await page.evaluate(() => (window as unknown as DocWin).PimDoc.doc.layers.find((l) => l.id === 't')!.t);
      expect(t, `${id} ${key}`).toBe('A text box');
    }
  }
});
