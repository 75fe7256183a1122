// The collection's rules: the book's orders, pages and notes, its keys read and
// written, the brand list's line, the lessons ledger, the invite's address.
import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../store-kit/test-helpers';
import { LIST } from './list';
import {
  HIDDEN_KEY, bookOrder, countLine, dayText, earnedTimes, eyeLabel, hiddenNote, inField, pagerItems, readCounts, readHidden, readShow, readSort, setHidden, shareText,
} from './book';
import { brandLine, handleOf, invite, inviteAddress, ledgerLines, INVITE_TEXT } from './extras';
import { pictureMap, readDrawings } from './pictures';
import { siteAddressOf } from '../site/address';

const NOW = new Date(2026, 2, 14, 15).getTime();
const seed = (o: Record<string, unknown>): MemoryStorage => {
  const s = new MemoryStorage();
  for (const [k, v] of Object.entries(o)) s.setItem(k, JSON.stringify(v));
  return s;
};

describe('the book', () => {
  test('earned times as text, negative or in the future; keys that are not stickers', () => {
    const s = seed({ 'kernwell:stickers': { t: '5', first: -3, zen: NOW + 9e9, seal: NOW - 1000, 'no-such': NOW } });
    expect(earnedTimes(s, NOW)).toEqual({ zen: NOW, seal: NOW - 1000 });
  });

  test.each([
    ['new', ['zen', 'seal', 't', 'textura']],
    ['az', ['A family', 'A good pairing', 'A hundred days']],
  ] as const)('order %s', (sort, head) => {
    const earned = { t: NOW - 3000, seal: NOW - 2000, zen: NOW - 1000 };
    const order = bookOrder(sort, earned, null);
    expect(order).toHaveLength(213);
    const got = sort === 'az' ? order.slice(0, 3).map((s) => s.title) : order.slice(0, 4).map((s) => s.key);
    expect(got).toEqual(head);
  });

  test('"rare" by rarity rank without counts from 20 people, by holders with them; earned before not, then book order', () => {
    const earned = { year: NOW };
    const byRank = bookOrder('rare', earned, null);
    expect(byRank.every((s, i) => i === 0 || byRank[i - 1].rare >= s.rare)).toBe(true);
    // Among the rarest, the earned one first, then the book's order.
    expect(byRank[0].key).toBe('year');
    expect(byRank.slice(1, 3).map((s) => s.key)).toEqual(LIST.filter((s) => s.rare === 5 && s.key !== 'year').slice(0, 2).map((s) => s.key));

    const s19 = seed({ 'kernwell:stk-counts': { at: NOW - 1000, people: 19, m: { t: 1 } } });
    expect(readCounts(s19, NOW)).toBeNull();
    const stale = seed({ 'kernwell:stk-counts': { at: NOW - 7 * 3600e3, people: 40, m: {} } });
    expect(readCounts(stale, NOW)).toBeNull();
    const s20 = seed({ 'kernwell:stk-counts': { at: NOW - 1000, people: 20, m: Object.fromEntries(LIST.map((x) => [x.key, 10])) } });
    const counts = readCounts(s20, NOW)!;
    counts.m.pim = 1;
    counts.m.tour = 0;
    expect(bookOrder('rare', {}, counts).slice(0, 2).map((s) => s.key)).toEqual(['tour', 'pim']);
    expect([shareText(1, 20), shareText(0, 400), shareText(1, 3)]).toEqual(['5% have it', '1% have it', '33% have it']);
  });

  test('the pager: every page up to 7, "many" gaps beyond', () => {
    expect(pagerItems(1, 7)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(pagerItems(1, 22)).toEqual([1, 2, 3, 4, 5, 'many', 22]);
    expect(pagerItems(10, 22)).toEqual([1, 'many', 9, 10, 11, 'many', 22]);
    expect(pagerItems(22, 22)).toEqual([1, 'many', 18, 19, 20, 21, 22]);
  });

  test('its keys: a sort of "zz", hidden as an array, show by default', () => {
    expect(readSort(seed({ 'kernwell:sbook-sort': 'zz' }))).toBe('new');
    expect(readSort(seed({ 'kernwell:sbook-sort': 'rare' }))).toBe('rare');
    expect(readShow(seed({}))).toBe(true);
    expect(readShow(seed({ 'kernwell:stk-show': false }))).toBe(false);
    expect(readHidden(seed({ [HIDDEN_KEY]: ['zen'] })).size).toBe(0);
  });

  test('hiding re-reads the stored keys: another page\'s key and keys that are not stickers stay', () => {
    const s = seed({ [HIDDEN_KEY]: { zen: 1, 'old-key': 1 } });
    setHidden(s, 't', true);
    expect(JSON.parse(s.getItem(HIDDEN_KEY)!)).toEqual({ zen: 1, 'old-key': 1, t: 1 });
    setHidden(s, 'zen', false);
    expect(JSON.parse(s.getItem(HIDDEN_KEY)!)).toEqual({ 'old-key': 1, t: 1 });
    expect(Array.from(readHidden(s))).toEqual(['t']);
    // Over an array, the first write makes an object.
    const a = seed({ [HIDDEN_KEY]: ['zen'] });
    setHidden(a, 'zen', true);
    expect(JSON.parse(a.getItem(HIDDEN_KEY)!)).toEqual({ zen: 1 });
  });

  test('the lines it writes', () => {
    expect([hiddenNote(false, 3), hiddenNote(true, 0), hiddenNote(true, 1), hiddenNote(true, 2)]).toEqual([
      'Your stickers are hidden from your profile.', '', '1 sticker is hidden from your profile.', '2 stickers are hidden from your profile.',
    ]);
    expect([countLine(0), countLine(213)]).toEqual(['0 of 213 earned', '213 of 213 earned']);
    expect([eyeLabel('Zen', false), eyeLabel('Zen', true)]).toEqual(['Hide Zen from your profile', 'Show Zen on your profile']);
    expect(dayText(new Date(2026, 2, 4, 9).getTime())).toBe('Mar 4, 2026');
    expect([brandLine(0), brandLine(7)]).toEqual(['Earn one and it moves to the front.', 'Yours first: 7 of 213 earned.']);
  });

  test('arrow keys belong to fields', () => {
    const el = (match: boolean) => ({ closest: () => (match ? {} : null) }) as unknown as EventTarget;
    expect([inField(el(true)), inField(el(false)), inField(null)]).toEqual([true, false, false]);
  });
});

describe('the lessons ledger', () => {
  test('newest first; a missing title reads the lesson\'s own; no time, no line; 0 passes say nothing', () => {
    const s = seed({
      'kernwell:ledger': {
        'first-letter': { at: new Date(2026, 2, 10, 9).getTime(), t: 'Draw your first letter', steps: 3, n: 3 },
        'points-curves': { at: new Date(2026, 2, 12, 9).getTime(), steps: 2, n: 0 },
        kerning: { t: 'No time', steps: 4, n: 2 },
        'not-a-lesson': { at: new Date(2026, 2, 1, 9).getTime(), steps: 1, n: 1 },
        broken: 'text',
      },
    });
    expect(ledgerLines(s, NOW).map((l) => [l.title, l.line])).toEqual([
      ['Points, then curves', 'Mar 12, 2026 · 2 steps'],
      ['Draw your first letter', 'Mar 10, 2026 · 3 steps · 3 times'],
    ]);
    expect(ledgerLines(seed({ 'kernwell:ledger': [] }), NOW)).toEqual([]);
  });
});

describe('inviting', () => {
  test.each([
    ['the page\'s origin on the web', { protocol: 'https:', origin: 'https://a.example' }, 'ann_1', '', 'https://a.example/?from=ann_1'],
    ['the web site in the application', { protocol: 'kernwell:', origin: 'kernwell://localhost' }, '', 'https://site.example', 'https://site.example/'],
    ['nothing in the application without one', { protocol: 'kernwell:', origin: 'kernwell://localhost' }, 'ann', '', ''],
  ])('the address: %s', (_n, loc, handle, site, out) => {
    expect(inviteAddress(loc, handle, site)).toBe(out);
  });

  test('the handle is cleaned; the site address must be an http(s) origin', () => {
    expect(handleOf(seed({ 'kernwell:profile': { handle: '@a<b>/c' } }))).toBe('abc');
    expect([siteAddressOf('https://x.example/'), siteAddressOf('javascript:alert(1)'), siteAddressOf(''), siteAddressOf(7)]).toEqual(['https://x.example', '', '', '']);
  });

  test.each([
    ['copied', ['invite']],
    ['shared', ['invite']],
    ['cancelled', []],
    ['failed', []],
  ])('a send that ends %s flags %j', async (result, flags) => {
    const sent: Record<string, unknown>[] = [];
    const flagged: string[] = [];
    await invite({
      store: () => seed({}),
      location: { protocol: 'kernwell:', origin: 'kernwell://localhost' },
      share: () => ({ copy: async () => {}, send: async (o) => (sent.push(o as Record<string, unknown>), result as 'copied') }),
      flag: (n) => flagged.push(n),
      site: '',
    });
    expect(flagged).toEqual(flags);
    // With no web site named, the text goes alone.
    expect(sent[0]).toEqual({
      title: 'kernwell', text: INVITE_TEXT, kind: 'invite', copied: 'Invite copied.',
      copiedBody: 'Paste it to a friend. When they join, you both get a sticker.', sent: 'Thank you for bringing someone.',
    });
  });
});

describe('the pictures', () => {
  test('every sticker has a picture address; the drawings keep known keys of SVG only', () => {
    const map = pictureMap();
    expect(Object.keys(map)).toEqual(LIST.map((s) => s.key));
    expect(map['les-first-letter']).toBe('/stickers/les-first-letter.webp');
    expect(readDrawings({ t: '<svg/>', zen: '<script>', nope: '<svg/>' })).toEqual({ t: '<svg/>' });
    expect([readDrawings([]), readDrawings('x'), readDrawings({})]).toEqual([null, null, null]);
  });
});
