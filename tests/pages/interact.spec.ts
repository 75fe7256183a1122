import { test, expect, type Page } from '@playwright/test';

// The word interactions on the Interaction page: every kind by its reply, by
// pointer and by its keyboard way, and with reduced motion a change of state.

const word = (kind: string) => `[data-interact="${kind}"]`;

async function open(page: Page): Promise<void> {
  await page.goto('/interaction.html');
  await page.waitForFunction(() => document.querySelectorAll('[data-interact] svg').length === 10);
}

/** What a word looks like now: letters' stroke widths, transforms, running animations and the marks it added. */
function state(page: Page, kind: string) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel)!;
    const groups = [...el.querySelectorAll<SVGGElement>('g.L')];
    return {
      text: el.getAttribute('aria-label'),
      letters: groups.length,
      widths: groups.map((g) => Number(g.getAttribute('stroke-width'))),
      moved: groups.filter((g) => g.style.transform !== '').length,
      opacity: groups.map((g) => g.getAttribute('opacity')),
      running: el.getAnimations({ subtree: true }).filter((a) => a.playState === 'running').length,
      drops: el.querySelectorAll('.pim-drop').length,
      dropR: el.querySelector('.pim-drop')?.getAttribute('r') ?? null,
      underline: el.querySelector('.pim-underline')?.getAttribute('stroke-dashoffset') ?? null,
      written: el.querySelectorAll('.S[data-k]').length > 0 && !!el.querySelector('style')?.textContent?.includes('@keyframes'),
      focusable: el.getAttribute('tabindex'),
    };
  }, word(kind));
}

