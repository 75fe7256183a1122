import { test, expect, type Page } from '@playwright/test';
import { strokesFile, strokesFileText } from '../../shared/motion-files/strokes';
import { studioSourceOf } from '../../shared/motion/sources';
import type { StudioProject } from '../../shared/motion/types';
import { letters, plain, playing, type LibWin } from './library-support';

// The public motion library on a plain page that loads /kernwell.js: presets,
// recipes in 2D and 3D, shadows, answers, strokes files and mounting.

const numbers = (d: string): number[] => (d.match(/-?\d+(\.\d+)?/g) ?? []).map(Number);

/** The path data of an element's drawing and of the engine's write-on SVG for the same layout. */
async function pathsAndEngine(page: Page, id: string, source: string): Promise<{ drawn: string[]; engine: string[] }> {
  return page.evaluate(({ id, source }) => {
    const w = window as unknown as LibWin;
    const el = document.getElementById(id)!;
    const drawn = [...el.querySelectorAll('path')].map((p) => p.getAttribute('d')!);
    const M = w.kernwell.motion;
    const src = source.startsWith('{') ? M.studioSource(JSON.parse(source)) : M.houseSource(source);
    const t = document.createElement('template');
    t.innerHTML = M.svg(M.layout(el.getAttribute('aria-label')!, src), { preset: 'write' }).html;
    return { drawn, engine: [...t.content.querySelectorAll('path')].map((p) => p.getAttribute('d')!) };
  }, { id, source });
}

test.describe('presets', () => {
  test('a write heading writes itself on in Pim Display once it comes into view, with the engine\'s own path data', async ({ page }) => {
    const p = await plain(page, `<div style="height:1400px"></div><h1 id="w" data-pim="write">hello there</h1>`);
    await page.waitForTimeout(300);
    expect(await page.locator('#w svg').count()).toBe(0);
    await page.evaluate(() => window.scrollTo(0, document.getElementById('w')!.offsetTop - window.innerHeight * 0.95));
    await page.waitForTimeout(300);
    expect(await page.locator('#w svg').count(), 'the bottom 10% of the view does not count').toBe(0);
    await page.locator('#w').scrollIntoViewIfNeeded();
    expect(await letters(page, 'w')).toBe(10);
    const { drawn, engine } = await pathsAndEngine(page, 'w', 'display');
    expect(drawn).toEqual(engine);
    expect(await page.getAttribute('#w', 'aria-label')).toBe('hello there');
    expect(await page.getAttribute('#w svg', 'aria-hidden')).toBe('true');
    expect(await playing(page, '#w')).toBeGreaterThan(0);
    expect(p.warnings).toEqual([]);
  });

  test('settings from the attributes and the motion object, numbers checked', async ({ page }) => {
    await plain(page, `
      <h2 id="a" data-pim="bounce" data-pim-play="load" data-pim-duration="1200" data-pim-stagger="30" data-pim-loop>ab</h2>
      <h2 id="b" data-pim="wave" data-pim-play="load" data-pim-motion='{"duration":"x","stagger":-5,"preset":"rise"}' data-pim-duration="oops">ab</h2>
      <h2 id="c" data-pim="no-such-recipe" data-pim-play="load">ab</h2>`);
    for (const id of ['a', 'b', 'c']) expect(await letters(page, id)).toBe(2);
    const timing = await page.evaluate(() =>
      ['a', 'b', 'c'].map((id) => {
        const anim = document.getElementById(id)!.getAnimations({ subtree: true })[0] as CSSAnimation;
        const t = anim.effect!.getComputedTiming();
        return { name: anim.animationName.replace(/^kwm\w+?k/, 'k'), d: t.duration, it: t.iterations };
      }),
    );
    const written = await page.evaluate(() => {
      const M = (window as unknown as LibWin).kernwell.motion;
      return M.svg(M.layout('ab'), { preset: 'write', duration: 1600, stagger: 60 }).duration;
    });
    // Bounce with 1200 and 30 takes 1230 and rests 1100 as it loops; rise takes its own 700 and 60 apart (the bad numbers left out); an unknown id writes on.
    expect(timing[0]).toMatchObject({ d: 2330, it: Infinity });
    expect(timing[1].d).toBe(760);
    expect(timing[2].d).toBe(written);
    expect(await page.locator('#c .S').count()).toBeGreaterThan(0);
  });

  test('"self" moves the element\'s own font as live text in an inline span', async ({ page }) => {
    await plain(page, `<h2 id="s" data-pim="rise" data-pim-font="self" data-pim-play="load">a b</h2>`);
    expect(await letters(page, 's')).toBe(2);
    expect(await page.evaluate(() => document.querySelector('#s .kw-move')!.tagName)).toBe('SPAN');
  });

  test('hover replays the word on pointer entry', async ({ page }) => {
    await plain(page, `<h2 id="h" data-pim="ink" data-pim-play="hover" data-pim-duration="300">ink</h2>`);
    expect(await letters(page, 'h')).toBe(3);
    await page.waitForTimeout(700);
    expect(await playing(page, '#h')).toBe(0);
    await page.hover('#h');
    expect(await playing(page, '#h')).toBeGreaterThan(0);
  });
});

