import { describe, it, expect } from 'vitest';
import { normalDoc, hexOrNull } from './normal';
import { styleDefaults } from './pages';

const layersOf = (rec: unknown) => normalDoc(rec, 1000).layers;

describe('the normal form of a document', () => {
  it('opens a version 1 record: boxes become text layers in front of the writing, paper black becomes #0b0b0b', () => {
    const v1 = { v: 1, id: 'd1', page: 'card', paper: 'black', flow: [{ s: 'body', t: 'Hi' }], boxes: [{ id: 'x1', t: 'Box', x: 10, y: 20, w: 100 }, { t: 'Two' }] };
    const d = normalDoc(v1, 1000);
    expect(d.v).toBe(2);
    expect(d.paper).toBe('#0b0b0b');
    expect('boxes' in d).toBe(false);
    expect(d.layers.map((l) => [l.id.startsWith('b') ? 'new' : l.id, l.kind])).toEqual([['flow', 'flow'], ['x1', 'text'], ['new', 'text']]);
    expect(d.layers[1]).toMatchObject({ t: 'Box', x: 10, y: 20, w: 100, font: 'house:display', size: 24, lead: 1.15, a: 'left', opacity: 1, hidden: false, motion: null, p: 0 });
    expect(v1.boxes).toHaveLength(2);
  });

  it.each([
    ['two writing entries', [{ kind: 'flow' }, { id: 's', kind: 'shape' }, { id: 'flow', kind: 'flow' }]],
    ['none', [{ id: 's', kind: 'shape' }]],
  ])('a record with %s ends with one writing entry, at the bottom', (_l, layers) => {
    expect(layersOf({ layers }).map((l) => l.kind)).toEqual(['flow', 'shape']);
  });

  it('keeps a single writing entry where it stands', () => {
    expect(layersOf({ layers: [{ id: 's', kind: 'shape' }, { id: 'flow', kind: 'flow' }] }).map((l) => l.kind)).toEqual(['shape', 'flow']);
  });

  it.each([
    [{}, 'letter', '#ffffff'],
    [{ page: 'tabloid', paper: '#ABCDEF' }, 'letter', '#abcdef'],
    [{ page: 'toString', paper: 'red' }, 'letter', '#ffffff'],
    [{ page: 'slide', paper: '#12345' }, 'slide', '#ffffff'],
  ])('page and paper of %j are %s and %s', (rec, page, paper) => {
    const d = normalDoc(rec);
    expect([d.page, d.paper]).toEqual([page, paper]);
  });

  it('overlays the page kind\'s style defaults, clamping sizes and leads and dropping bad colours', () => {
    const d = normalDoc({ page: 'poster', styles: { title: { size: 0, lead: 9, color: '#FF0000', font: 'mine:p1' }, heading: { size: 2000, lead: 0.1, color: 'blue' }, body: 'junk' } });
    const def = styleDefaults('poster', 'house:display');
    expect(def.title.size).toBe(122);
    expect(d.styles.title).toEqual({ font: 'mine:p1', size: 122, lead: 4, after: 0.45, color: '#ff0000' });
    expect(d.styles.heading).toMatchObject({ size: 800, lead: 0.7, color: null, font: 'house:display' });
    expect(d.styles.body).toEqual(def.body);
  });

  it.each([
    [undefined, [{ s: 'body', a: 'left', t: '' }]],
    [[{ s: 'break', t: 'x' }], [{ s: 'break' }, { s: 'body', a: 'left', t: '' }]],
    [[{ s: 'title', a: 'middle', t: 5 }, { s: 'quote', t: 'x' }, 'junk', { s: 'heading', a: 'center' }], [{ s: 'title', a: 'left', t: '5' }, { s: 'heading', a: 'center', t: '' }]],
  ])('the writing %j becomes %j', (flow, expected) => {
    expect(normalDoc({ flow }).flow).toEqual(expected);
  });

  it('normalises each kind of layer and drops unknown ones', () => {
    const [, text, shape, image, video] = layersOf({
      layers: [
        { id: 'flow', kind: 'flow' },
        { id: 7, kind: 'text', p: 2.7, x: 'a', opacity: 3, hidden: 'yes', w: 5, size: 0, lead: 9, a: 'up', t: null, color: '#AABBCC' },
        { id: 's', kind: 'shape', p: -1, w: 1, shape: 'hexagon', fill: '#000000', stroke: 'x', sw: 900, radius: -3, opacity: -1 },
        { id: 'i', kind: 'image', media: 12, ratio: 0, name: 'n'.repeat(200) },
        { id: 'v', kind: 'video' },
        { id: 'q', kind: 'sticker' },
        { id: 'z' },
        null,
      ],
    });
    expect(text).toMatchObject({ id: '7', p: 2, x: 0, y: 0, opacity: 1, hidden: false, w: 24, size: 24, lead: 4, a: 'left', t: '', color: '#aabbcc' });
    expect(shape).toMatchObject({ p: 0, w: 2, h: 100, shape: 'rect', fill: '#000000', stroke: null, sw: 400, radius: 0, opacity: 0 });
    expect(image).toMatchObject({ media: '12', ratio: 1, w: 100, h: 100, name: 'n'.repeat(120) });
    expect(video).toMatchObject({ name: 'Video', media: '', ratio: 1 });
    expect(layersOf({ layers: [{ kind: 'image' }] })[1]).toMatchObject({ name: 'Image' });
    expect(layersOf({ layers: [{ kind: 'text' }, { kind: 'video' }, { id: 'flow', kind: 'flow' }] })).toHaveLength(3);
  });

  it.each([
    ['text', { type: 'write' }, { type: 'write', start: 0, dur: 2400 }],
    ['shape', { type: 'write', start: 0, dur: 500 }, null],
    ['shape', { type: 'fade', start: -5, dur: 99999.6 }, { type: 'fade', start: 0, dur: 60000 }],
    ['image', { type: 'pop', start: 130000.4, dur: 3.2 }, { type: 'pop', start: 120000, dur: 100 }],
    ['text', { type: 'spin', start: 0, dur: 500 }, null],
    ['text', 'fade', null],
  ])('a %s layer\'s motion %j becomes %j', (kind, motion, expected) => {
    expect((layersOf({ layers: [{ id: 'x', kind, motion }] })[1] as { motion?: unknown }).motion).toEqual(expected);
  });

  it('gives repeated layer ids new ones so every id is unique', () => {
    const ids = layersOf({ layers: [{ id: 'a', kind: 'text' }, { id: 'a', kind: 'shape' }, { id: 'flow', kind: 'shape' }] }).map((l) => l.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.slice(0, 2)).toEqual(['flow', 'a']);
  });

  it('keeps the first 8 valid colours in lower case', () => {
    const colors = ['#AAAAAA', 'red', '#bbbbbb', 5, '#111111', '#222222', '#333333', '#444444', '#555555', '#666666', '#777777'];
    expect(normalDoc({ colors }).colors).toEqual(['#aaaaaa', '#bbbbbb', '#111111', '#222222', '#333333', '#444444', '#555555', '#666666']);
  });

  it('leaves the stored record as it was and is stable when applied twice', () => {
    const stored = { page: 'a4', layers: [{ kind: 'text', size: 0 }], flow: [] };
    const before = JSON.stringify(stored);
    const once = normalDoc(stored, 5);
    expect(JSON.stringify(stored)).toBe(before);
    expect(normalDoc(once, 5)).toEqual(once);
  });

  it.each([['#A1b2C3', '#a1b2c3'], ['#a1b2c', null], ['a1b2c3', null], [null, null]])('hex %j reads %j', (v, out) => expect(hexOrNull(v)).toBe(out));
});
