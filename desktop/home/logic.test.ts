import { describe, expect, it } from 'vitest';
import {
  cardWords, docDetail, docItem, editedText, filterItems, fontDetail, motionDetail, nextSort, placeOfPage, readPlace,
  safePaper, safeThumb, sketchShare, sortItems, titleLabel, type Item,
} from './logic';

const item = (name: string, edited: number, count = 0, kind: Item['kind'] = 'font'): Item => ({ kind, id: name, name, edited, count });

describe('the places', () => {
  it.each([
    ['daily.html', 'practa'],
    ['/challenge.html?week=2', 'practa'],
    ['typing.html#race', 'arcade'],
    ['profile.html', 'social'],
    ['font-quiet-hours-2.html', 'market'],
    ['font-Quiet.html', 'page'],
    ['docs.html', 'motion'],
    ['brand.html', 'page'],
  ])('%s goes to %s', (page, key) => {
    expect(placeOfPage(page)).toBe(key);
  });

  it.each([
    ['Brand · kernwell', 'Brand'],
    ['Pricing | kernwell', 'Pricing'],
    ['The draw - kernwell', 'The draw'],
    ['Licenses — kernwell', 'Licenses'],
    ['kernwell is here', 'kernwell is here'],
  ])('the title %j is labelled %j', (title, want) => {
    expect(titleLabel(title)).toBe(want);
  });

  it('reads a stored place only when it is one of ours', () => {
    expect(readPlace('{"k":"market","p":"pricing.html"}')).toEqual({ k: 'market', p: 'pricing.html' });
    for (const bad of ['', 'x', '{"k":"nowhere","p":"a.html"}', '{"k":"market","p":"javascript:alert(1)"}', '{"k":"market","p":"//evil.example/x.html"}', '{"k":"market"}']) {
      expect(readPlace(bad)).toBeNull();
    }
  });
});

describe('the items', () => {
  it.each([
    [{ count: 3, mode: 'sketch' }, '3 of 26 letters', 12],
    [{ count: 40, mode: 'sketch' }, '26 of 26 letters', null],
    [{ count: 1, mode: '' }, '1 character drawn', null],
    [{ count: 0, mode: 'type' }, '0 characters drawn', null],
  ])('a font %j reads %j', (f, detail, share) => {
    expect(fontDetail(f)).toBe(detail);
    expect(sketchShare(f)).toBe(share);
  });

  it('documents: a page kind not in the table counts as Letter; pictures and colours are checked', () => {
    const table = { PAGES: { a4: { name: 'A4', w: 595, h: 842 } }, ORDER: ['a4'] };
    expect(docDetail({ count: 1, page: 'a4' }, table)).toBe('A4, 1 page');
    expect(docDetail({ count: 3, page: 'scroll' }, table)).toBe('Letter, 3 pages');
    const d = docItem({ id: 'd1', name: '  ', page: 'a4', thumb: 'https://evil.example/x.png', paper: 'red;background:url(x)' })!;
    expect([d.name, d.count, d.thumb, d.paper]).toEqual(['Untitled', 1, null, null]);
    expect(safeThumb('data:image/png;base64,AAAA')).toBe('data:image/png;base64,AAAA');
    expect(safeThumb('blob:kernwell://localhost/1')).toBe('blob:kernwell://localhost/1');
    expect(safeThumb('data:text/html,<b>')).toBeNull();
    expect(safePaper('#A0b1C2')).toBe('#A0b1C2');
    expect(safePaper('#fff')).toBeNull();
  });

  it('animations: the preset and the font are named', () => {
    const fonts = [{ id: 'p1', name: 'Alder' }];
    const presets = { wave: { name: 'Wave' }, write: { name: 'Write on' } };
    expect(motionDetail({ preset: 'wave', font: 'mine:p1' }, fonts, presets)).toBe('Wave, Alder');
    expect(motionDetail({ preset: 'zoom', font: 'mine:p9' }, fonts, presets)).toBe('Write on, A font of yours');
    expect(motionDetail({ font: 'textura' }, fonts, presets)).toBe('Write on, Pim Textura');
    expect(motionDetail({ font: 'Alder' }, fonts, presets)).toBe('Write on, Alder');
    expect(motionDetail({ font: 'Comic' }, fonts, null)).toBe('Write on, Pim Display');
    expect(cardWords('  Hello There ', true)).toBe('hello there');
    expect(cardWords('  ', false)).toBe('move');
    expect(cardWords('Hi', false)).toBe('Hi');
  });
});

describe('searching and sorting', () => {
  const items = [item('beta', 30, 2), item('Alpha', 10, 9), item('gamma', 20, 2), item('alpha', 40, 1)];

  it('finds a name anywhere, in any case', () => {
    expect(filterItems(items, ' ALP ').map((i) => i.name)).toEqual(['Alpha', 'alpha']);
    expect(filterItems(items, '').length).toBe(4);
  });

  it('sorts by name ignoring case, keeping equal items in order, and reverses', () => {
    expect(sortItems(items, { col: 'name', dir: 1 }).map((i) => i.edited)).toEqual([10, 40, 30, 20]);
    expect(sortItems(items, { col: 'name', dir: -1 }).map((i) => i.edited)).toEqual([20, 30, 10, 40]);
    expect(sortItems(items, { col: 'details', dir: -1 }).map((i) => i.name)).toEqual(['Alpha', 'beta', 'gamma', 'alpha']);
    expect(sortItems(items, { col: 'edited', dir: -1 }).map((i) => i.edited)).toEqual([40, 30, 20, 10]);
    const motions = [item('b', 1, 0, 'motion'), item('a', 2, 0, 'motion')];
    expect(sortItems(motions, { col: 'details', dir: 1 }).map((i) => i.name)).toEqual(['a', 'b']);
  });

  it('a click on the same column reverses it; a new column starts its own way', () => {
    expect(nextSort({ col: 'edited', dir: -1 }, 'name')).toEqual({ col: 'name', dir: 1 });
    expect(nextSort({ col: 'name', dir: 1 }, 'name')).toEqual({ col: 'name', dir: -1 });
    expect(nextSort({ col: 'name', dir: 1 }, 'details')).toEqual({ col: 'details', dir: -1 });
  });
});

describe('the edited column', () => {
  const now = new Date(2024, 5, 14, 15, 0, 0).getTime(); // a Friday afternoon
  const at = (d: number, h = 10) => new Date(2024, 5, 14 - d, h, 0, 0).getTime();
  it.each([
    [now - 60_000, 'Just now'],
    [at(0, 1), 'Today'],
    [at(1), 'Yesterday'],
    [at(2), 'Wednesday'],
    [at(6), 'Saturday'],
    [at(7), '7 June'],
    [new Date(2023, 11, 24).getTime(), '24 December 2023'],
    [0, ''],
  ])('%d reads %j', (t, want) => {
    expect(editedText(t, now, 'en-GB')).toBe(want);
  });
});
