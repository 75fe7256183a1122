// The daily practice page in a real browser, in New York's time zone with the
// clock set: the day's set against an independent mulberry32 written here in
// Python, what counts as a day, the records' bad input, the share card checked
// by xmllint and rsvg-convert, and the page in the three lights.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { LIGHTS } from './page-list';

test.use({ timezoneId: 'America/New_York' });

// The set of a date, computed from the published rules: mulberry32, Fisher–Yates
// from the last index down, picks at (daily number × step + k) mod length.
const PY = String.raw`
import sys, json, datetime, math
M = 0xffffffff
def mulberry32(seed):
    a = seed & M
    def r():
        nonlocal a
        a = (a + 0x6D2B79F5) & M
        t = a
        t = ((t ^ (t >> 15)) * (t | 1)) & M
        t = t ^ ((t + (((t ^ (t >> 7)) * (t | 61)) & M)) & M)
        return ((t ^ (t >> 14)) & M) / 4294967296
    return r
def shuffled(n, seed):
    xs = list(range(n)); r = mulberry32(seed)
    for i in range(n - 1, 0, -1):
        j = int(r() * (i + 1)); xs[i], xs[j] = xs[j], xs[i]
    return xs
def pick(n, seed, step, k, no):
    o = shuffled(n, seed)
    return [o[(no * step + i) % n] for i in range(k)]
epoch = datetime.date(2026, 1, 1)
out = {}
for arg in sys.argv[1:]:
    d = datetime.date.fromisoformat(arg)
    no = (d - epoch).days + 1
    qs = [('type', i) for i in pick(48, 11, 3, 3, no)] + [('motion', i) for i in pick(18, 23, 1, 1, no)] + [('history', i) for i in pick(24, 37, 1, 1, no)]
    monday = d - datetime.timedelta(days=d.weekday())
    week = math.floor((monday - epoch).days / 7 + 0.5)
    out[arg] = {
        'no': no,
        'ids': ['q-%s-%02d' % (c, i + 1) for c, i in qs],
        'orders': [shuffled(4, no * 7 + i) for i in range(5)],
        'quick': pick(7, 5, 1, 1, no)[0], 'steady': pick(4, 7, 1, 1, no)[0], 'long': pick(3, 13, 1, 1, no)[0],
        'master': shuffled(3, 17)[week % 3],
    }
print(json.dumps(out))
`;

type Expected = { no: number; ids: string[]; orders: number[][]; quick: number; steady: number; long: number; master: number };
const python = (dates: string[]): Record<string, Expected> => JSON.parse(execFileSync('/usr/bin/python3', ['-c', PY, ...dates], { encoding: 'utf8' }));

/** Sets the page's clock to a local New York time and seeds storage before the page's scripts. */
async function openAt(page: Page, when: string, store: Record<string, unknown> = {}, light = 'light'): Promise<void> {
  await page.clock.setFixedTime(new Date(when));
  await page.addInitScript(([items, t]) => {
    // Once per test: a reload keeps what the page (or the test) stored since.
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kernwell:theme', t as string);
    for (const [k, v] of Object.entries(items as Record<string, unknown>)) localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  }, [store, light] as const);
  await page.goto('/daily.html');
  await expect(page.locator('html')).toHaveAttribute('data-daily', 'ready');
}

const ring = (page: Page) => page.evaluate(() => ({
  done: document.getElementById('dyRing')!.dataset.done,
  arcs: document.getElementById('dyRing')!.dataset.arcs,
  status: document.getElementById('dyStatus')!.textContent,
  streak: window.PimDaily!.streak(),
  week: document.getElementById('dyWeekN')!.textContent,
}));

// Local times in New York (offsets given), some at the edges of a day or a clock change.
const DATES: Array<[string, string, number | null]> = [
  ['2026-01-01', '2026-01-01T00:05:00-05:00', 1],
  ['2027-01-01', '2027-01-01T12:00:00-05:00', 366],
  ['2026-03-08', '2026-03-08T23:55:00-04:00', null], // the day of 23 hours
  ['2026-11-01', '2026-11-01T23:55:00-05:00', null], // the day of 25 hours
  ['2025-12-20', '2025-12-20T09:00:00-05:00', null], // a clock set before the epoch
  ['2026-03-15', '2026-03-15T18:00:00-04:00', null], // a Sunday
  ['2026-03-16', '2026-03-16T08:00:00-04:00', null], // the Monday after
];
const EXPECTED = python(DATES.map((d) => d[0]));

