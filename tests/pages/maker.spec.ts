import { expect, test, type Page } from '@playwright/test';
import type { Recipe } from '../../site/recipes/types';
import type { Draft } from '../../site/maker/types';
import { plain, type LibWin } from './library-support';

// The motion maker on make.html: opening from what is stored, the stage and
// its moments, undo, the check, Mine, Use it on a real page, Send and Test.

type MakerWin = Window & { PimMaker: { draft(): Draft } };

const DRAFT = 'kernwell:motion-draft';
const MINE = 'kernwell:motion-mine';

const blank = (): Recipe => ({
  id: 'my-motion', name: 'My motion', kind: 'motion', on: 'view', duration: 1200, stagger: 90, ease: 'smooth', order: 'forward',
  keys: [{ t: 0, y: 0.4, rx: -30, o: 0.4 }, { t: 0.6, y: -0.04 }, { t: 1 }],
});
const item = (over: Partial<Draft> = {}): Draft => ({ key: 'm-test1', recipe: blank(), word: 'hello', font: 'display', saved: 0, ...over });

/** Opens the maker with these local storage values already set. */
async function open(page: Page, stored: Record<string, string> = {}, query = ''): Promise<void> {
  await page.addInitScript((s) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, stored);
  await page.goto(`/make.html${query}`);
  await page.waitForFunction(() => !!(window as unknown as MakerWin).PimMaker);
  await expect(page.locator('#mkStage svg').first()).toBeVisible();
}
const draftOf = (page: Page) => page.evaluate(() => (window as unknown as MakerWin).PimMaker.draft());
const state = (page: Page) => page.locator('#mkState');

test.describe('opening', () => {
  test('the blank start passes every check, with the second moment chosen', async ({ page }) => {
    await open(page);
    const d = await draftOf(page);
    expect(d.recipe).toEqual(blank());
    expect(d.word).toBe('hello');
    await expect(page.locator('#mkStatus')).toHaveText(/^Passes every check/);
    await expect(page.locator('#mkWhere')).toHaveText('At 60% of the way');
    await expect(page.locator('#mkTrack [aria-selected="true"]')).toHaveText('60%');
    await expect(page.locator('#mkStage .pim-box')).toHaveCount(5);
  });

  const cases: Array<[string, Record<string, string>, string, (d: Draft, stored: Record<string, string | null>) => void]> = [
    ['a draft that is not JSON starts fresh and is set aside', { [DRAFT]: '{broken' }, '', (d, s) => {
      expect(d.recipe).toEqual(blank());
      expect(s['kernwell:backup:motion-draft']).toBe('{broken');
    }],
    ['a draft whose recipe has one key starts fresh', { [DRAFT]: JSON.stringify(item({ recipe: { ...blank(), keys: [{ t: 0 }] } })) }, '', (d) => expect(d.recipe).toEqual(blank())],
    ['a stored 40-letter word, a font "x" and long answers are bounded', { [DRAFT]: JSON.stringify({ ...item({ word: 'w'.repeat(40), rules: 'press:jump '.repeat(50) }), font: 'x', extra: 1 }) }, '', (d) => {
      expect(d.word).toBe('w'.repeat(24));
      expect(d.font).toBe('display');
      expect(d.rules!.length).toBe(400);
      expect('extra' in d).toBe(false);
    }],
    ['?font=mine with an unreadable studio project draws in Pim Display and leaves the project alone', { 'kernwell:v1': '{no' }, '?font=mine', (d, s) => {
      expect(d.font).toBe('display');
      expect(s['kernwell:v1']).toBe('{no');
    }],
    ['?font=mine with a project without glyphs draws in Pim Display', { 'kernwell:v1': '{"glyphs":{}}' }, '?font=mine', (d) => expect(d.font).toBe('display')],
    ['?font=mine with a drawn letter picks the person\'s font', {
      'kernwell:v1': JSON.stringify({ side: 50, glyphs: { 104: { hand: [{ size: 60, pts: [[200, 0], [200, 700]] }, { size: 60, pts: [[200, 300], [420, 300], [420, 0]] }] } } }),
    }, '?font=mine', (d) => expect(d.font).toBe('mine')],
  ];
  for (const [name, stored, query, check] of cases) {
    test(name, async ({ page }) => {
      await open(page, stored, query);
      const d = await draftOf(page);
      const s = await page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
      check(d, s);
    });
  }

  test('Mine as an array or with items as text lists nothing', async ({ page }) => {
    for (const raw of ['[]', '{"v":1,"items":"x"}']) {
      await open(page, { [MINE]: raw });
      await page.click('#mkMineOpen');
      await expect(page.locator('#mkMine .mk-mine li')).toHaveText(/Nothing saved yet/);
      await page.evaluate(() => sessionStorage.clear());
      await page.evaluate(() => localStorage.clear());
    }
  });
});

