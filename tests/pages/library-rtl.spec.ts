import { test, expect, type Page } from '@playwright/test';
import { letters, plain, type LibWin } from './library-support';

// Right-to-left and joining scripts as live text: the editor's HTML and CSS
// (the engine's live text) and kernwell.js with "self" and "open:" fonts, in
// presets and recipes, each compared with the browser's own setting of the
// same text, pixel by pixel.

const LINES: Array<[string, string, 'ltr' | 'rtl']> = [
  ['a Hebrew word', 'שלום', 'ltr'],
  ['an Arabic word', 'مرحبا', 'ltr'],
  ['a mixed line', 'go שלום עולם (1-2) مرحبا!', 'ltr'],
  ['a mixed line set right to left', 'שלום, hello (world) 12', 'rtl'],
];

const WAYS = ['css', 'self', 'recipe', 'open'] as const;

const cell = (id: string, dir: string, inner: string) =>
  `<div class="cell" id="${id}" dir="${dir}">${inner}</div>`;

/** How many pixels of the subject differ from the reference's, over the reference's ink. */
async function difference(page: Page, a: Buffer, b: Buffer): Promise<{ ink: number; off: number }> {
  return page.evaluate(async ([a64, b64]) => {
    const read = async (b: string) => {
      const bmp = await createImageBitmap(await (await fetch(`data:image/png;base64,${b}`)).blob());
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d')!;
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height);
    };
    const [ra, rb] = [await read(a64), await read(b64)];
    if (ra.width !== rb.width || ra.height !== rb.height) return { ink: 1, off: 1e9 };
    let ink = 0;
    let off = 0;
    for (let i = 0; i < ra.data.length; i += 4) {
      const da = ra.data[i], db = rb.data[i];
      if (da < 128) ink++;
      if (Math.abs(da - db) > 96) off++;
    }
    return { ink, off };
  }, [a.toString('base64'), b.toString('base64')]);
}

test('Hebrew, Arabic and mixed lines read as the browser sets them, in every live-text way', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  let body = `<style>.cell{width:980px;height:80px;overflow:hidden;font:44px/1.6 serif;color:#000;background:#fff}.cell>*{margin:0}</style>`;
  LINES.forEach(([, text, dir], n) => {
    body += cell(`ref${n}`, dir, `<p>${text}</p>`);
    // The export is a paragraph of its own, set in the direction of its first strong letter.
    body += cell(`refauto${n}`, dir, `<p dir="auto">${text}</p>`);
    body += cell(`css${n}`, dir, '');
    body += cell(`self${n}`, dir, `<p id="w-self${n}" data-pim="rise" data-pim-font="self" data-pim-play="load">${text}</p>`);
    body += cell(`recipe${n}`, dir, `<p id="w-recipe${n}" data-pim="drift-up" data-pim-font="self">${text}</p>`);
    body += cell(`open${n}`, dir, `<p id="w-open${n}" data-pim="rise" data-pim-font="open:Noto+Sans+Hebrew" data-pim-play="load" style="font-family:'Noto Sans Hebrew',serif">${text}</p>`);
  });
  const p = await plain(page, body);
  await page.evaluate((lines) => {
    const M = (window as unknown as LibWin).kernwell.motion;
    lines.forEach(([, text], n) => (document.getElementById(`css${n}`)!.innerHTML = M.css(text, { preset: 'rise' })!));
  }, LINES);
  for (let n = 0; n < LINES.length; n++) for (const w of ['self', 'recipe', 'open']) expect(await letters(page, `w-${w}${n}`), `${w} ${n}`).toBeGreaterThan(0);
  await page.evaluate(() => document.fonts.ready);

  const report: string[] = [];
  const seen: string[] = [];
  for (const [n, [name]] of LINES.entries()) {
    const ref = await page.locator(`#ref${n}`).screenshot();
    const refAuto = await page.locator(`#refauto${n}`).screenshot();
    for (const way of WAYS) {
      const d = await difference(page, way === 'css' ? refAuto : ref, await page.locator(`#${way}${n}`).screenshot());
      // Letters set apart can move by a fraction of a pixel; a reversed or unjoined word moves most of its ink.
      seen.push(`${way} ${Math.round((d.off / d.ink) * 1000) / 10}%`);
      if (d.off > d.ink * 0.12) report.push(`${name} by ${way}: ${d.off} of ${d.ink} ink pixels differ`);
    }
  }
  console.log(`pixels off against the browser's own setting: ${seen.join(', ')}`);
  expect(report).toEqual([]);
  expect(p.warnings).toEqual([]);
  await page.screenshot({ path: test.info().outputPath('rtl.png'), fullPage: true });
});

test('boxes play in reading order while the line shows the Hebrew words right to left', async ({ page }) => {
  await plain(page, `<p id="w" data-pim="drift-up" data-pim-font="self">אבג</p>`);
  expect(await letters(page, 'w')).toBe(1);
  const mixed = await page.evaluate(async () => {
    const k = (window as unknown as LibWin).kernwell;
    const el = k.mount(document.body.appendChild(document.createElement('div')), { text: 'ab אב גד cd', font: 'self', recipe: 'drift-up', still: true });
    const ls = (await k.ready(el))!;
    return ls.map((l) => [l.textContent, Math.round(l.getBoundingClientRect().left)] as const);
  });
  const preset = await page.evaluate(async () => {
    const k = (window as unknown as LibWin).kernwell;
    const el = document.body.appendChild(document.createElement('p'));
    el.setAttribute('data-pim', 'rise');
    el.setAttribute('data-pim-font', 'self');
    el.textContent = 'ab אב גד cd';
    await k.draw(el);
    const ls = (await k.ready(el))!;
    return ls.map((l) => [l.textContent, Math.round(l.getBoundingClientRect().left)] as const);
  });
  for (const list of [mixed, preset]) {
    expect(list.map(([t]) => t)).toEqual(['a', 'b', 'אב', 'גד', 'c', 'd']);
    const x = list.map(([, left]) => left);
    expect(x[0] < x[1] && x[1] < x[3] && x[3] < x[2] && x[2] < x[4] && x[4] < x[5], x.join(' ')).toBe(true);
  }
});