test('the first day: the published five', () => {
  expect(EXPECTED['2026-01-01'].ids).toEqual(['q-type-08', 'q-type-14', 'q-type-26', 'q-motion-13', 'q-history-05']);
});

for (const [date, when, no] of DATES) {
  test(`the set of ${date} is the one the rules give`, async ({ page }) => {
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const want = EXPECTED[date];
    if (no !== null) expect(want.no).toBe(no);
    await openAt(page, when);
    await expect(page.locator('#dyNo')).toHaveText(`No. ${want.no}`);
    await page.getByRole('button', { name: 'Go to the quiz' }).click();
    const seen: Array<{ id: string; order: number[] }> = [];
    for (let i = 0; i < 5; i++) {
      const q = page.locator('.dy-question');
      await expect(page.locator('.dy-qno')).toContainText(`${i + 1} of 5 · `);
      const shown = await page.evaluate(() => ({
        text: document.querySelector('.dy-question')!.textContent,
        order: [...document.querySelectorAll<HTMLElement>('.dy-choice')].map((b) => Number(b.dataset.choice)),
      }));
      const id = await q.evaluate((e, t) => {
        const bank = window.PimDaily!.bank.quiz as unknown as Record<string, Array<[string]>>;
        for (const cat of ['type', 'motion', 'history']) {
          const i = bank[cat].findIndex((x) => x[0] === t);
          if (i >= 0) return `q-${cat}-${String(i + 1).padStart(2, '0')}`;
        }
        return '';
      }, shown.text);
      seen.push({ id, order: shown.order });
      // Answer where the right one is on odd questions, the first shown otherwise.
      const pickAt = i % 2 ? shown.order.indexOf(0) : 0;
      await page.locator('.dy-choice').nth(pickAt).click();
      await expect(page.locator('.dy-said')).toHaveText(i % 2 || shown.order[0] === 0 ? 'Right.' : /^Not this one\. It is /);
      if (i < 4) await page.getByRole('button', { name: 'Next question' }).click();
    }
    expect(seen.map((s) => s.id)).toEqual(want.ids);
    expect(seen.map((s) => s.order)).toEqual(want.orders);
    const titles = await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('.dy-ch')].map((c) => [c.dataset.slot, c.querySelector('.dy-ch-title')?.textContent ?? null]));
    const bankTitles = await page.evaluate(({ quick, steady, long, master }) => {
      const c = window.PimDaily!.bank.challenges;
      return [['quick', c.quick[quick].title], ['steady', c.steady[steady].title], ['long', c.long[long].title], ['personal', null], ['master', c.master[master].title]];
    }, want);
    expect(titles).toEqual(bankTitles);
    expect(errors).toEqual([]);
  });
}

test('a Sunday and the Monday after: one master all week, a new one on Monday with no record', async ({ page }) => {
  const sun = EXPECTED['2026-03-15'];
  expect(sun.master).toBe(python(['2026-03-09'])['2026-03-09'].master);
  const pass = { tries: 1, best: 96, pass: true, passTier: 'master', hist: [{ s: 96, t: 'master' }], avg: 96, sealed: true };
  const store = { 'kernwell:master-week': { week: '2026-03-09', rec: pass }, 'kernwell:daily': { '2026-03-09': { quiz: [], ch: { master: pass }, zen: 0 } } };
  await openAt(page, '2026-03-15T10:00:00-04:00', store);
  const master = page.locator('.dy-ch[data-slot="master"]');
  await expect(master.locator('.dy-after')).toHaveText('96% · Passed at Master · 1 try');
  await expect(master.locator('.dy-left')).toHaveText('Last day this week. A new one opens Monday.');
  await page.clock.setFixedTime(new Date('2026-03-16T10:00:00-04:00'));
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-daily', 'ready');
  await expect(master.locator('.dy-after')).toHaveCount(0);
  await expect(master.locator('.dy-left')).toHaveText('7 days left this week. A new one opens Monday.');
  await expect(master.locator('.dy-go')).toHaveText('Begin');
});

