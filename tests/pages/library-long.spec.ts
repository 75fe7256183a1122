import { test, expect } from '@playwright/test';
import { letters, plain, type LibWin } from './library-support';

// Long words in the public motion library: drawn a part at a time, their
// moves on one clock and alive only around their own stretch of the cycle, and
// past a limit left as plain text with a word on the console.

/** A word of n characters, a space now and then. */
const word = (n: number): string => {
  const a = 'etaoinshrdlu';
  let s = '';
  for (let i = 0; s.length < n; i++) s += i % 6 === 5 ? ' ' : a[(i * 5) % a.length];
  return s.slice(0, n).trim().padEnd(n, 'e');
};

test('a long word goes in a part at a time, on one clock, with only the moves near their turn alive', async ({ page }) => {
  await page.addInitScript(() => {
    // Counts the frames in which letters were added to the word.
    const w = window as unknown as { parts: number; peak: number };
    w.parts = 0;
    w.peak = 0;
    let seen = 0;
    const look = () => {
      const el = document.getElementById('w');
      const n = el ? el.querySelectorAll('g.L').length : 0;
      if (n > seen) {
        w.parts++;
        seen = n;
      }
      if (el) w.peak = Math.max(w.peak, el.getAnimations({ subtree: true }).length);
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  const p = await plain(page, `<h1 id="w" data-pim="write" data-pim-play="load" data-pim-stagger="20">${word(1200)}</h1>`);
  const drawn = await page.evaluate(async () => {
    const w = window as unknown as LibWin;
    const el = document.getElementById('w')!;
    const l = await w.kernwell.ready(el);
    const M = w.kernwell.motion;
    const engine = M.layout(el.getAttribute('aria-label')!);
    const t = document.createElement('template');
    t.innerHTML = M.svg(engine, { preset: 'write', stagger: 20 }).html;
    const anims = el.getAnimations({ subtree: true });
    return {
      letters: l ? l.length : 0,
      expected: engine.letters.length,
      same: [...el.querySelectorAll('path')].map((x) => x.getAttribute('d')).join() === [...t.content.querySelectorAll('path')].map((x) => x.getAttribute('d')).join(),
      starts: new Set(anims.map((a) => String(a.startTime))).size,
      svgs: el.querySelectorAll('svg').length,
    };
  });
  expect(drawn.letters).toBe(drawn.expected);
  expect(drawn.same, 'the engine\'s own path data').toBe(true);
  expect(drawn.svgs).toBe(1);
  const w = await page.evaluate(() => { const x = window as unknown as { parts: number; peak: number }; return { parts: x.parts, peak: x.peak }; });
  expect(w.parts, 'letters went in over several frames').toBeGreaterThan(2);
  expect(drawn.starts, 'every move keeps the first one\'s clock').toBeLessThanOrEqual(1);
  // A thousand letters and twice as many strokes; only the strokes about to be written, and being written, animate.
  expect(w.peak).toBeGreaterThan(0);
  expect(w.peak).toBeLessThan(drawn.expected / 4);
  expect(p.warnings).toEqual([]);
});

test('a long word finishes written, each stroke at rest, and hover plays it again from its start', async ({ page }) => {
  await plain(page, `<h1 id="w" data-pim="write" data-pim-play="hover" data-pim-duration="300" data-pim-stagger="0">${word(400)}</h1>`);
  expect(await letters(page, 'w')).toBeGreaterThan(160);
  const rest = () =>
    page.evaluate(() => {
      const el = document.getElementById('w')!;
      const paths = [...el.querySelectorAll('path')];
      return { held: paths.filter((x) => x.getAttribute('style')).length, offset: [...new Set(paths.map((x) => getComputedStyle(x).strokeDashoffset))], anims: el.getAnimations({ subtree: true }).length };
    });
  await expect.poll(rest, { timeout: 10_000 }).toEqual({ held: 0, offset: ['0px'], anims: 0 });
  await page.hover('#w');
  await expect.poll(async () => (await rest()).held).toBeGreaterThan(0);
  await expect.poll(rest, { timeout: 10_000 }).toEqual({ held: 0, offset: ['0px'], anims: 0 });
});

test('with reduced motion a long word is drawn finished, nothing held and nothing moving', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await plain(page, `<h1 id="w" data-pim="ink" data-pim-play="load">${word(500)}</h1>`);
  expect(await letters(page, 'w')).toBeGreaterThan(160);
  expect(await page.evaluate(() => {
    const el = document.getElementById('w')!;
    return [el.querySelectorAll('[style*="opacity"]').length, el.getAnimations({ subtree: true }).length];
  })).toEqual([0, 0]);
});

test('a word past 10,000 characters stays plain text and says so once', async ({ page }) => {
  const long = word(10_001);
  const p = await plain(page, `<h1 id="w" data-pim="write" data-pim-play="load">${long}</h1>`);
  expect(await letters(page, 'w')).toBe(0);
  expect(await page.evaluate(() => [document.querySelectorAll('#w svg').length, document.getElementById('w')!.textContent!.length])).toEqual([0, 10_001]);
  expect(p.warnings).toEqual(['kernwell.js: this text is longer than 10000 characters, so it stays plain text. Split it into shorter words or lines.']);
  const mounted = await page.evaluate((text) => {
    const el = (window as unknown as LibWin).kernwell.mount(document.body.appendChild(document.createElement('div')), { text, recipe: 'drift-up' });
    return [el.textContent!.length, el.querySelectorAll('svg').length];
  }, long);
  expect(mounted).toEqual([10_001, 0]);
  expect(p.warnings).toHaveLength(2);
});