test.describe('the stage and its moments', () => {
  test('the last moment stays at rest, by pointer and by keys', async ({ page }) => {
    await open(page);
    await page.click('#mkTrack [data-i="2"]');
    await page.locator('#mkStage').dispatchEvent('pointerdown', { button: 0, clientX: 300, clientY: 300, pointerId: 1 });
    await expect(state(page)).toHaveText('The end stays at rest. Pick another moment to move the letters.');
    await page.focus('#mkStage');
    await page.keyboard.press('ArrowUp');
    await expect(state(page)).toHaveText('This moment stays at rest.');
    expect((await draftOf(page)).recipe.keys[2]).toEqual({ t: 1 });
  });

  test('one drag gesture is one undo step; arrows move by 0.02 and 0.1', async ({ page }) => {
    await open(page);
    const stage = page.locator('#mkStage');
    const box = (await stage.boundingBox())!;
    const em = await page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('#mkStage .pim-mounted')!).fontSize));
    await page.mouse.move(box.x + 200, box.y + 150);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) await page.mouse.move(box.x + 200 + i * 5, box.y + 150 + i * 2);
    await page.mouse.up();
    let key = (await draftOf(page)).recipe.keys[1];
    expect(key.x).toBeCloseTo(Math.round((40 / em) * 100) / 100, 5);
    expect(key.y).toBeCloseTo(Math.round((-0.04 + 16 / em) * 100) / 100, 5);
    // The letters are posed where the key has them.
    const transform = await page.evaluate(() => (document.querySelector('#mkStage .pim-box') as HTMLElement).style.transform);
    expect(transform).toContain(`translate(${Math.round(key.x! * em * 100) / 100}px`);
    await page.keyboard.press('Control+z');
    expect((await draftOf(page)).recipe.keys[1]).toEqual({ t: 0.6, y: -0.04 });
    await page.keyboard.press('Control+Shift+z');
    expect((await draftOf(page)).recipe.keys[1]).toEqual(key);
    await page.focus('#mkStage');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    key = (await draftOf(page)).recipe.keys[1];
    expect(key.x).toBeCloseTo(Math.round((40 / em) * 100) / 100 + 0.02, 5);
  });

  test('a moment between 0.5 and 0.52 is refused; keys kept 0.02 apart pass the check', async ({ page }) => {
    const recipe = { ...blank(), keys: [{ t: 0, y: 0.4, o: 0.4 }, { t: 0.5, y: 0.1 }, { t: 0.52, y: 0.08 }, { t: 1 }] };
    await open(page, { [DRAFT]: JSON.stringify(item({ recipe })) });
    await expect(page.locator('#mkTrack [aria-selected="true"]')).toHaveText('50%');
    await page.click('#mkAdd');
    await expect(state(page)).toHaveText('These two moments are too close for one between them. Drag one apart first.');
    expect((await draftOf(page)).recipe.keys).toHaveLength(4);
    await expect(page.locator('#mkStatus')).toHaveText(/^Passes every check/);
    await expect(page.locator('#mkNote')).toHaveText('4 of 12 · drag one to retime it');
    // Moments 0.02 apart stand in rows of their own: each can be clicked where it shows.
    const hit = await page.locator('#mkTrack .mk-key').evaluateAll((bs) => bs.map((b) => {
      const r = b.getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === b;
    }));
    expect(hit).toEqual([true, true, true, true]);
    await page.click('#mkTrack [data-i="2"]');
    await expect(page.locator('#mkWhere')).toHaveText('At 52% of the way');
    await page.click('#mkTrack [data-i="1"]');
    // Alt and the arrows retime, kept 0.02 from the neighbours.
    await page.focus('#mkTrack [data-i="1"]');
    await page.keyboard.press('Alt+ArrowRight');
    expect((await draftOf(page)).recipe.keys[1].t).toBe(0.5);
    await page.keyboard.press('Alt+ArrowLeft');
    expect((await draftOf(page)).recipe.keys[1].t).toBe(0.48);
    await page.keyboard.press('End');
    await expect(page.locator('#mkWhere')).toHaveText('The end, every letter at rest');
    await expect(page.locator('#mkDel')).toBeDisabled();
  });

  test('with reduced motion, Play steps through the moments', async ({ page }) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await open(page);
    await page.click('#mkPlay');
    const seen: string[] = [];
    const t0 = Date.now();
    while (Date.now() - t0 < 2600) {
      const w = await page.locator('#mkWhere').textContent();
      if (w && seen[seen.length - 1] !== w) seen.push(w);
      await page.waitForTimeout(60);
    }
    expect(seen.slice(0, 3)).toEqual(['The start', 'At 60% of the way', 'The end, every letter at rest']);
    const anims = await page.evaluate(() => document.getElementById('mkStage')!.getAnimations({ subtree: true }).length);
    expect(anims).toBe(0);
  });
});