const TRY = { tries: 1, best: 40, pass: false, passTier: null, hist: [{ s: 40, t: 'initiate' }], avg: 40, sealed: false };
const DAY = '2026-03-12';
const AT = '2026-03-12T15:00:00-04:00';
const CASES: Array<[string, Record<string, unknown>, { done: string; status: string; streak: number }]> = [
  ['the quiz alone does not count', { 'kernwell:daily': { [DAY]: { quiz: [0, 1, 0, 2, 0], ch: {}, zen: 0 } } }, { done: 'false', status: 'The quiz is done. One challenge and today counts.', streak: 0 }],
  ['the quiz and a failed try count', { 'kernwell:daily': { [DAY]: { quiz: [0, 1, 0, 2, 0], ch: { quick: TRY }, zen: 0 } } }, { done: 'true', status: 'Today counts. Come back tomorrow.', streak: 1 }],
  ['a try alone does not count', { 'kernwell:daily': { [DAY]: { quiz: [0], ch: { long: TRY }, zen: 0 } } }, { done: 'false', status: 'A challenge is done. Finish the quiz and today counts.', streak: 0 }],
  ['300 seconds of zen alone count', { 'kernwell:daily': { [DAY]: { quiz: [], ch: {}, zen: 300 } } }, { done: 'true', status: 'Today counts. Come back tomorrow.', streak: 1 }],
  ['10 minutes on the calendar alone count', { 'kernwell:practice': { [DAY]: { m: 10, last: 5 } } }, { done: 'true', status: 'Today counts. Come back tomorrow.', streak: 1 }],
  ['today not yet counted keeps the streak from yesterday', { 'kernwell:practice': { '2026-03-10': { m: 12, last: 1 }, '2026-03-11': { m: 3, last: 1 } }, 'kernwell:daily': { '2026-03-11': { quiz: [], ch: {}, zen: 300 } } }, { done: 'false', status: 'Not yet today.', streak: 2 }],
  ['a gap ends the streak', { 'kernwell:practice': { '2026-03-09': { m: 12, last: 1 }, [DAY]: { m: 11, last: 1 } } }, { done: 'true', status: 'Today counts. Come back tomorrow.', streak: 1 }],
];
for (const [name, store, want] of CASES) {
  test(`what counts: ${name}`, async ({ page }) => {
    await openAt(page, AT, store);
    const r = await ring(page);
    expect({ done: r.done, status: r.status, streak: r.streak }).toEqual(want);
    await expect(page.locator('.dy-streak b')).toHaveText(String(want.streak));
  });
}

test('the tier: stored, moved with the arrow keys, repainting the cards but not the master\'s', async ({ page }) => {
  await openAt(page, AT, { 'kernwell:tier': '"practitioner"' });
  const line = (slot: string) => page.locator(`.dy-ch[data-slot="${slot}"] .dy-ch-line`);
  const master = await line('master').textContent();
  expect(master).toMatch(/ · 94% to pass · Master$/);
  await expect(line('quick')).toHaveText(/ · 88% to pass · Practitioner$/);
  await page.getByRole('radio', { name: 'Practitioner' }).focus();
  await page.keyboard.press('ArrowRight');
  await expect(page.getByRole('radio', { name: 'Master' })).toHaveAttribute('aria-checked', 'true');
  await page.keyboard.press('ArrowRight');
  await expect(page.getByRole('radio', { name: 'Initiate' })).toHaveAttribute('aria-checked', 'true');
  await expect(line('quick')).toHaveText(/ · 80% to pass · Initiate$/);
  await expect(line('master')).toHaveText(master!);
  expect(await page.evaluate(() => localStorage.getItem('kernwell:tier'))).toBe('"initiate"');
  // Times: the challenge's seconds by the tier's factor, rounded.
  const sec = await page.evaluate(() => {
    const d = window.PimDaily!;
    const title = document.querySelector('.dy-ch[data-slot="quick"] .dy-ch-title')!.textContent;
    return d.bank.challenges.quick.find((c) => c.title === title)!.sec;
  });
  const t = Math.round(sec * 1.3);
  await expect(line('quick')).toHaveText(new RegExp(`^${Math.floor(t / 60)}:${String(t % 60).padStart(2, '0')} · `));
});