test.describe('recipes and shadows', () => {
  test('a 2D recipe plays on the still drawing\'s letter groups; a 3D one draws boxes with round(body / 0.03) copies behind each face', async ({ page }) => {
    const body01 = JSON.stringify({ id: 'thick', name: 'Thick', kind: 'motion', on: 'load', duration: 5000, stagger: 40, ease: 'smooth', order: 'forward', body: 0.1, keys: [{ t: 0, ry: 40, o: 0.6 }, { t: 1 }] });
    await plain(page, `
      <h2 id="flat" data-pim="slide-in" data-pim-duration="30000">flat</h2>
      <h2 id="deep" data-pim-recipe='${body01}'>de ep</h2>
      <h2 id="thin" data-pim-recipe='${body01.replace('0.1', '0.3')}'>x</h2>`);
    expect(await letters(page, 'flat')).toBe(4);
    expect(await page.locator('#flat svg').count()).toBe(1);
    // (long, so a slow machine still finds it running)
    await expect.poll(() => page.evaluate(() => document.querySelector('#flat g.L')?.getAnimations()[0]?.id ?? null)).toBe('slide-in');
    expect(await letters(page, 'deep')).toBe(4);
    const deep = await page.evaluate(() =>
      [...document.querySelectorAll('#deep .pim-box')].map((b) => ({
        body: b.querySelectorAll('.pim-body').length,
        groups: b.querySelectorAll('.pim-face g.L').length,
        weight: b.querySelectorAll('.pim-face [data-pim-weight]').length,
        depth: getComputedStyle(b.querySelector('.pim-body')!).transform,
      })),
    );
    expect(deep.map((d) => [d.body, d.groups, d.weight])).toEqual(Array(4).fill([3, 1, 1]));
    expect(await page.evaluate(() => document.querySelectorAll('#deep .pim-boxes > span:not(.pim-box)').length), 'the space is kept').toBe(1);
    expect(await page.evaluate(() => document.querySelectorAll('#thin .pim-body').length), 'at most 6').toBe(6);
    // Turned mid-play, the copies stand out behind the face: the box keeps its depth.
    // (The play is long, so a slow machine still finds it running.)
    const turned = await page.evaluate(() => {
      for (const a of document.querySelector('#deep')!.getAnimations({ subtree: true })) {
        a.pause();
        a.currentTime = 0;
      }
      const box = document.querySelector('#deep .pim-box')!;
      return [...box.children].map((c) => c.getBoundingClientRect().left);
    });
    expect(Math.abs(turned[0] - turned[3])).toBeGreaterThan(1.5);
    expect(Math.abs(turned[1] - turned[3])).toBeGreaterThan(0.5);
  });

  test('a shadow in Pim Textura draws the digit it lacks in Pim Display, lined up on the word\'s baseline, and plays later by its lag', async ({ page }) => {
    await plain(page, `
      <h2 id="s" data-pim="drift-up" data-pim-shadow="textura 0 0 lag 200 dark">a1</h2>
      <h2 id="t" data-pim="drift-up" data-pim-font="textura" data-pim-play="load">a1</h2>`);
    expect(await letters(page, 's')).toBe(2);
    expect(await letters(page, 't'), 'the word keeps its own font and leaves the digit out').toBe(1);
    const s = await page.evaluate(() => {
      const el = document.getElementById('s')!;
      const back = el.querySelector<HTMLElement>('.pim-shadow')!;
      const face = (svg: SVGSVGElement) => {
        const [, y, , h] = svg.getAttribute('viewBox')!.split(' ').map(Number);
        const r = svg.getBoundingClientRect();
        return r.top + (-y / h) * r.height;
      };
      const anims = back.getAnimations({ subtree: true }).map((a) => ({ id: a.id, delay: a.effect!.getTiming().delay }));
      return {
        shadowLetters: back.querySelectorAll('g.L').length,
        opacity: getComputedStyle(back).opacity,
        pointer: getComputedStyle(back).pointerEvents,
        hidden: back.getAttribute('aria-hidden'),
        baselines: [face(el.querySelector('.pim-front svg')!), face(back.querySelector('svg')!)],
        anims,
      };
    });
    expect(s.shadowLetters).toBe(2);
    expect(s.opacity).toBe('0.5');
    expect(s.pointer).toBe('none');
    expect(s.hidden).toBe('true');
    expect(Math.abs(s.baselines[0] - s.baselines[1])).toBeLessThan(1);
    expect(s.anims.length).toBe(2);
    expect(s.anims.every((a) => a.id === 'drift-up-shadow')).toBe(true);
    expect(s.anims.map((a) => a.delay)).toEqual([200, 260]);
  });

  test('open families: the css2 address with display=swap, set on each letter with a serif behind; a family that breaks the rule is refused', async ({ page }) => {
    const p = await plain(page, `
      <h2 id="o" data-pim="drift-up" data-pim-font="open:DM+Serif+Display">ab</h2>
      <h2 id="bad" data-pim="drift-up" data-pim-font='open:Evil"Font'>ab</h2>`);
    expect(await letters(page, 'o')).toBe(2);
    expect(await page.evaluate(() => [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => (l as HTMLLinkElement).href))).toEqual([
      'https://fonts.googleapis.com/css2?family=DM+Serif+Display&display=swap',
    ]);
    expect(await page.evaluate(() => (document.querySelector('#o .pim-live span:not(.pim-base)') as HTMLElement).style.fontFamily)).toBe('"DM Serif Display", serif');
    expect(await letters(page, 'bad')).toBe(0);
    expect(await page.evaluate(() => document.getElementById('bad')!.innerHTML)).toBe('ab');
    expect(p.warnings).toEqual(['kernwell.js: couldn\'t draw this word (an open family is 2 to 40 letters, digits and "+")']);
  });
});

