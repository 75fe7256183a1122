import { test, expect, type Page } from '@playwright/test';
import { build } from 'vite';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DISPLAY, NIB, TEXTURA } from '../../shared/motion/fixtures/fonts';
import { PROJECT } from '../../shared/motion/fixtures/project';
import type { PimMotionApi } from '../../shared/motion/types';

// The motion engine as the pages load it, in Chromium: every preset of every
// house font blank at its start where it starts blank, finished at its end,
// and the same word a standalone file draws in other renderers.

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const FONTS = ['display', 'nib', 'textura'] as const;
const PRESETS = ['write', 'ink', 'weight', 'wave', 'bounce', 'rise', 'type'] as const;
const STARTS_BLANK = new Set(['write', 'ink', 'bounce', 'rise', 'type']);

let engine = '';
let data = '';

test.beforeAll(async () => {
  const out = await build({
    configFile: false,
    root: ROOT,
    logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry: join(ROOT, 'shared/motion/index.ts'), formats: ['iife'], name: 'KernwellMotion' } },
  });
  const first = (Array.isArray(out) ? out[0] : out) as { output: Array<{ type: string; code?: string }> };
  engine = first.output.find((o) => o.type === 'chunk')!.code!;
  // The house fonts' own data when it is there, else small fixtures in the same format.
  const glyphs = join(ROOT, 'shared/house/glyphs.js');
  const nib = join(ROOT, 'shared/house/nib.js');
  const textura = join(ROOT, 'shared/house/textura.js');
  data =
    existsSync(glyphs) && existsSync(nib) && existsSync(textura)
      ? [glyphs, nib, textura].map((f) => readFileSync(f, 'utf8')).join('\n')
      : `window.PIM_GLYPHS=${JSON.stringify(DISPLAY)};window.PIM_NIB=${JSON.stringify(NIB)};window.PIM_TEXTURA=${JSON.stringify(TEXTURA)};`;
});

type Win = Window & { PimMotion: PimMotionApi };

async function open(page: Page): Promise<void> {
  await page.setContent('<!doctype html><html><body style="margin:0;background:#fff;color:#000"><style>.nocaret .caret{display:none}</style><div id="stage" style="width:1200px;padding:20px"></div></body></html>');
  await page.addScriptTag({ content: data });
  await page.addScriptTag({ content: engine });
}

/** Dark pixels in a PNG, counted by the page's own image decoder. */
async function ink(page: Page, png: Buffer): Promise<number> {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d')!;
    g.fillStyle = '#fff';
    g.fillRect(0, 0, bmp.width, bmp.height);
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    let n = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] < 384) n++;
    return n;
  }, png.toString('base64'));
}

/** Places an SVG of the words on the stage and returns its result. */
async function place(page: Page, font: string, text: string, settings: object | null): Promise<{ duration: number }> {
  return page.evaluate(
    ([font, text, settings]) => {
      const M = (window as unknown as Win).PimMotion;
      const L = M.layout(text as string, M.houseSource(font as string));
      const stage = document.getElementById('stage')!;
      const r = settings ? M.svg(L, settings as object) : { html: M.still(L), duration: 0 };
      stage.innerHTML = r.html;
      const svg = stage.querySelector('svg')!;
      svg.style.width = '100%';
      svg.style.height = 'auto';
      return { duration: r.duration };
    },
    [font, text, settings] as const,
  );
}

const letters = (page: Page) => page.locator('#stage svg > g').first();

for (const font of FONTS) {
  test(`${font}: every preset is blank at 0 ms where it starts blank and finished at its end`, async ({ page }) => {
    await open(page);
    // The typewriter's caret is not the word: it is checked on its own below.
    await page.evaluate(() => document.getElementById('stage')!.classList.add('nocaret'));
    const text = font === 'textura' ? 'Tell hello world' : 'hello world';
    await place(page, font, text, null);
    const still = await ink(page, await letters(page).screenshot());
    expect(still).toBeGreaterThan(2000);
    for (const preset of PRESETS) {
      const r = await place(page, font, text, { preset });
      await page.evaluate((t) => (window as unknown as Win).PimMotion.scrub(document.getElementById('stage'), t), 0);
      const start = await ink(page, await letters(page).screenshot());
      if (STARTS_BLANK.has(preset)) expect(start, `${preset} at 0 ms`).toBe(0);
      else expect(Math.abs(start - still), `${preset} at 0 ms`).toBeLessThanOrEqual(still * 0.01);
      await page.evaluate((t) => (window as unknown as Win).PimMotion.scrub(document.getElementById('stage'), t), r.duration);
      const end = await ink(page, await letters(page).screenshot());
      expect(Math.abs(end - still), `${preset} at its end`).toBeLessThanOrEqual(still * 0.01);
    }
  });
}

test('a person\'s drawings, pen strokes and a shape with a hole, are written on through the studio source', async ({ page }) => {
  await open(page);
  const draw = (settings: object | null) =>
    page.evaluate(
      ([project, settings]) => {
        const M = (window as unknown as Win).PimMotion;
        const L = M.layout('noun', M.studioSource(project as object)!);
        const stage = document.getElementById('stage')!;
        const r = settings ? M.svg(L, settings as object) : { html: M.still(L), duration: 0 };
        stage.innerHTML = r.html;
        const svg = stage.querySelector('svg')!;
        svg.style.width = '600px';
        return { duration: r.duration, letters: L.letters.length };
      },
      [PROJECT, settings] as const,
    );
  expect((await draw(null)).letters).toBe(4);
  const still = await ink(page, await letters(page).screenshot());
  const r = await draw({ preset: 'write', duration: 2000 });
  const scrub = (t: number) => page.evaluate((t) => (window as unknown as Win).PimMotion.scrub(document.getElementById('stage'), t), t);
  await scrub(0);
  expect(await ink(page, await letters(page).screenshot())).toBe(0);
  await scrub(r.duration / 2);
  const half = await ink(page, await letters(page).screenshot());
  expect(half).toBeGreaterThan(0);
  expect(half).toBeLessThan(still);
  await scrub(r.duration);
  expect(Math.abs((await ink(page, await letters(page).screenshot())) - still)).toBeLessThanOrEqual(still * 0.01);
});