test.describe('panes and play', () => {
  test('a slider keeps its focus through a run of keys, each key one undo step; Repeats clears the first key', async ({ page }) => {
    await open(page);
    await page.click('#mkPane button[data-value="fade"]');
    await page.focus('#mkCh-o');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await expect(page.locator('#mkCh-o')).toBeFocused();
    expect((await draftOf(page)).recipe.keys[1]).toEqual({ t: 0.6, y: -0.04, o: 0.98 });
    await expect(page.locator('#mkSentence')).toHaveText('Here the letters are up 0.04 em, shown 98%.');
    await page.keyboard.press('Control+z');
    expect((await draftOf(page)).recipe.keys[1].o).toBe(0.99);
    await page.click('#mkTab-timing');
    await page.click('#mkPane button[data-value="loop"]');
    const d = await draftOf(page);
    expect([d.recipe.kind, d.recipe.on, d.recipe.keys[0]]).toEqual(['motion', 'loop', { t: 0 }]);
    await page.click('#mkTrack [data-i="0"]');
    await page.locator('#mkStage').dispatchEvent('pointerdown', { button: 0, clientX: 300, clientY: 300, pointerId: 1 });
    await expect(state(page)).toHaveText('A loop starts at rest. Pick another moment.');
  });

  test('Play plays the recipe on every letter and its shadow with a playhead; pressing again stops it', async ({ page }) => {
    await open(page, { [DRAFT]: JSON.stringify(item({ recipe: { ...blank(), shadow: { font: 'nib', moves: 'later', lag: 200 } } })) });
    await page.click('#mkPlay');
    const playing = await page.evaluate(() => {
      const ids = (sel: string) => [...document.querySelectorAll(sel)].map((l) => l.getAnimations().map((a) => a.id).join());
      return { word: ids('#mkStage .pim-front .pim-box'), shadow: ids('#mkStage .pim-shadow .pim-box'), head: document.getElementById('mkHead')!.getAnimations().length };
    });
    expect(playing.word).toEqual(Array(5).fill('maker-play'));
    expect(playing.shadow).toEqual(Array(5).fill('maker-play-shadow'));
    expect(playing.head).toBe(1);
    await expect(page.locator('#mkPlay')).toHaveText('Stop');
    await page.click('#mkPlay');
    await expect(page.locator('#mkPlay')).toHaveText('Play');
    expect(await page.evaluate(() => document.getElementById('mkStage')!.getAnimations({ subtree: true }).length)).toBe(0);
  });
});