test('without the challenge runner the card buttons stay disabled', async ({ page }) => {
  await page.addInitScript(() => Object.defineProperty(window, 'PimChallengeRunner', { get: () => undefined, set: () => undefined }));
  await openAt(page, AT);
  await expect(page.locator('.dy-go')).toHaveCount(4);
  for (const b of await page.locator('.dy-go').all()) await expect(b).toBeDisabled();
  await expect(page.locator('#dyRunnerNote')).toBeVisible();
});

test('bad input: junk records read as nothing, nothing is lost, 450 dates are trimmed to 400', async ({ page }) => {
  const many: Record<string, unknown> = {};
  const t0 = Date.UTC(2024, 0, 1, 12);
  for (let i = 0; i < 450; i++) many[new Date(t0 + i * 86400000).toISOString().slice(0, 10)] = { quiz: [], ch: {}, zen: 1 };
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));

  // Not an object; an unknown tier and goal; study's known not an object.
  await openAt(page, AT, { 'kernwell:daily': '[1,2,3]', 'kernwell:tier': '"grandmaster"', 'kernwell:goal': '"fame"', 'kernwell:study': { known: 'all', days: 4 } });
  await expect(page.getByRole('radio', { name: 'Initiate' })).toHaveAttribute('aria-checked', 'true');
  await expect(page.locator('.dy-goals [aria-pressed="true"]')).toHaveCount(0);
  await expect(page.locator('.dy-goal-line')).toHaveText("Pick a goal and today's practice adds one challenge for it.");
  await expect(page.getByRole('button', { name: 'Study first' })).toBeVisible();
  await page.getByRole('button', { name: 'Go to the quiz' }).click();
  await page.locator('.dy-choice').first().click();
  expect(await page.evaluate((d) => JSON.parse(localStorage.getItem('kernwell:daily')!)[d].quiz.length, DAY)).toBe(1);

  // A day whose quiz is text and whose challenges are junk; 450 other dates.
  await page.evaluate(([m, d, tr]) => {
    localStorage.setItem('kernwell:daily', JSON.stringify({ ...(m as object), [d as string]: { quiz: 'five', ch: { quick: 7, long: { tries: 'x' }, steady: tr }, zen: 120 } }));
  }, [many, DAY, TRY] as const);
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-daily', 'ready');
  await expect(page.locator('.dy-ch[data-slot="steady"] .dy-after')).toHaveText('40% · Best so far · 1 try');
  await expect(page.locator('.dy-ch[data-slot="quick"] .dy-after')).toHaveCount(0);
  await page.getByRole('button', { name: 'Go to the quiz' }).click();
  await page.locator('.dy-choice').first().click();
  const stored = await page.evaluate((d) => {
    const all = JSON.parse(localStorage.getItem('kernwell:daily')!);
    return { n: Object.keys(all).length, day: all[d] };
  }, DAY);
  expect(stored.n).toBe(400);
  expect(stored.day).toMatchObject({ quiz: [expect.any(Number)], zen: 120, ch: { steady: { tries: 1, best: 40 } }, skipStudy: true });
  expect(errors).toEqual([]);
});

test('without the bank the page does nothing and raises no error', async ({ page }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => Object.defineProperty(window, 'PIM_DAILY', { get: () => undefined, set: () => undefined }));
  await page.goto('/daily.html');
  await page.waitForLoadState('load');
  expect(await page.evaluate(() => [document.documentElement.dataset.daily ?? null, 'PimDaily' in window, document.getElementById('dyCards')!.childElementCount])).toEqual([null, false, 0]);
  expect(errors).toEqual([]);
});

test('the runner: the cards hand their challenge over with the tier, and repaint when it is done', async ({ page }) => {
  await page.addInitScript(() => {
    (window as any).PimChallengeRunner = {
      open(c: { title: string }, slot: string, o: { tier: string; onDone: () => void }) {
        (window as any).__ran = [c.title, slot, o.tier];
        const raw = JSON.parse(localStorage.getItem('kernwell:daily') || '{}');
        const d = new Date();
        const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
        raw[key] = { quiz: [], zen: 0, ch: { [slot]: { tries: 1, best: 97, pass: true, passTier: 'master', hist: [{ s: 97, t: 'master' }], avg: 97, sealed: true } } };
        localStorage.setItem('kernwell:daily', JSON.stringify(raw));
        o.onDone();
      },
    };
  });
  await openAt(page, AT);
  const master = page.locator('.dy-ch[data-slot="master"]');
  await master.locator('.dy-go').click();
  expect(await page.evaluate(() => (window as any).__ran[1] + ' ' + (window as any).__ran[2])).toBe('master master');
  await expect(master.locator('.dy-after')).toHaveText('97% · Passed at Master · 1 try');
  await expect(master.locator('.dy-go')).toHaveText('Again');
  await expect(page.locator('#dyShareText')).toHaveText(/\n· · · ◆\n/);
});

