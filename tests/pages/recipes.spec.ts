import { test, expect, type Page } from '@playwright/test';
import { build } from 'vite';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { PimMotionApi } from '../../shared/motion/types';
import type { PimRecipesApi, Recipe } from '../../site/recipes/types';

// Recipes played in Chromium on the letters the library draws: the motion
// engine's SVG letter groups, live-text spans, and 3D letter boxes whose
// stroke width lives on a group inside.

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
let scripts = '';

async function bundle(entry: string, name: string): Promise<string> {
  const out = await build({
    configFile: false,
    root: ROOT,
    logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry: join(ROOT, entry), formats: ['iife'], name } },
  });
  const first = (Array.isArray(out) ? out[0] : out) as { output: Array<{ type: string; code?: string }> };
  return first.output.find((o) => o.type === 'chunk')!.code!;
}

test.beforeAll(async () => {
  scripts = [
    readFileSync(join(ROOT, 'shared/house/glyphs.js'), 'utf8'),
    readFileSync(join(ROOT, 'site/recipes/house.js'), 'utf8'),
    await bundle('shared/motion/index.ts', 'KernwellMotion'),
    await bundle('site/recipes/index.ts', 'KernwellRecipes'),
  ].join('\n;\n');
});

type Win = Window & { PimMotion: PimMotionApi; PimRecipes: PimRecipesApi; PIM_RECIPES: Recipe[] };

/** A page with a word drawn three ways: SVG letter groups, spans, and letter boxes with a face group. */
async function open(page: Page): Promise<void> {
  await page.setContent(`<!doctype html><html><body style="margin:0">
    <h1 id="svg" style="font-size:40px;margin:20px"></h1>
    <p id="spans" style="font-size:20px;margin:20px"><span>k</span><span>e</span><span>r</span><span>n</span></p>
    <p id="boxes" style="font-size:30px;margin:20px"></p>
  </body></html>`);
  await page.addScriptTag({ content: scripts });
  await page.evaluate(() => {
    const w = window as unknown as Win;
    document.getElementById('svg')!.innerHTML = w.PimMotion.still(w.PimMotion.layout('hello', w.PimMotion.pimSource()));
    const boxes = document.getElementById('boxes')!;
    for (const ch of 'ink') {
      const box = document.createElement('span');
      box.className = 'box';
      box.style.display = 'inline-block';
      box.innerHTML = `<svg viewBox="0 0 100 100" width="30" height="30"><g stroke-width="40" class="back"><path d="M10 10L90 90"/></g><g data-pim-weight stroke-width="50" stroke="currentColor"><path d="M10 90L90 10"/></g></svg>`;
      box.dataset.ch = ch;
      boxes.append(box);
    }
  });
}

interface Seen {
  id: string;
  target: string;
  delay: number;
  duration: number;
  iterations: number;
  fill: string;
  frames: Array<Record<string, string | number | null>>;
}

/** Plays a house recipe (with changes) on one kind of letters and reads back every animation started. */
async function play(page: Page, id: string, where: string, changes: object = {}, options: object = {}, pick?: number[]): Promise<Seen[]> {
  return page.evaluate(
    ([id, where, changes, options, pick]) => {
      const w = window as unknown as Win;
      const recipe = { ...w.PIM_RECIPES.find((r) => r.id === id)!, ...(changes as object) } as Recipe;
      const host = document.getElementById(where as string)!;
      let letters = Array.from(host.querySelectorAll(where === 'svg' ? 'g.L' : where === 'spans' ? 'span' : '.box'));
      if (pick) letters = (pick as number[]).map((i) => letters[i]);
      const started = w.PimRecipes.play(host, recipe, letters, options as object);
      return started.map((a) => {
        const effect = a.effect as KeyframeEffect;
        const timing = effect.getTiming();
        const el = effect.target as Element;
        return {
          id: a.id,
          target: el.matches('g.L') ? `L${el.getAttribute('data-i')}` : el.matches('[data-pim-weight]') ? 'weight' : el.matches('.box') ? `box-${(el as HTMLElement).dataset.ch}` : `span-${el.textContent}`,
          delay: timing.delay as number,
          duration: timing.duration as number,
          iterations: timing.iterations as number,
          fill: timing.fill as string,
          frames: effect.getKeyframes().map((k) => ({ offset: k.offset, easing: k.easing, opacity: (k.opacity as string) ?? null, transform: (k.transform as string) ?? null, strokeWidth: (k.strokeWidth as string) ?? null })),
        };
      });
    },
    [id, where, changes, options, pick ?? null] as const,
  );
}