test.describe('name, answers and check', () => {
  test('the id follows the name, and renames itself inside the answers', async ({ page }) => {
    await open(page, { [DRAFT]: JSON.stringify(item({ recipe: { ...blank(), kind: 'interaction', on: 'press', keys: [{ t: 0 }, { t: 0.5, y: -0.3 }, { t: 1 }] }, rules: 'press:my-motion:near click:jump' })) });
    await page.fill('#mkName', '3D flip');
    let d = await draftOf(page);
    expect(d.recipe.id).toBe('my-3d-flip');
    expect(d.rules).toBe('press:my-3d-flip:near click:jump');
    await page.fill('#mkName', 'Write');
    d = await draftOf(page);
    expect(d.recipe.id).toBe('write');
    await expect(page.locator('#mkStatus')).toHaveText('Fix: "write" is a name kernwell.js already uses.');
    await page.click('#mkStatus');
    await expect(page.locator('#mkTab-check')).toHaveAttribute('aria-selected', 'true');
    await expect(page.locator('#mkPane .mk-problems li').first()).toContainText('"write" is a name kernwell.js already uses.');
  });

  test('answers: each new one takes the first unused event, up to six, read as sentences', async ({ page }) => {
    await open(page);
    await page.click('#mkTab-answers');
    for (let i = 0; i < 6; i++) await page.click('#mkPane button:has-text("Add an answer")');
    await expect(page.locator('#mkPane button:has-text("Add an answer")')).toBeDisabled();
    const d = await draftOf(page);
    expect(d.rules).toBe('hover:jump press:jump click:jump dbl:jump hold:jump drag:jump');
    await expect(page.locator('#mkPane .mk-say').first()).toHaveText("When it's pointed at, every letter plays jump. Keyboard: Tab to it.");
    // Arrow keys move between the panes.
    await page.focus('#mkTab-answers');
    await page.keyboard.press('ArrowRight');
    await expect(page.locator('#mkTab-check')).toBeFocused();
    await expect(page.locator('#mkPane')).toContainText('Every answer has a keyboard way in.');
  });
});