test.describe('bad input is warned, word for word', () => {
  const cases: Array<{ name: string; attrs: string; warning: string; drawn: 'still' | 'preset' }> = [
    { name: 'a recipe that is not JSON', attrs: `data-pim-recipe="{nope"`, warning: "kernwell.js: data-pim-recipe isn't valid JSON.", drawn: 'still' },
    {
      name: 'a recipe that breaks a rule',
      attrs: `data-pim-recipe='{"id":"x1y","name":"Bad","kind":"motion","on":"load","duration":50,"stagger":0,"ease":"smooth","order":"forward","keys":[{"t":0,"o":0},{"t":1}]}'`,
      warning: "kernwell.js: this recipe doesn't follow the rules: The duration is 150 to 6000 ms.",
      drawn: 'still',
    },
    { name: 'seven rules', attrs: `data-pim-on="hover:jump press:jump click:jump dbl:jump hold:jump drag:jump focus:jump"`, warning: 'kernwell.js: A word answers at most 6 things.', drawn: 'still' },
    { name: 'an unknown event', attrs: `data-pim-on="wiggle:jump press:jump"`, warning: 'kernwell.js: "wiggle" isn\'t something a word can answer.', drawn: 'still' },
    { name: 'a broken shadow', attrs: `data-pim-shadow="nib purple"`, warning: 'kernwell.js: The shadow can\'t read "purple".', drawn: 'preset' },
  ];
  for (const c of cases) {
    test(c.name, async ({ page }) => {
      const p = await plain(page, `<h2 id="e" ${c.attrs}>word</h2>`);
      const n = await letters(page, 'e');
      expect(p.warnings).toEqual([c.warning]);
      expect(n).toBe(4);
      await page.waitForTimeout(100);
      // A rule or recipe that breaks leaves the word still; a broken shadow alone leaves a preset, written on.
      if (c.drawn === 'still') expect(await playing(page, '#e')).toBe(0);
      else expect(await page.locator('#e .S').count()).toBeGreaterThan(0);
      expect(p.errors).toEqual([]);
    });
  }

  test('an invalid data-pim-input selector is warned and the type word still draws', async ({ page }) => {
    const p = await plain(page, `<h2 id="t" data-pim-on="type" data-pim-input="[[nope">x</h2>`);
    expect(await letters(page, 't')).toBe(4);
    expect(p.warnings).toEqual(["kernwell.js: data-pim-input isn't a selector this page can read: [[nope"]);
  });

  test('a word with no drawable letter is left as it was', async ({ page }) => {
    const p = await plain(page, `<h2 id="n" data-pim="write" data-pim-play="load">ééé</h2><h2 id="r" data-pim="drift-up">&amp;&amp;</h2>`);
    expect(await page.evaluate(async () => {
      const k = (window as unknown as LibWin).kernwell;
      return Promise.all(['n', 'r'].map((id) => k.ready(document.getElementById(id)!)));
    }), 'ready resolves to null').toEqual([null, null]);
    expect(await page.evaluate(() => [document.getElementById('n')!.innerHTML, document.getElementById('r')!.innerHTML])).toEqual(['ééé', '&amp;&amp;']);
    expect(p.errors).toEqual([]);
  });
});

