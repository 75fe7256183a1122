// Faces drawn in type: the tone rules over every skin tone, both sizes, low
// detail, older faces, and the living face's motion, in a real browser.
import { expect, test, type Page } from '@playwright/test';

const shot = (name: string): string => `docs/screenshots/avatar-${name}.png`;

async function open(page: Page): Promise<void> {
  await page.goto('/profile.html');
  await page.waitForFunction(() => !!window.PimAvatar);
}

test('every tone keeps its lines darker than the fill, skin out of the darkest range, and the column limits', async ({ page }) => {
  await open(page);
  const report = await page.evaluate(async () => {
    const A = window.PimAvatar!;
    await document.fonts.ready;
    const faces = [
      { v: 4, hair: 18, beard: 4, glass: 1, lines: 1, freckles: 1 },
      { v: 4, hair: 22, glass: 3, earring: 1, bindi: 1 },
      { v: 4, hair: 7, beard: 6, glass: 4, hat: 1, aids: 1 },
    ];
    const bad: string[] = [];
    const cols: Record<number, number> = {};
    let skinMax = 0, lineCells = 0;
    for (let shade = 1; shade <= 7; shade++) {
      for (const f of faces) {
        for (const size of [40, 400]) {
          const cv = document.createElement('canvas');
          const L = A.draw(cv, { ...f, shade }, size, { dpr: 3 })!;
          cols[size] = Math.max(cols[size] ?? 0, L.cols);
          for (const row of L.cells) for (const c of row) {
            if (c.line) {
              lineCells++;
              if (c.ink + 1e-6 < Math.min(0.97, c.fill + 0.16)) bad.push(`shade ${shade} ${size}px ${c.part} "${c.ch}" ink ${c.ink.toFixed(2)} fill ${c.fill.toFixed(2)}`);
            }
            if (c.skin) skinMax = Math.max(skinMax, c.ink);
          }
        }
      }
    }
    return { bad: bad.slice(0, 5), cols, skinMax, lineCells };
  });
  expect(report.bad).toEqual([]);
  expect(report.lineCells).toBeGreaterThan(100);
  expect(report.cols[40]).toBeLessThanOrEqual(40);
  expect(report.cols[400]).toBeLessThanOrEqual(60);
  expect(report.cols[400]).toBeGreaterThan(report.cols[40]);
  expect(report.skinMax).toBeLessThan(0.6);
});

test('low detail has no skin ink, an old face draws as version 4, and bad sizes draw nothing', async ({ page }) => {
  await open(page);
  const r = await page.evaluate(() => {
    const A = window.PimAvatar!;
    const cv = document.createElement('canvas');
    const L = A.draw(cv, { v: 4, det: 1, shade: 7, hair: 11, beard: 4, glass: 2, bindi: 1, aids: 1 }, 400, { dpr: 1 })!;
    const cells = L.cells.flat();
    const parts = new Set(cells.filter((c) => c.ch !== ' ').map((c) => c.part));
    const skinInk = cells.filter((c) => c.skin && c.ch !== ' ').length;
    // A first-version face: hair 4 (Waves then) is Curls now, and shade 2 is Medium.
    const oldGrid = A.grid({ hair: 4, shade: 2 }).rows.join('\n');
    const newGrid = A.grid({ v: 4, hair: 5, shade: 4, hairc: 1 }).rows.join('\n');
    const zero = document.createElement('canvas');
    const none = A.draw(zero, { v: 4 }, 0);
    const big = document.createElement('canvas');
    A.draw(big, { v: 4 }, 100, { dpr: 5 });
    return { skinInk, parts: [...parts].sort(), same: oldGrid === newGrid, none, zero: [zero.width, zero.height], big: big.width };
  });
  expect(r.skinInk).toBe(0);
  expect(r.parts).toEqual(expect.arrayContaining(['hair', 'beard', 'glass', 'face']));
  expect(r.same).toBe(true);
  expect(r.none).toBeNull();
  expect(r.zero).toEqual([0, 0]);
  expect(r.big).toBe(300);
});

test('a face in a font the site does not offer is drawn in Pim Display, and fonts load into fresh measures', async ({ page }) => {
  await open(page);
  const r = await page.evaluate(async () => {
    const A = window.PimAvatar!;
    const odd = A.grid({ v: 4, font: 'Comic Sans MS', wt: 1000 });
    await A.fonts({ v: 4, font: 'Lora', wt: 700 });
    const lora = A.grid({ v: 4, font: 'Lora', wt: 700 });
    return { odd: [odd.font, odd.wt], lora: [lora.font, lora.wt], loaded: document.fonts.check('700 20px "Lora"') };
  });
  expect(r.odd).toEqual(['Pim Display', 400]);
  expect(r.lora).toEqual(['Lora', 700]);
  expect(r.loaded).toBe(true);
});

test('the living face moves only while a part has a motion, and rests with reduced motion', async ({ page }) => {
  await open(page);
  await page.evaluate(() => {
    const A = window.PimAvatar!;
    const host = document.createElement('div');
    host.id = 'faces';
    document.body.prepend(host);
    host.append(A.el({ v: 4, hair: 17, glass: 1, shade: 5, pf: { hair: { m: 1 }, glass: { m: 1 } } }, 240));
    host.append(A.el({ v: 4, hair: 21, beard: 1, shade: 2, hairc: 3 }, 240));
    host.append(A.el({ v: 4, hair: 9, shade: 7, beard: 3 }, 56));
  });
  const moving = page.locator('#faces .pav').first();
  // A moving face sends frames that say it moves on; a still one does not.
  const seen = await moving.evaluate((el) => new Promise<boolean>((res) => el.addEventListener('pav:frame', (e) => res((e as CustomEvent).detail.moving), { once: true })));
  expect(seen).toBe(true);
  await page.locator('#faces').screenshot({ path: shot('faces') });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const still = await page.evaluate(async () => {
    await window.PimAvatar!.fonts({ v: 4 });
    const el = window.PimAvatar!.el({ v: 4, pf: { eyes: { m: 3 }, face: { m: 1 } } }, 120);
    document.body.append(el);
    let frames = 0;
    el.addEventListener('pav:frame', (e) => { if ((e as CustomEvent).detail.moving) frames++; });
    return new Promise<[number, string]>((res) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => res([frames, el.querySelector('canvas')!.style.transform])))));
  });
  expect(still).toEqual([0, '']);
});