test.describe('saving and using', () => {
  test('Save keeps the draft first in Mine; the 51st is refused; a full device says so', async ({ page }) => {
    const fifty = { v: 1, items: Array.from({ length: 50 }, (_v, i) => item({ key: `m-old${i}`, word: `w${i}` })) };
    await open(page, { [MINE]: JSON.stringify(fifty) });
    await page.click('#mkSave');
    await expect(state(page)).toHaveText('Mine holds 50 motions. Delete an old one first.');
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:motion-mine')!).items.length)).toBe(50);
    await page.click('#mkMineOpen');
    const del = page.locator('#mkMine .mk-item').first().locator('button:has-text("Delete")');
    await del.click();
    await expect(page.locator('#mkMine .mk-item').first().locator('button:has-text("Tap again")')).toBeVisible();
    await page.locator('#mkMine .mk-item').first().locator('button:has-text("Tap again")').click();
    await expect(page.locator('#mkMine .mk-item')).toHaveCount(49);
    await page.click('#mkMine [data-close]');
    await page.click('#mkSave');
    await expect(state(page)).toHaveText('Saved to Mine.');
    await expect(state(page)).toHaveText('Saved to Mine', { timeout: 6000 });
    await page.fill('#mkWord', 'again');
    await expect(state(page)).toHaveText('Changed since you saved');
    await page.evaluate(() => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k: string, v: string) {
        if (k === 'kernwell:motion-mine') throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    });
    await page.click('#mkSave');
    await expect(state(page)).toHaveText('This device is out of room. Delete an old motion from Mine first.');
    expect((await draftOf(page)).word).toBe('again');
  });

  test('Mine lists its motions; Open replaces the draft and is undoable', async ({ page }) => {
    const other = item({ key: 'm-other', word: 'other', recipe: { ...blank(), id: 'other-one', name: 'Other one', body: 0.1, shadow: { font: 'nib' } }, rules: 'press:jump', sent: 5 });
    await open(page, { [MINE]: JSON.stringify({ v: 1, items: [other] }) });
    await page.click('#mkMineOpen');
    await expect(page.locator('#mkMine .mk-item')).toContainText('Moves on its own · 3D · shadow · 1 answer · sent');
    await page.click('#mkMine button:has-text("Open")');
    expect((await draftOf(page)).word).toBe('other');
    await page.click('#mkMineOpen');
    await expect(page.locator('#mkMine .mk-item')).toContainText('· open now');
    await page.click('#mkMine [data-close]');
    await page.keyboard.press('Control+z');
    expect((await draftOf(page)).word).toBe('hello');
  });

  test('the word: spaces collapse, 24 letters at most, and a cleared word keeps the last', async ({ page }) => {
    await open(page);
    await page.fill('#mkWord', '  two    words ');
    expect((await draftOf(page)).word).toBe('two words');
    await page.fill('#mkWord', 'x'.repeat(40));
    expect((await draftOf(page)).word).toBe('x'.repeat(24));
    await page.fill('#mkWord', '');
    await page.locator('#mkWord').blur();
    expect((await draftOf(page)).word).toBe('x'.repeat(24));
    await expect(page.locator('#mkWord')).toHaveValue('x'.repeat(24));
  });

  test('Send saves to Mine with its message and never calls the accounts service', async ({ page }) => {
    const calls: string[] = [];
    page.on('request', (r) => {
      if (/submit_recipe|supabase|\/rpc\//.test(r.url()) || r.postData()?.includes('submit_recipe')) calls.push(r.url());
    });
    await open(page);
    await page.click('#mkSendOpen');
    await page.fill('#mkSendId', 'My Cool_id');
    expect((await draftOf(page)).recipe.id).toBe('mycoolid');
    await expect(page.locator('#mkSendGo')).toBeEnabled();
    await page.click('#mkSendGo');
    await expect(page.locator('#mkSendSay')).toHaveText('Sign in to send a motion. It is saved in Mine meanwhile.');
    const mine = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:motion-mine')!));
    expect(mine.items[0].recipe.id).toBe('mycoolid');
    expect(calls).toEqual([]);
    await page.fill('#mkSendId', 'jump');
    await expect(page.locator('#mkSendGo')).toBeDisabled();
  });
});