test.describe('strokes files', () => {
  // Every stroke at the project's pen size, with points off the whole units.
  const project: StudioProject = {
    name: 'Hand Test',
    m: { asc: 800, cap: 700, x: 500, desc: -200 },
    side: 40,
    word: 300,
    draw: { size: 60 },
    glyphs: {
      '104': { hand: [{ tool: 'pen', size: 60, pts: [[0, 700.2], [0.3, 0.4]] }, { tool: 'pen', size: 60, pts: [[0, 300], [120.6, 420.3], [239.8, 300.4], [240, 0]] }], lsb: 13 },
      '105': { hand: [{ tool: 'pen', size: 60, pts: [[0, 420.5], [0, 0.3]] }, { tool: 'pen', size: 60, pts: [[0, 610.6]] }] },
    },
  };

  test('a file written by the animation editor draws the editor\'s path data', async ({ page }) => {
    const file = strokesFile(project, 'Hand Test', studioSourceOf)!;
    await plain(page, `<h2 id="f" data-pim="write" data-pim-play="load" data-pim-font="/fonts/hand.strokes.json">hi ih</h2>`, {
      '/fonts/hand.strokes.json': { body: strokesFileText(file) },
    });
    expect(await letters(page, 'f')).toBe(4);
    const { drawn, engine } = await pathsAndEngine(page, 'f', JSON.stringify(project));
    expect(drawn.length).toBe(engine.length);
    drawn.forEach((d, i) => {
      const a = numbers(d);
      const b = numbers(engine[i]);
      expect(a.length).toBe(b.length);
      a.forEach((v, k) => expect(Math.abs(v - b[k])).toBeLessThanOrEqual(0.5));
    });
  });

  const bad: Array<{ name: string; status?: number; body: string; message: string }> = [
    { name: 'answers 404', status: 404, body: 'not found', message: 'the strokes file answered 404' },
    { name: 'is not JSON', body: '{"name":', message: "This strokes file can't be read: it is not JSON." },
    { name: 'has the wrong shape', body: '{"name":"x","nib":90,"word":250,"m":{"asc":800,"cap":700,"x":500,"desc":-200},"glyphs":[]}', message: "This strokes file can't be read: it has no glyphs." },
    { name: 'holds floats', body: '{"name":"x","nib":90,"word":250,"m":{"asc":800,"cap":700,"x":500,"desc":-200},"glyphs":{"a":[[0,1.5,2,3]]}}', message: 'This strokes file can\'t be read: a stroke of "a" holds something other than whole numbers.' },
  ];
  for (const b of bad) {
    test(`a file that ${b.name} leaves the element as it was, tried again later`, async ({ page }) => {
      const p = await plain(page, `<h2 id="f" data-pim="write" data-pim-play="load" data-pim-font="/bad.json">a</h2>`, { '/bad.json': { status: b.status, body: b.body } });
      expect(await letters(page, 'f')).toBe(0);
      expect(p.warnings).toEqual([`kernwell.js: couldn't draw this word (${b.message})`]);
      expect(await page.evaluate(() => document.getElementById('f')!.innerHTML)).toBe('a');
      await page.unroute('**/bad.json');
      const good = strokesFileText(strokesFile({ ...project, glyphs: { '97': project.glyphs!['105'] } }, 'A', studioSourceOf)!);
      await page.route('**/bad.json', (r) => r.fulfill({ contentType: 'application/json', body: good }));
      await page.evaluate(() => (window as unknown as LibWin).kernwell.scan());
      expect(await letters(page, 'f')).toBe(1);
    });
  }
});

