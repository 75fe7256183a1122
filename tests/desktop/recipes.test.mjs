// Motion recipes in the application's own engine: the checks give the same
// answers as in Node and Chromium, and recipes play on the motion engine's SVG
// letters and on letter boxes with the Web Animations WebKit has.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'vite';
import { launch, until, ORIGIN, ROOT } from './harness.mjs';

async function bundle(entry, name) {
  const out = await build({
    configFile: false,
    root: ROOT,
    logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry: join(ROOT, entry), formats: ['iife'], name } },
  });
  return (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;
}

let app;
before(async () => {
  const scripts = [
    readFileSync(join(ROOT, 'shared/house/glyphs.js'), 'utf8'),
    readFileSync(join(ROOT, 'site/recipes/house.js'), 'utf8'),
    await bundle('shared/motion/index.ts', 'KernwellMotion'),
    await bundle('site/recipes/index.ts', 'KernwellRecipes'),
  ];
  app = await launch();
  await app.driver.get(`${ORIGIN}/styleguide.html`);
  await until(app.driver, 'return document.readyState === "complete"', 15000);
  for (const code of scripts) await app.driver.executeScript(code);
  await app.driver.executeScript(`
    document.body.innerHTML = '<h1 id="word" style="font-size:40px;width:600px"></h1><p id="boxes" style="font-size:30px"></p>';
    document.getElementById('word').innerHTML = PimMotion.still(PimMotion.layout('hello', PimMotion.pimSource()));
    for (const ch of 'ink') {
      const box = document.createElement('span');
      box.className = 'box';
      box.style.display = 'inline-block';
      box.innerHTML = '<svg viewBox="0 0 100 100" width="30" height="30"><g data-pim-weight stroke-width="50" stroke="currentColor"><path d="M10 90L90 10"/></g></svg>';
      document.getElementById('boxes').append(box);
    }`);
});
after(async () => {
  await app?.quit();
});

test('the checks answer as they do elsewhere', async () => {
  const r = await app.driver.executeScript(`
    const R = window.PimRecipes, H = window.PIM_RECIPES;
    const drift = H.find((x) => x.id === 'drift-up');
    const copy = (keys, more) => Object.assign({}, drift, { id: 'my-copy', name: 'Copy', keys }, more);
    return {
      version: window.PIM_RECIPES_VERSION,
      failing: H.filter((x) => !R.check(x, H).ok).map((x) => x.id),
      pins: [
        R.distance(drift, copy(drift.keys, { duration: 1800, stagger: 120 })),
        R.distance(drift, copy([{ t: 0, y: 0.8, o: 0 }, { t: 1 }])),
        R.distance(drift, copy([{ t: 0, x: 0.4, o: 0 }, { t: 1 }])),
      ],
      signature: R.signature(drift),
      gap: R.validate(copy([{ t: 0, y: 0.4, o: 0 }, { t: 0.28, y: 0.1 }, { t: 0.3 }, { t: 1 }])),
    };`);
  assert.deepEqual(r, { version: 2, failing: [], pins: [0, 0.222, 0.571], signature: '14201701', gap: [] });
});

test('plays on the engine\'s SVG letters: ids, delays, keyframes and the foot as origin', async () => {
  const seen = await app.driver.executeScript(`
    const letters = Array.from(document.querySelectorAll('#word g.L'));
    const heavy = PIM_RECIPES.find((x) => x.id === 'heavy');
    const started = PimRecipes.play(document.getElementById('word'), heavy, letters);
    return started.map((a) => {
      const e = a.effect, t = e.getTiming(), k = e.getKeyframes();
      return { id: a.id, delay: t.delay, duration: t.duration, fill: t.fill, state: a.playState,
        transforms: k.map((f) => f.transform), widths: k.map((f) => f.strokeWidth),
        box: getComputedStyle(e.target).transformBox, origin: e.target.style.transformOrigin };
    });`);
  assert.equal(seen.length, 5);
  assert.deepEqual(seen.map((s) => s.delay), [90, 30, 0, 60, 120]);
  for (const s of seen) {
    assert.equal(s.id, 'pim-recipe');
    assert.equal(s.duration, 600);
    assert.equal(s.fill, 'backwards');
    assert.equal(s.box, 'fill-box');
    assert.equal(s.origin, '50% 100%');
    assert.match(s.transforms[1], /^translate\(0px, -3\.2px\) rotate\(0deg\) scale\(1\)$/);
    assert.equal(s.widths.length, 3);
  }
});

test('a 3D recipe carries its perspective, and a letter box\'s weight group gets its own animation', async () => {
  const seen = await app.driver.executeScript(`
    const boxes = Array.from(document.querySelectorAll('#boxes .box'));
    const breathe = PIM_RECIPES.find((x) => x.id === 'breathe');
    const flip = PIM_RECIPES.find((x) => x.id === 'flip-up');
    const weights = PimRecipes.play(document.getElementById('boxes'), breathe, boxes, { id: 'b' });
    const flips = PimRecipes.play(document.getElementById('boxes'), flip, boxes, { id: 'f' });
    return {
      weights: weights.map((a) => [a.effect.target.hasAttribute('data-pim-weight'), a.effect.getKeyframes().map((f) => f.strokeWidth || null)]),
      flip: flips[0].effect.getKeyframes()[0].transform,
    };`);
  assert.deepEqual(seen.weights.filter(([w]) => w).map(([, f]) => f), Array(3).fill(['50px', '60px', '50px']));
  // WebKit writes translate(0px, 0px) back as translate(0px).
  assert.match(seen.flip, /^perspective\(240px\) translate\(0px(, 0px)?\) translateZ\(0px\) rotateX\(-72deg\) rotateY\(0deg\) rotate\(0deg\) scale\(1\)$/);
});