const frames = (page: Page, n = 6) => page.evaluate((n) => new Promise<void>((r) => {
  let i = 0;
  const step = () => (++i >= n ? r() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

async function centre(page: Page, kind: string): Promise<{ x: number; y: number }> {
  const b = (await page.locator(`${word(kind)} svg`).boundingBox())!;
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

type Check = (before: Awaited<ReturnType<typeof state>>, after: Awaited<ReturnType<typeof state>>) => void;

const heavier: Check = (b, a) => expect(a.widths.some((w, i) => w > b.widths[i])).toBe(true);
const animates: Check = (_b, a) => expect(a.running).toBeGreaterThanOrEqual(a.letters);
const moves: Check = (_b, a) => expect(a.moved).toBeGreaterThan(0);

const KINDS: Array<{ kind: string; pointer: (page: Page) => Promise<void>; keys: (page: Page) => Promise<void>; check: Check }> = [
  {
    kind: 'hover',
    pointer: async (page) => {
      const c = await centre(page, 'hover');
      await page.mouse.move(c.x, c.y, { steps: 4 });
    },
    keys: (page) => page.keyboard.press('ArrowRight'),
    check: (b, a) => {
      heavier(b, a);
      moves(b, a);
    },
  },
  { kind: 'click', pointer: (page) => page.click(word('click')), keys: (page) => page.keyboard.press('Enter'), check: animates },
  { kind: 'dblclick', pointer: (page) => page.dblclick(word('dblclick')), keys: (page) => page.keyboard.press('Enter'), check: (_b, a) => expect(a.written).toBe(true) },
  { kind: 'context', pointer: (page) => page.click(word('context'), { button: 'right' }), keys: (page) => page.keyboard.press('Shift+F10'), check: animates },
  {
    kind: 'drag',
    pointer: async (page) => {
      const c = await centre(page, 'drag');
      await page.mouse.move(c.x, c.y);
      await page.mouse.down();
      await page.mouse.move(c.x + 60, c.y + 20, { steps: 5 });
    },
    keys: (page) => page.keyboard.press('ArrowRight'),
    check: moves,
  },
  {
    kind: 'press',
    pointer: async (page) => {
      const c = await centre(page, 'press');
      await page.mouse.move(c.x, c.y);
      await page.mouse.down();
      await page.mouse.up();
    },
    keys: (page) => page.keyboard.press(' '),
    check: (_b, a) => {
      expect(a.drops).toBe(1);
      expect(a.running).toBeGreaterThan(0);
    },
  },
  {
    kind: 'hold',
    pointer: async (page) => {
      const c = await centre(page, 'hold');
      await page.mouse.move(c.x, c.y);
      await page.mouse.down();
      await page.waitForTimeout(400);
    },
    keys: async (page) => {
      await page.keyboard.down(' ');
      await page.waitForTimeout(400);
    },
    check: heavier,
  },
  {
    kind: 'focus',
    pointer: (page) => page.focus(word('focus')),
    keys: async (page) => {
      await page.keyboard.press('o');
    },
    check: (_b, a) => {
      expect(a.underline).toBe('0');
      expect(a.running).toBeGreaterThan(0);
    },
  },
];

test.describe('every kind replies, by pointer and by its keyboard way', () => {
  for (const k of KINDS) {
    test(k.kind, async ({ page }) => {
      await open(page);
      const before = await state(page, k.kind);
      expect(before.focusable).toBe('0');
      await page.locator(word(k.kind)).scrollIntoViewIfNeeded();
      await k.pointer(page);
      await frames(page);
      k.check(before, await state(page, k.kind));
      await page.mouse.up();
      await page.keyboard.up(' ');
      await page.reload();
      await page.waitForFunction(() => document.querySelectorAll('[data-interact] svg').length === 10);
      await page.locator(word(k.kind)).scrollIntoViewIfNeeded();
      await page.focus(word(k.kind));
      const fresh = await state(page, k.kind);
      await k.keys(page);
      await frames(page);
      k.check(fresh, await state(page, k.kind));
    });
  }

  test('context: the page\'s own menu is replaced only on this word', async ({ page }) => {
    await open(page);
    const prevented = await page.evaluate(() => {
      const seen: boolean[] = [];
      document.addEventListener('contextmenu', (e) => seen.push(e.defaultPrevented));
      for (const sel of ['[data-interact="context"]', '[data-interact="click"]']) {
        document.querySelector(sel)!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
      }
      return seen;
    });
    expect(prevented).toEqual([true, false]);
  });

  test('scroll: the word gathers itself as it comes into view', async ({ page }) => {
    await page.setViewportSize({ width: 1000, height: 700 });
    await open(page);
    await page.evaluate(() => window.scrollTo(0, 0));
    await frames(page, 3);
    const low = await state(page, 'scroll');
    await page.evaluate(() => document.querySelector('[data-interact="scroll"]')!.scrollIntoView({ block: 'start' }));
    await frames(page, 3);
    const high = await state(page, 'scroll');
    expect(high.opacity.every((o) => o === '1')).toBe(true);
    expect(high.moved).toBe(0);
    expect(low.opacity.map(Number).some((o) => o < 1) || low.opacity.length === 0).toBe(true);
    expect(high.focusable).toBeNull();
  });

  test('type: what is written is set as it is written, lower case, and an empty field draws "type"', async ({ page }) => {
    await open(page);
    expect((await state(page, 'type')).letters).toBe(4);
    await page.fill('#pixType', '');
    await page.type('#pixType', 'Ab');
    await frames(page, 2);
    const typed = await page.evaluate(() => [...document.querySelectorAll('[data-interact="type"] g.L')].length);
    expect(typed).toBe(2);
    await page.fill('#pixType', '');
    await frames(page, 2);
    expect((await state(page, 'type')).letters).toBe(4);
    expect((await state(page, 'type')).focusable).toBeNull();
  });

  test('a touch pointer never triggers hover, and many moves in one frame redraw once', async ({ page }) => {
    await open(page);
    const r = await page.evaluate(async () => {
      const el = document.querySelector<HTMLElement>('[data-interact="hover"]')!;
      const g = el.querySelector('g.L')!;
      const box = el.querySelector('svg')!.getBoundingClientRect();
      const move = (type: string) =>
        el.dispatchEvent(new PointerEvent('pointermove', { pointerType: type, clientX: box.left + 5, clientY: box.top + box.height / 2, bubbles: true }));
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      move('touch');
      await frame();
      await frame();
      const touched = g.getAttribute('stroke-width');
      let changes = 0;
      new MutationObserver((m) => (changes += m.length)).observe(g, { attributes: true, attributeFilter: ['stroke-width'] });
      for (let i = 0; i < 30; i++) move('mouse');
      await frame();
      await frame();
      return { touched, base: g.getAttribute('stroke-width'), changes };
    });
    expect(r.touched).toBe('104');
    expect(r.changes).toBeLessThanOrEqual(2);
    expect(r.changes).toBeGreaterThan(0);
  });

  test('attach: an unknown kind does nothing; fonts are a house key or a source, anything else Pim Display', async ({ page }) => {
    await open(page);
    const r = await page.evaluate(() => {
      const I = window.PimInteract!;
      const make = () => document.body.appendChild(document.createElement('div'));
      const unknown = make();
      unknown.textContent = 'left';
      const none = I.attach(unknown, 'wiggle', {});
      const nib = I.attach(make(), 'click', { word: 'ab', font: 'nib' })!;
      const odd = I.attach(make(), 'click', { word: 'ab', font: 'comic' })!;
      const src = I.attach(make(), 'click', { word: 'ab', font: window.PimMotion!.houseSource('textura') })!;
      const blank = make();
      I.attach(blank, 'click', {});
      return {
        none,
        untouched: unknown.innerHTML,
        widths: [nib, odd, src].map((h) => h.letters()[0].width),
        blank: blank.getAttribute('aria-label'),
        kinds: I.kinds,
      };
    });
    expect(r.none).toBeNull();
    expect(r.untouched).toBe('left');
    expect(r.widths[1]).toBe(104);
    expect(r.widths[0]).not.toBe(104);
    expect(r.widths[2]).not.toBe(104);
    expect(r.blank).toBe('pim');
    expect(r.kinds).toEqual(['hover', 'click', 'dblclick', 'context', 'drag', 'press', 'hold', 'scroll', 'focus', 'type']);
  });
});

test.describe('reduced motion', () => {
  test.use({ reducedMotion: 'reduce' });

  test('hover weighs at once without moving; click and context do nothing; press shows a still drop for 300 ms; focus underlines at once', async ({ page }) => {
    await open(page);
    const c = await centre(page, 'hover');
    await page.mouse.move(c.x, c.y, { steps: 2 });
    await frames(page, 2);
    const hover = await state(page, 'hover');
    expect(Math.max(...hover.widths)).toBeGreaterThan(104);
    expect(hover.moved).toBe(0);
    await page.click(word('click'));
    await page.click(word('context'), { button: 'right' });
    await frames(page, 2);
    expect((await state(page, 'click')).running).toBe(0);
    expect((await state(page, 'context')).running).toBe(0);
    // The drop is caught as it is added and watched while it stands, so a slow machine that
    // lets its 300 ms run out before the next look still sees it whole and still.
    await page.locator(word('press')).evaluate((el) => {
      const seen: { r: string | null; changed: number }[] = [];
      (window as unknown as { __drops: typeof seen }).__drops = seen;
      new MutationObserver((list) => {
        for (const m of list) {
          if (m.type === 'childList') for (const n of m.addedNodes) if (n instanceof Element && n.classList.contains('pim-drop')) seen.push({ r: n.getAttribute('r'), changed: 0 });
          if (m.type === 'attributes' && (m.target as Element).classList.contains('pim-drop') && seen.length) seen[seen.length - 1].changed++;
        }
      }).observe(el, { childList: true, subtree: true, attributes: true, attributeFilter: ['r', 'opacity'] });
    });
    await page.locator(word('press')).click();
    await frames(page, 3);
    expect((await state(page, 'press')).running).toBe(0);
    await expect.poll(() => page.evaluate(() => (window as unknown as { __drops: unknown[] }).__drops)).toEqual([{ r: '10', changed: 0 }]);
    await expect.poll(async () => (await state(page, 'press')).drops).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __drops: unknown[] }).__drops)).toEqual([{ r: '10', changed: 0 }]);
    await page.focus(word('focus'));
    const focus = await state(page, 'focus');
    expect(focus.underline).toBe('0');
    expect(focus.running).toBe(0);
    await page.dblclick(word('dblclick'));
    const again = await state(page, 'dblclick');
    expect(again.written).toBe(true);
    expect(again.running).toBe(0);
  });
});