test.describe('answers', () => {
  const RULES = 'hover:jump press:nod click:shiver dbl:heavy hold:breathe drag:float';

  test('every rule event by pointer and by keyboard, seen through "pim:fire"', async ({ page }) => {
    await plain(page, `<h2 id="a" data-pim-on="${RULES}">word</h2><h2 id="k" data-pim-on="focus:jump key-q:nod key-enter:shiver every-2s:heavy:one view:float:near open:grow:all:once">keys</h2><input id="field">`);
    expect(await letters(page, 'a')).toBe(4);
    const take = () => page.evaluate(() => (window as unknown as LibWin).fires.splice(0).map((f) => `${f.target}:${f.when}:${f.via}`));
    await page.waitForTimeout(200);
    // The two-second beat may already have come on a busy machine; it is checked on its own below.
    expect((await take()).filter((f) => !f.startsWith('k:every-2s')).sort()).toEqual(['k:open:auto', 'k:view:auto']);
    const box = (await page.locator('#a').boundingBox())!;
    await page.mouse.move(box.x + 10, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 40, box.y + box.height / 2, { steps: 3 });
    await page.waitForTimeout(600);
    await page.mouse.up();
    await page.mouse.dblclick(box.x + 40, box.y + box.height / 2);
    const pointer = await take();
    for (const when of ['hover', 'press', 'drag', 'hold', 'click', 'dbl']) expect(pointer, when).toContain(`a:${when}:mouse`);
    await page.focus('#a');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.down(' ');
    await page.waitForTimeout(600);
    await page.keyboard.up(' ');
    await page.waitForTimeout(450);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    const keys = await take();
    for (const when of ['press', 'click', 'drag', 'hold', 'dbl']) expect(keys, when).toContain(`a:${when}:keyboard`);
    await page.focus('#k');
    await page.keyboard.press('q');
    await page.keyboard.press('Enter');
    expect((await take()).filter((f) => f !== 'k:every-2s:auto')).toEqual(['k:focus:keyboard', 'k:key-q:keyboard', 'k:key-enter:keyboard']);
    await page.focus('#field');
    await page.keyboard.type('q');
    await page.keyboard.press('Shift+Q');
    // keys typed in a field, and with modifiers, do not count; the two-second beat does
    const later: string[] = [];
    await expect.poll(async () => { later.push(...await take()); return later.includes('k:every-2s:auto'); }, { timeout: 15_000 }).toBe(true);
    expect(later.filter((f) => f !== 'k:every-2s:auto')).toEqual([]);
    const detail = await page.evaluate(() => {
      const f: Record<string, unknown>[] = [];
      document.getElementById('a')!.addEventListener('pim:fire', (e) => f.push({ ...(e as CustomEvent).detail, bubbles: e.bubbles }));
      document.getElementById('a')!.dispatchEvent(new PointerEvent('pointerdown', { isPrimary: true, button: 0, pointerType: 'pen', clientX: 0 }));
      return f[0];
    });
    expect(detail).toEqual({ index: 1, when: 'press', play: 'nod', who: 'all', via: 'pen', letters: [0, 1, 2, 3], bubbles: true });
  });

  test('Return twice within 400 ms fires a dbl rule once; once fires only the first time', async ({ page }) => {
    await plain(page, `<h2 id="d" data-pim-on="dbl:jump press:nod:all:once">word</h2>`);
    expect(await letters(page, 'd')).toBe(4);
    await page.focus('#d');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    const fires = await page.evaluate(() => (window as unknown as LibWin).fires.map((f) => f.when));
    expect(fires).toEqual(['press', 'dbl']);
  });

  test('who plays: the nearest letter, the letters near the pointer, or all', async ({ page }) => {
    await plain(page, `<h2 id="w" data-pim-on="press:jump:one click:nod:near">abcdefgh</h2>`);
    expect(await letters(page, 'w')).toBe(8);
    const b = (await page.locator('#w').boundingBox())!;
    await page.mouse.click(b.x + 2, b.y + b.height / 2);
    const fires = await page.evaluate(() => (window as unknown as LibWin).fires.map((f) => f.letters));
    expect(fires[0]).toEqual([0]);
    expect(fires[1]).toEqual([0, 1]);
  });

  test('the press queue: a second press waits for the running play, a third while it waits replaces it', async ({ page }) => {
    await plain(page, `<h2 id="q" data-pim-on="press:jump">o</h2>`);
    expect(await letters(page, 'q')).toBe(1);
    await page.focus('#q');
    const seen = await page.evaluate(async () => {
      const el = document.getElementById('q')!;
      const g = el.querySelector('g.L')!;
      const key = () => el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      const count = () => g.getAnimations().length;
      const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));
      key();
      const first = g.getAnimations()[0];
      await wait(100);
      key();
      const afterSecond = count();
      await wait(100);
      key();
      const afterThird = count();
      const firstState = first.playState;
      await first.finished;
      await wait(150);
      const next = g.getAnimations();
      const nextTime = Number(next[0]?.currentTime);
      await wait(700);
      return { afterSecond, afterThird, firstState, nextCount: next.length, fresh: next[0] !== first, nextTime, left: count() };
    });
    expect(seen.afterSecond).toBe(1);
    expect(seen.afterThird).toBe(1);
    expect(seen.firstState).toBe('running');
    expect(seen.nextCount).toBe(1);
    expect(seen.fresh).toBe(true);
    expect(seen.nextTime).toBeLessThan(400);
    expect(seen.left, 'the replaced play never starts').toBe(0);
  });

  test('an interaction recipe plays on its own event, with its keyboard way', async ({ page }) => {
    await plain(page, `<h2 id="j" data-pim="jump">up</h2><h2 id="s" data-pim="shiver">go</h2>`);
    expect(await letters(page, 'j')).toBe(2);
    expect(await page.getAttribute('#j', 'tabindex')).toBe('0');
    await page.focus('#j');
    await page.keyboard.press(' ');
    expect(await playing(page, '#j')).toBe(2);
    await page.focus('#s');
    await page.keyboard.press('Enter');
    expect(await playing(page, '#s')).toBe(2);
    expect(await page.evaluate(() => window.scrollY), 'Space does not scroll').toBe(0);
  });

  test('an element removed while its every-2s rule runs stops answering', async ({ page }) => {
    const p = await plain(page, `<h2 id="e" data-pim-on="every-2s:jump">tick</h2>`);
    expect(await letters(page, 'e')).toBe(4);
    await page.waitForTimeout(2150);
    await page.evaluate(() => document.getElementById('e')!.remove());
    await page.waitForTimeout(2200);
    expect(await page.evaluate(() => (window as unknown as LibWin).fires.length)).toBe(1);
    expect(p.errors).toEqual([]);
  });
});