test('a looping word scrubbed to its duration shows finished, and replay starts it again', async ({ page }) => {
  await open(page);
  await place(page, 'display', 'hello', null);
  const still = await ink(page, await letters(page).screenshot());
  for (const preset of ['write', 'ink', 'weight', 'bounce']) {
    const r = await place(page, 'display', 'hello', { preset, loop: true });
    await page.evaluate((t) => (window as unknown as Win).PimMotion.scrub(document.getElementById('stage'), t), r.duration);
    const end = await ink(page, await letters(page).screenshot());
    expect(Math.abs(end - still), preset).toBeLessThanOrEqual(still * 0.01);
  }
  const times = await page.evaluate(() => {
    const stage = document.getElementById('stage')!;
    (window as unknown as Win).PimMotion.replay(stage);
    return stage.getAnimations({ subtree: true }).map((a) => [a.playState, Number(a.currentTime)]);
  });
  expect(times.length).toBeGreaterThan(0);
  for (const [state, t] of times) {
    expect(state).toBe('running');
    expect(t).toBeLessThan(100);
  }
});

test('with reduced motion every element rests finished: letters in place and the caret after the last letter', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await open(page);
  await place(page, 'display', 'hello', null);
  const still = await ink(page, await letters(page).screenshot());
  for (const preset of PRESETS) {
    await place(page, 'display', 'hello', { preset });
    const now = await ink(page, await letters(page).screenshot());
    expect(Math.abs(now - still), preset).toBeLessThanOrEqual(still * 0.01);
  }
  const caret = await page.evaluate(() => {
    const g = document.querySelector('#stage .caret') as SVGGElement;
    const rect = g.querySelector('rect')!;
    const lettersBox = (document.querySelector('#stage svg > g') as SVGGElement).getBBox();
    return { x: g.getBBox().x + g.transform.baseVal.consolidate()!.matrix.e, right: lettersBox.x + lettersBox.width, opacity: getComputedStyle(rect).opacity, running: document.getAnimations().length };
  });
  expect(caret.x).toBeGreaterThan(caret.right);
  expect(caret.opacity).toBe('1');
  expect(caret.running).toBe(0);
});

test('standalone files are well-formed XML and other renderers draw the finished word', async ({ page }) => {
  await open(page);
  const dir = mkdtempSync(join(tmpdir(), 'kw-motion-'));
  try {
    for (const font of FONTS) {
      const files = await page.evaluate((font) => {
        const M = (window as unknown as Win).PimMotion;
        const L = M.layout('hello world', M.houseSource(font));
        const out: Record<string, string> = { still: M.still(L).replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" ') };
        for (const p of Object.keys(M.PRESETS)) out[p] = M.svg(L, { preset: p, standalone: true, color: '#102030' }).html;
        return out;
      }, font);
      const drawn: Record<string, number> = {};
      for (const [name, svg] of Object.entries(files)) {
        const file = join(dir, `${font}-${name}.svg`);
        writeFileSync(file, svg);
        execFileSync('xmllint', ['--noout', file]);
        const png = execFileSync('rsvg-convert', ['-w', '1000', '-b', 'white', file]);
        drawn[name] = await ink(page, png);
        if (name === 'type') {
          // The caret stands after the word; the word itself is drawn as the still one.
          const bare = svg.replace(/<g class="caret".*?<\/g>/, '');
          expect(bare).not.toBe(svg);
          writeFileSync(file, bare);
          drawn.typeCaret = drawn.type;
          drawn.type = await ink(page, execFileSync('rsvg-convert', ['-w', '1000', '-b', 'white', file]));
        }
      }
      expect(drawn.typeCaret).toBeGreaterThan(drawn.type);
      expect(drawn.still).toBeGreaterThan(2000);
      for (const p of PRESETS) expect(Math.abs(drawn[p] - drawn.still), `${font} ${p}`).toBeLessThanOrEqual(drawn.still * 0.02);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('two standalone files made on different pages keep their own styles on one page', async ({ page }) => {
  const make = async (preset: string) => {
    await open(page);
    return page.evaluate((preset) => {
      const M = (window as unknown as Win).PimMotion;
      return M.svg(M.layout('hi'), { preset, standalone: true, duration: 1000, stagger: 0 }).html;
    }, preset);
  };
  // Each file is the first its page made, as two exports from two sessions would be.
  const a = await make('weight');
  const b = await make('ink');
  await open(page);
  const widths = await page.evaluate((html) => {
    const stage = document.getElementById('stage')!;
    stage.innerHTML = html;
    (window as unknown as Win).PimMotion.scrub(stage, 500);
    return [...stage.querySelectorAll('svg')].map((s) => getComputedStyle(s.querySelector('.L')!).strokeWidth);
  }, a + b);
  // Weight is at its thickest half way; ink, still growing, is thinner than that.
  expect(widths[0]).toBe('156px');
  expect(parseFloat(widths[1])).toBeLessThan(127);
  expect(parseFloat(widths[1])).toBeGreaterThan(0);
});
