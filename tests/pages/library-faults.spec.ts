import { test, expect } from '@playwright/test';
import { letters, plain, playing, type LibWin } from './library-support';

// Mistakes a stranger makes with kernwell.js are said on the console, once,
// with what to write instead; calls given the wrong things say so clearly.

const said = (warnings: string[], part: string) => warnings.filter((w) => w.startsWith('kernwell.js: ') && w.includes(part)).length;

test('settings without data-pim, broken motion JSON, an unknown name and a stroke preset on live text are each warned once', async ({ page }) => {
  const p = await plain(page, `
    <h2 id="m1" data-pim-motion='{"preset":"wave"}'>alone</h2>
    <h2 id="m2" data-pim-motion='{"duration":900}'>alone too</h2>
    <h2 id="j1" data-pim="rise" data-pim-play="load" data-pim-motion='{duration:900}'>ab</h2>
    <h2 id="j2" data-pim="rise" data-pim-play="load" data-pim-motion='{duration:900}'>cd</h2>
    <h2 id="o" data-pim="wave" data-pim-play="load" data-pim-motion='[1,2]'>ef</h2>
    <h2 id="u" data-pim="wirte" data-pim-play="load">gh</h2>
    <h2 id="s1" data-pim="write" data-pim-font="self" data-pim-play="load">ij</h2>
    <h2 id="s2" data-pim="write" data-pim-font="self" data-pim-play="load">kl</h2>
    <h2 id="s3" data-pim="ink" data-pim-font="self" data-pim-play="load">mn</h2>`);
  for (const id of ['j1', 'j2', 'o', 'u', 's1', 's2', 's3']) expect(await letters(page, id), id).toBe(2);
  // Drawing again says nothing new.
  await page.evaluate(async () => {
    const k = (window as unknown as LibWin).kernwell;
    await k.draw(document.getElementById('j1')!);
    await k.draw(document.getElementById('s1')!);
    k.scan();
  });
  const w = p.warnings;
  expect(said(w, 'add data-pim="write"'), w.join('\n')).toBe(1);
  expect(said(w, "data-pim-motion isn't valid JSON")).toBe(1);
  expect(said(w, 'data-pim-motion is one JSON object')).toBe(1);
  expect(said(w, `no preset or recipe called "wirte"`)).toBe(1);
  expect(said(w, 'write moves the strokes themselves, so live text in font "self" plays rise instead')).toBe(1);
  expect(said(w, 'ink moves the strokes themselves')).toBe(1);
  expect(w.length).toBe(6);
  expect(await page.locator('#m1 svg, #m1 span').count(), 'settings alone draw nothing').toBe(0);
});

test('mount without a host throws a clear error; a preset as the recipe plays; an unknown id is said and drawn still', async ({ page }) => {
  const p = await plain(page, `<div id="a"></div><div id="b"></div><div id="c"></div>`);
  const thrown = await page.evaluate(() => {
    const k = (window as unknown as LibWin).kernwell;
    return [null, undefined, '#a', {}].map((host) => {
      try {
        k.mount(host as unknown as Element, { text: 'hi' });
        return 'no error';
      } catch (e) {
        return `${(e as Error).name}: ${(e as Error).message}`;
      }
    });
  });
  for (const t of thrown) expect(t).toMatch(/^TypeError: kernwell\.js: mount needs the element to put the word in/);
  await page.evaluate(() => {
    const k = (window as unknown as LibWin).kernwell;
    k.mount(document.getElementById('a')!, { text: 'hello', recipe: 'write' }).id = 'ma';
    k.mount(document.getElementById('b')!, { text: 'hello', recipe: 'wave', font: 'self' }).id = 'mb';
    k.mount(document.getElementById('c')!, { text: 'hello', recipe: 'no-such-one' }).id = 'mc';
  });
  for (const id of ['ma', 'mb', 'mc']) expect(await letters(page, id), id).toBe(5);
  expect(await playing(page, '#ma'), 'write plays on the mounted word').toBeGreaterThan(0);
  expect(await page.locator('#ma .S').count()).toBeGreaterThan(0);
  expect(await playing(page, '#mb'), 'wave plays on live text').toBeGreaterThan(0);
  expect(await playing(page, '#mc')).toBe(0);
  expect(said(p.warnings, `no recipe called "no-such-one"`)).toBe(1);
});

test('rules given as objects play and fire with who filled in; a rule that is not one is refused with a word', async ({ page }) => {
  const p = await plain(page, `<div id="host"></div>`);
  await page.evaluate(() => {
    const k = (window as unknown as LibWin).kernwell;
    k.mount(document.getElementById('host')!, {
      text: 'abcdef',
      rules: [{ when: 'press', play: 'jump' } as never, { when: 'click', play: 'jump', who: 'one', often: 'once' }, { when: 'hover play' } as never, 'dbl:jump' as never],
    }).id = 'w';
  });
  expect(await letters(page, 'w')).toBe(6);
  await page.locator('#w').focus();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => (window as unknown as LibWin).fires.length >= 1);
  const fired = await page.evaluate(() => (window as unknown as LibWin).fires);
  expect(fired[0]).toMatchObject({ when: 'press', play: 'jump', who: 'all', letters: [0, 1, 2, 3, 4, 5] });
  expect(said(p.warnings, 'a rule is an object of words')).toBe(2);
});

test('Return on a word or a button stays theirs; another word\'s key-enter answers Return typed on the page', async ({ page }) => {
  await plain(page, `
    <p id="a" data-pim-on="press:jump">press</p>
    <p id="b" data-pim-on="key-enter:jump key-space:jump">keys</p>
    <p id="c" data-pim="jump">jump</p>
    <button id="btn">a button</button>`);
  for (const id of ['a', 'b', 'c']) expect(await letters(page, id), id).toBeGreaterThan(0);
  const fires = () => page.evaluate(() => (window as unknown as LibWin).fires.map((f) => `${f.target}:${f.when}`));
  await page.locator('#a').focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Space');
  for (const id of ['#c', '#btn']) {
    await page.locator(id).focus();
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => (window as unknown as LibWin).fires.length >= 2);
  expect(await fires()).toEqual(['a:press', 'a:press']);
  await page.evaluate(() => (document.activeElement as HTMLElement).blur());
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => (window as unknown as LibWin).fires.length >= 3);
  expect((await fires()).slice(2)).toEqual(['b:key-enter']);
});