test.describe('mount, ready and the page\'s engine', () => {
  test('mounting 50 times leaves the listeners of one', async ({ page }) => {
    await plain(page, `<div id="host"></div>`);
    const cdp = await page.context().newCDPSession(page);
    const count = async (expr: string) => {
      const { result } = await cdp.send('Runtime.evaluate', { expression: expr });
      const { listeners } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId!, depth: -1, pierce: true });
      return listeners.length;
    };
    const mount = (times: number) =>
      page.evaluate(async (times) => {
        const k = (window as unknown as LibWin).kernwell;
        let el: Element | null = null;
        for (let i = 0; i < times; i++) {
          el = k.mount(document.getElementById('host')!, { text: 'mount me', recipe: 'drift-up', shadow: 'nib', rules: 'press:jump key-a:nod every-2s:heavy view:float' });
        }
        return (await k.ready(el!))!.length;
      }, times);
    expect(await mount(1)).toBe(7);
    const one = [await count('document'), await count('window'), await count('document.fonts')];
    expect(await mount(49)).toBe(7);
    const fifty = [await count('document'), await count('window'), await count('document.fonts')];
    expect(fifty).toEqual(one);
    expect(await page.locator('#host .pim-mounted').count()).toBe(1);
  });

  test('a mounted draft plays by its own rules, and still draws it without playing', async ({ page }) => {
    await plain(page, `<div id="host"></div><div id="host2"></div>`);
    const r = await page.evaluate(async () => {
      const k = (window as unknown as LibWin).kernwell;
      const draft = { id: 'my-draft', name: 'Mine', kind: 'interaction', on: 'press', duration: 400, stagger: 20, ease: 'linear', order: 'forward', keys: [{ t: 0 }, { t: 0.5, y: -0.3 }, { t: 1 }] };
      const el = k.mount(document.getElementById('host')!, { text: 'ab', recipe: draft as never, rules: 'click:my-draft' });
      await k.ready(el);
      el.click();
      const still = k.mount(document.getElementById('host2')!, { text: 'cd', recipe: 'drift-up', still: true });
      await k.ready(still);
      return {
        fired: (window as unknown as LibWin).fires.map((f) => f.play),
        ids: el.getAnimations({ subtree: true }).map((a) => a.id),
        still: still.getAnimations({ subtree: true }).length,
      };
    });
    expect(r).toEqual({ fired: ['my-draft'], ids: ['my-draft', 'my-draft'], still: 0 });
  });

  test('with a page engine present, the library uses it and no SVG class repeats', async ({ page }) => {
    await page.goto('/interaction.html');
    await page.waitForFunction(() => !!window.PimMotion);
    await page.evaluate(async () => {
      document.body.insertAdjacentHTML('beforeend', '<h2 id="x" data-pim="write" data-pim-play="load">one</h2><h2 id="y" data-pim="grow">two</h2>');
      const s = document.createElement('script');
      s.src = '/kernwell.js';
      document.body.append(s);
      await new Promise((r) => (s.onload = r));
    });
    expect(await letters(page, 'x')).toBe(3);
    expect(await letters(page, 'y')).toBe(3);
    const r = await page.evaluate(() => {
      const w = window as unknown as LibWin;
      const classes = [...document.querySelectorAll('svg')].map((s) => [...s.classList].find((c) => /^kwm\w+$/.test(c))).filter(Boolean);
      return { same: w.kernwell.motion === w.PimMotion, classes: classes.length, unique: new Set(classes).size };
    });
    expect(r.same).toBe(true);
    expect(r.classes).toBeGreaterThan(10);
    expect(r.unique).toBe(r.classes);
  });

  test('the book, its version, the check, the rules in words and shadows', async ({ page }) => {
    await plain(page, '');
    const r = await page.evaluate(() => {
      const k = (window as unknown as LibWin).kernwell;
      const copy = { ...k.recipe('drift-up')!, id: 'my-drift', name: 'Mine', duration: 1800, stagger: 120 };
      return {
        n: k.recipes().length,
        version: k.version,
        missing: k.recipe('nope'),
        check: k.check(copy).problems.map((p) => p.code),
        say: k.rules.say(k.rules.parse('press:jump:near:once').rules[0]),
        text: k.rules.text(k.rules.parse('press:jump:near').rules),
        unknown: k.rules.parse('press:nope').problems,
        shadow: k.shadow('nib 0.1'),
      };
    });
    expect(r.n).toBe(17);
    expect(r.version).toBe(2);
    expect(r.missing).toBeNull();
    expect(r.check).toEqual(['similar']);
    expect(r.say).toBe("when it's pressed, the letters near you play jump, once");
    expect(r.text).toBe('press:jump:near');
    expect(r.unknown).toEqual(['There\'s no motion called "nope" in kernwell.js.']);
    expect(r.shadow).toMatchObject({ font: 'nib', x: 0.1, y: 0.1, shade: 'mid' });
  });
});