test('sharing a day with nothing done; the card is valid SVG and renders', async ({ page }, info) => {
  await openAt(page, AT);
  const no = EXPECTED['2026-01-01'].no + 70; // 2026-03-12 is No. 71
  await expect(page.locator('#dyShareText')).toHaveText(`kernwell daily ${no}\n· · · · ·\n· · · ·\nhttps://kernwell.app/daily`);
  // A full day: marks of every kind.
  await page.evaluate((d) => {
    const tr = (tier: string, pass: boolean) => ({ tries: 1, best: pass ? 96 : 30, pass, passTier: pass ? tier : null, hist: [{ s: 30, t: tier }], avg: 30, sealed: false });
    localStorage.setItem('kernwell:goal', '"brand"');
    localStorage.setItem('kernwell:daily', JSON.stringify({ [d]: { quiz: [0, 2, 0, 0, 1], zen: 0, ch: { quick: tr('initiate', true), steady: tr('initiate', false), personal: tr('initiate', true), master: tr('master', false) } } }));
    localStorage.setItem('kernwell:practice', JSON.stringify({ '2026-03-11': { m: 15, last: 1 } }));
  }, DAY);
  await page.reload();
  await expect(page.locator('html')).toHaveAttribute('data-daily', 'ready');
  await expect(page.locator('#dyShareText')).toHaveText(`kernwell daily ${no}\n● ○ ● ● ○\n● ○ · ● ◇\n2 days in a row\nhttps://kernwell.app/daily`);
  const svg = await page.locator('#dyShareCard').innerHTML();
  const file = info.outputPath('daily-card.svg');
  writeFileSync(file, svg);
  execFileSync('xmllint', ['--noout', file]);
  execFileSync('rsvg-convert', ['-o', info.outputPath('daily-card.png'), file]);
  expect(await page.locator('#dyShareCard svg').getAttribute('aria-label')).toBe(`Today's result: kernwell daily ${no}, ● ○ ● ● ○, ● ○ · ● ◇, 2 days in a row, https://kernwell.app/daily`);
});

for (const light of LIGHTS) {
  test(`the page in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1200, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await openAt(page, AT, { 'kernwell:goal': '"hand"', 'kernwell:daily': { '2026-03-11': { quiz: [0, 0, 0, 0, 0], ch: { quick: TRY }, zen: 0 } } }, light);
    await page.getByRole('button', { name: 'Go to the quiz' }).click();
    await page.locator('.dy-choice[data-choice="0"]').click();
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: info.outputPath(`daily-${light}.png`), fullPage: true });
    await page.getByRole('button', { name: 'Study this' }).click();
    await page.getByRole('button', { name: 'Cards' }).click();
    await page.locator('.dy-flash').click();
    await expect(page.getByRole('button', { name: 'Got it' })).toBeVisible();
    await page.screenshot({ path: info.outputPath(`daily-study-${light}.png`) });
  });
}

test('a day written by another page (zen in a studio tab) redraws the ring and the cards', async ({ page, context }) => {
  await openAt(page, AT);
  expect((await ring(page)).done).toBe('false');
  const other = await context.newPage();
  await other.goto('/challenge.html');
  await other.evaluate((d) => {
    localStorage.setItem('kernwell:daily', JSON.stringify({ [d]: { quiz: [], zen: 300, ch: { long: { tries: 2, best: 91, pass: true, passTier: 'practitioner', hist: [{ s: 80, t: 'initiate' }, { s: 91, t: 'practitioner' }], avg: 86, sealed: false } } } }));
  }, DAY);
  await expect(page.locator('#dyRing')).toHaveAttribute('data-done', 'true');
  await expect(page.locator('.dy-ch[data-slot="long"] .dy-after')).toHaveText('91% · Passed at Practitioner · 2 tries · average 86%');
  await expect(page.locator('#dyWays li[data-met="true"]')).toHaveText(['Or 5 minutes of zen']);
});