test.describe('playing a recipe', () => {
  test.beforeEach(async ({ page }) => open(page));

  test('on SVG letter groups: one animation a letter, its id, keyframes, delays and fill', async ({ page }) => {
    const seen = await play(page, 'drift-up', 'svg');
    expect(seen.map((s) => s.target)).toEqual(['L0', 'L1', 'L2', 'L3', 'L4']);
    expect(seen.map((s) => s.delay)).toEqual([0, 60, 120, 180, 240]);
    for (const s of seen) {
      expect(s).toMatchObject({ id: 'pim-recipe', duration: 900, iterations: 1, fill: 'backwards' });
      expect(s.frames.map((f) => [f.offset, f.easing, f.opacity])).toEqual([[0, 'cubic-bezier(0.2, 0.7, 0.2, 1)', '0'], [1, 'cubic-bezier(0.2, 0.7, 0.2, 1)', '1']]);
      // 0.4 em down at 40 px to the em.
      expect(s.frames[0].transform).toBe('translate(0px, 16px) rotate(0deg) scale(1)');
      expect(s.frames[1].transform).toBe('translate(0px, 0px) rotate(0deg) scale(1)');
    }
    const origin = await page.evaluate(() => {
      const g = document.querySelector('#svg g.L') as SVGGElement;
      return [g.style.transformBox, g.style.transformOrigin];
    });
    expect(origin).toEqual(['fill-box', '50% 100%']);
  });

  test('weighs SVG letters by their own stroke width, and turns them in the order asked', async ({ page }) => {
    const width = await page.evaluate(() => Number(document.querySelector('#svg g.L')!.getAttribute('stroke-width')));
    const seen = await play(page, 'heavy', 'svg');
    expect(seen.map((s) => s.delay)).toEqual([3 * 30, 1 * 30, 0, 2 * 30, 4 * 30]);
    expect(seen[0].frames.map((f) => f.strokeWidth)).toEqual([`${width}px`, `${Math.round(width * 1.8 * 10) / 10}px`, `${width}px`]);
    expect(seen[0].frames[1].transform).toBe('translate(0px, -3.2px) rotate(0deg) scale(1)');
  });

  test('ranks a subset among itself, adds an extra delay, and loops a loop', async ({ page }) => {
    const seen = await play(page, 'tilt-wave', 'svg', { order: 'reverse' }, { indexes: [0, 1, 2], count: 3, delay: 500, id: 'near' }, [1, 2, 3]);
    expect(seen.map((s) => [s.target, s.delay, s.iterations, s.id])).toEqual([
      ['L1', 500 + 2 * 90, Infinity, 'near'],
      ['L2', 500 + 90, Infinity, 'near'],
      ['L3', 500, Infinity, 'near'],
    ]);
  });

  test('cancels a running play with the same id, and leaves other ids playing', async ({ page }) => {
    const states = await page.evaluate(() => {
      const w = window as unknown as Win;
      const letters = Array.from(document.querySelectorAll('#svg g.L'));
      const jump = w.PIM_RECIPES.find((r) => r.id === 'jump')!;
      const first = w.PimRecipes.play(null, jump, letters);
      const other = w.PimRecipes.play(null, jump, letters, { id: 'other' });
      const second = w.PimRecipes.play(null, jump, letters);
      return [first, other, second].map((list) => list.map((a) => a.playState));
    });
    expect(states[0].every((s) => s === 'idle')).toBe(true);
    expect(states[1].every((s) => s === 'running')).toBe(true);
    expect(states[2].every((s) => s === 'running')).toBe(true);
  });

  test('in 3D on spans: the perspective is round(view × em) px before every pose', async ({ page }) => {
    const seen = await play(page, 'flip-up', 'spans');
    expect(seen.map((s) => s.target)).toEqual(['span-k', 'span-e', 'span-r', 'span-n']);
    expect(seen[0].frames.map((f) => f.transform)).toEqual([
      'perspective(160px) translate(0px, 0px) translateZ(0px) rotateX(-72deg) rotateY(0deg) rotate(0deg) scale(1)',
      'perspective(160px) translate(0px, 0px) translateZ(0px) rotateX(6deg) rotateY(0deg) rotate(0deg) scale(1)',
      'perspective(160px) translate(0px, 0px) translateZ(0px) rotateX(0deg) rotateY(0deg) rotate(0deg) scale(1)',
    ]);
    expect(seen[0].frames.every((f) => f.strokeWidth === null)).toBe(true);
    const far = await play(page, 'swing-in', 'spans', { view: 12.5 });
    // 12.5 em at 20 px; z -1.2 em toward the back.
    expect(far[0].frames[0].transform).toBe('perspective(250px) translate(0px, 0px) translateZ(-24px) rotateX(0deg) rotateY(70deg) rotate(0deg) scale(1)');
  });

  test('gives the weight group of a letter box its own animation with the same timing', async ({ page }) => {
    const seen = await play(page, 'breathe', 'boxes');
    expect(seen.map((s) => s.target)).toEqual(['box-i', 'weight', 'box-n', 'weight', 'box-k', 'weight']);
    for (let i = 0; i < seen.length; i += 2) {
      const [box, weight] = [seen[i], seen[i + 1]];
      expect(weight).toMatchObject({ id: box.id, delay: box.delay, duration: 1100, iterations: 1, fill: 'backwards' });
      expect(weight.frames.map((f) => [f.offset, f.strokeWidth])).toEqual([[0, '50px'], [0.5, '60px'], [1, '50px']]);
      expect(box.frames.every((f) => f.strokeWidth === null)).toBe(true);
    }
    // A recipe that never changes the weight leaves the group alone.
    expect((await play(page, 'jump', 'boxes')).map((s) => s.target)).toEqual(['box-i', 'box-n', 'box-k']);
  });

  test('cancels the weight group\'s play with the letter\'s', async ({ page }) => {
    const states = await page.evaluate(() => {
      const w = window as unknown as Win;
      const boxes = Array.from(document.querySelectorAll('#boxes .box'));
      const breathe = w.PIM_RECIPES.find((r) => r.id === 'breathe')!;
      const first = w.PimRecipes.play(null, breathe, boxes);
      w.PimRecipes.play(null, breathe, boxes);
      return first.map((a) => a.playState);
    });
    expect(states).toEqual(Array(6).fill('idle'));
  });

  test('reads 16 px to the em when the element has no size to read, and nothing without letters', async ({ page }) => {
    const seen = await play(page, 'drift-up', 'svg', {}, {});
    expect(seen).toHaveLength(5);
    const without = await page.evaluate(() => {
      const w = window as unknown as Win;
      const r = w.PIM_RECIPES[0];
      const letters = Array.from(document.querySelectorAll('#spans span'));
      const none = w.PimRecipes.play(document.body, r, []).length;
      const a = w.PimRecipes.play(null, r, letters.slice(0, 1))[0];
      return [none, ((a.effect as KeyframeEffect).getKeyframes()[0].transform as string)];
    });
    expect(without).toEqual([0, 'translate(0px, 6.4px) rotate(0deg) scale(1)']);
  });
});