test.describe('reduced motion', () => {
  test.use({ reducedMotion: 'reduce' });

  test('every preset and recipe is drawn finished, flat and still', async ({ page }) => {
    const presets = ['write', 'ink', 'weight', 'wave', 'bounce', 'rise', 'type'];
    const recipes = ['drift-up', 'swing-in', 'tilt-wave', 'echo-in', 'sway'];
    await plain(page, [
      ...presets.map((p) => `<h2 id="p-${p}" data-pim="${p}" data-pim-loop style="font-size:14px;margin:2px">${p}</h2>`),
      ...recipes.map((r) => `<h2 id="r-${r}" data-pim="${r}" style="font-size:14px;margin:2px">${r.replace('-', '')}</h2>`),
      `<h2 id="rules" data-pim-on="press:jump open:nod every-2s:float">rules</h2>`,
    ].join(''));
    for (const p of presets) expect(await letters(page, `p-${p}`), p).toBeGreaterThan(0);
    for (const r of recipes) expect(await letters(page, `r-${r}`), r).toBeGreaterThan(0);
    expect(await letters(page, 'rules')).toBe(5);
    await page.focus('#rules');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(150);
    expect(await page.evaluate(() => document.getAnimations().filter((a) => a.playState === 'running').length)).toBe(0);
    // every rule fires with no letters moving; the two-second one may have come round on a slow machine
    const fires = await page.evaluate(() => (window as unknown as LibWin).fires.map((f) => [f.when, (f.letters as number[]).length] as [string, number]).sort());
    expect(fires.filter(([when]) => when !== 'every-2s')).toEqual([['open', 0], ['press', 0]]);
    expect(fires.every(([, n]) => n === 0)).toBe(true);
    expect(await page.locator('.pim-box').count(), 'no letter boxes: the 3D recipes are drawn flat').toBe(0);
    const dash = await page.evaluate(() => getComputedStyle(document.querySelector('#p-write .S')!).strokeDashoffset);
    expect(['0', '0px']).toContain(dash);
  });
});