test.describe('Use it on a page, and Test', () => {
  test('the "now" line plays the draft\'s keys on a plain page; the "market" line names it and its shadow', async ({ page, context }) => {
    // A flat recipe: each letter's own frames carry its fade.
    const recipe: Recipe = { ...blank(), keys: [{ t: 0, x: -0.2, y: 0.4, o: 0.4 }, { t: 0.6, y: -0.04 }, { t: 1 }], id: 'rock-n-roll', name: "Rock'n roll", shadow: { font: 'display', x: -0.05, moves: 'later', lag: 120 } };
    await open(page, { [DRAFT]: JSON.stringify(item({ recipe, word: "Tom & 'Jerry'", font: 'nib', rules: 'press:jump' })) });
    await page.click('#mkUseOpen');
    const now = await page.locator('#mkUseText').inputValue();
    await page.click('#mkUse [data-mode="market"]');
    const market = await page.locator('#mkUseText').inputValue();
    expect(market).toContain("data-pim='rock-n-roll' data-pim-shadow='display -0.05em 0.06em lag 120' data-pim-font='nib' data-pim-on='press:jump'");
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#mkCopy');
    await expect(page.locator('#mkCopy')).toHaveText('Copied');
    await expect(page.locator('#mkCopy')).toHaveText('Copy', { timeout: 3000 });

    const other = await context.newPage();
    const body = now.split('\n').slice(2).join('\n').replace('<h1 ', '<h1 id="w" ');
    const out = await plain(other, body);
    const r = await other.evaluate(async () => {
      const w = window as unknown as LibWin;
      const el = document.getElementById('w')!;
      const letters = await w.kernwell.ready(el);
      const parsed = JSON.parse(el.getAttribute('data-pim-recipe')!);
      await new Promise((res) => setTimeout(res, 50));
      const frames = letters!.map((l) => l.getAnimations().filter((a) => a.id === 'rock-n-roll').map((a) => (a.effect as KeyframeEffect).getKeyframes().map((f) => [f.offset, f.opacity, f.transform])));
      return { em: parseFloat(getComputedStyle(el).fontSize), check: w.kernwell.check(parsed).ok, parsed, label: el.getAttribute('aria-label'), font: el.getAttribute('data-pim-font'), frames, letters: letters!.length };
    });
    expect(out.warnings).toEqual([]);
    expect(r.check).toBe(true);
    expect(r.parsed).toEqual(recipe);
    expect(r.label).toBe("Tom & 'Jerry'");
    expect(r.font).toBe('nib');
    expect(r.frames).toHaveLength(r.letters);
    const em = r.em;
    for (const f of r.frames) {
      expect(f).toHaveLength(1);
      expect(f[0].map((k) => k[0])).toEqual(recipe.keys.map((k) => k.t));
      expect(f[0].map((k) => Number(k[1]))).toEqual(recipe.keys.map((k) => k.o ?? 1));
      expect(f[0].map((k) => /translate\(([-\d.]+)px, ([-\d.]+)px\)/.exec(String(k[2]))!.slice(1).map(Number))).toEqual(
        recipe.keys.map((k) => [Math.round((k.x ?? 0) * em * 100) / 100, Math.round((k.y ?? 0) * em * 100) / 100]));
    }
    const checked = await other.evaluate((m) => {
      const w = window as unknown as LibWin;
      const t = document.createElement('template');
      t.innerHTML = m.split('\n')[2];
      const h = t.content.querySelector('h1')!;
      return { id: h.getAttribute('data-pim'), shadow: w.kernwell.shadow(h.getAttribute('data-pim-shadow')), text: h.textContent };
    }, market);
    expect(checked).toEqual({ id: 'rock-n-roll', shadow: { font: 'display', x: -0.05, y: 0.06, z: 0, shade: 'mid', moves: 'later', lag: 120 }, text: "Tom & 'Jerry'" });
  });

  test('Test logs firings by keyboard and pointer and ticks the ways in', async ({ page }) => {
    const recipe: Recipe = { ...blank(), kind: 'interaction', on: 'press', keys: [{ t: 0 }, { t: 0.5, y: -0.3 }, { t: 1 }] };
    await open(page, { [DRAFT]: JSON.stringify(item({ recipe, word: 'hey' })) });
    await page.click('#mkTestOpen');
    const word = page.locator('#mkTestStage .pim-mounted');
    await expect(word.locator('svg').first()).toBeVisible();
    await expect(page.locator('#mkTest .mk-ways li')).toHaveText(["It's pressed, with a pointer", "It's pressed, with the keyboard (Enter or Space)"]);
    await word.focus();
    await page.keyboard.press('Enter');
    await expect(page.locator('#mkTest .mk-log li').first()).toHaveText("With the keyboard: it's pressed, My motion on every letter");
    const box = (await word.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect(page.locator('#mkTest .mk-log li').first()).toHaveText(/^With the mouse: it's pressed, My motion on/);
    await expect(page.locator('#mkTest .mk-ways li.mk-tried')).toHaveCount(2);
    for (let i = 0; i < 6; i++) await page.keyboard.press('Enter');
    await expect(page.locator('#mkTest .mk-log li')).toHaveCount(6);
    await page.click('#mkTest [data-close]');
    await expect(page.locator('#mkTestStage')).toBeEmpty();
  });
});