test('with reduced motion nothing starts', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await open(page);
  const result = await page.evaluate(() => {
    const w = window as unknown as Win;
    const started = w.PIM_RECIPES.map((r) => w.PimRecipes.play(document.getElementById('svg'), r, Array.from(document.querySelectorAll('#svg g.L'))).length);
    return { started, running: document.getAnimations().length };
  });
  expect(result.started.every((n) => n === 0)).toBe(true);
  expect(result.running).toBe(0);
});

test('a 3D recipe looks tilted back mid-play', async ({ page }, info) => {
  await open(page);
  await page.evaluate(() => {
    const w = window as unknown as Win;
    const r = w.PIM_RECIPES.find((x) => x.id === 'flip-up')!;
    for (const a of w.PimRecipes.play(document.getElementById('svg'), r, Array.from(document.querySelectorAll('#svg g.L')))) {
      a.pause();
      a.currentTime = 400;
    }
  });
  await page.locator('#svg').screenshot({ path: info.outputPath('flip-up.png') });
  const heights = await page.evaluate(() => Array.from(document.querySelectorAll('#svg g.L')).map((g) => Math.round(g.getBoundingClientRect().height)));
  const still = await page.evaluate(() => {
    for (const a of document.getAnimations()) a.cancel();
    return Array.from(document.querySelectorAll('#svg g.L')).map((g) => Math.round(g.getBoundingClientRect().height));
  });
  // Tilted back about their feet, the letters are shorter than at rest.
  heights.forEach((h, i) => expect(h).toBeLessThan(still[i]));
});
