// @vitest-environment happy-dom
// The format bar against a small stand-in for the layers: what it shows for a
// selected layer and what it asks the layers to change.
import { describe, it, expect, beforeEach } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { DocRecord, Layer, PageKind, ShapeLayer, TextLayer } from '../../docs-store/types';
import type { EditorCtx, EditorEvents, LayerSide } from '../types';
import { createFormatBar, type FormatBar } from './bar';

const PAGE = readFileSync(join(__dirname, '../../doc.html'), 'utf8');
const ROWS: Record<string, PageKind> = {
  letter: { name: 'Letter', note: '', w: 612, h: 792, m: 54, unit: 'pt', scale: 1, kind: 'print', design: false },
  poster: { name: 'Poster', note: '', w: 1296, h: 1728, m: 96, unit: 'pt', scale: 3.4, kind: 'print', design: true },
};
const base = { p: 0, x: 10, y: 10, opacity: 1, hidden: false, motion: null };
const text = (): TextLayer => ({ ...base, id: 't1', kind: 'text', w: 200, font: 'house:nib', size: 30, lead: 1.1, a: 'center', t: 'Hi', color: '#e5484d' });
const shape = (sw = 0): ShapeLayer => ({ ...base, id: 's1', kind: 'shape', w: 40, h: 40, shape: 'star', fill: null, stroke: null, sw, radius: 0 });

interface Rig {
  bar: FormatBar;
  ctx: EditorCtx;
  doc: DocRecord;
  changes: [string, Partial<Layer>, boolean | undefined][];
  acts: string[];
  select(l: Layer | null): void;
}

function rig(page = 'letter'): Rig {
  document.body.innerHTML = PAGE.slice(PAGE.indexOf('<body'), PAGE.indexOf('</body>')).replace(/^<body[^>]*>/, '');
  const style = (size: number) => ({ font: 'house:display', size, lead: 1.2, after: 0.5, color: null });
  const doc = {
    v: 2, id: 'd', name: '', named: false, createdAt: 0, savedAt: 0, page, paper: '#ffffff', colors: [],
    styles: { title: style(36), heading: style(20), body: style(12) },
    flow: [{ s: 'body', a: 'left', t: 'words' }],
    layers: [{ id: 'flow', kind: 'flow' }, text(), shape()],
  } as DocRecord;
  let selected: Layer | null = null;
  const heard: Record<string, ((a: unknown) => void)[]> = {};
  const changes: Rig['changes'] = [];
  const acts: string[] = [];
  const side: LayerSide = {
    selected: () => selected,
    change(id, patch, live) {
      changes.push([id, patch, live]);
      Object.assign(doc.layers.find((l) => l.id === id)!, patch);
    },
    redraw() {},
    leave() {},
  };
  const font = (id: string) => ({ id, name: id === 'house:nib' ? 'Pim Nib' : 'Pim Display', has: () => true, cased: (s: string) => s }) as never;
  const ctx = {
    win: window as unknown as Window,
    doc: () => doc,
    row: () => ROWS[doc.page],
    store: () => null,
    fonts: () => ({ HOUSE: {}, get: font, load: async (id: string) => font(id), list: async () => ({ mine: [], house: [{ id: 'house:display', name: 'Pim Display', note: 'Round pen' }, { id: 'house:nib', name: 'Pim Nib', note: 'Broad nib' }] }) }) as never,
    fontOf: font,
    layout: {} as never,
    act(kind: string, change: () => void) {
      acts.push(kind);
      change();
    },
    pageChanged() {},
    restyle() {},
    say() {},
    hideToast() {},
    sel: () => null,
    putSel() {},
    editFlow() {},
    writing: () => false,
    on(e: string, fn: (a: unknown) => void) {
      (heard[e] ??= []).push(fn);
    },
    emit<K extends keyof EditorEvents>(e: K, a: EditorEvents[K]) {
      for (const fn of heard[e] ?? []) fn(a);
    },
    layers: side,
    openColor: null,
  } as unknown as EditorCtx;
  const bar = createFormatBar(ctx);
  return {
    bar, ctx, doc, changes, acts,
    select(l) {
      selected = l ? doc.layers.find((x) => x.id === l.id)! : null;
      bar.sync();
    },
  };
}

const $ = (id: string) => document.getElementById(id) as HTMLElement;
const click = (id: string) => $(id).dispatchEvent(new MouseEvent('click', { bubbles: true }));

describe('the bar with a layer selected', () => {
  let r: Rig;
  beforeEach(() => {
    r = rig();
  });

  it('a text layer: the style buttons and Page break hide, the chip says Text, the tools show its own font, size, alignment and colour', () => {
    r.select(text());
    expect([$('styleSeg').hidden, $('addBreak').hidden, $('kindChip').hidden, $('textTools').hidden]).toEqual([true, true, false, false]);
    expect($('kindChip').textContent).toBe('Text');
    expect($('fontName').textContent).toBe('Pim Nib');
    expect(($('size') as HTMLInputElement).value).toBe('30');
    expect($('alignSeg').querySelector('[aria-checked="true"]')?.getAttribute('data-align')).toBe('center');
    expect($('fontBtn').title).toBe("This text's font");
    expect($('textColor').title).toBe("This text's color");
    expect(($('textColor').querySelector('.dswatch') as HTMLElement).style.background).toMatch(/e5484d|229, 72, 77/);
  });

  it('a text layer takes the size steps, alignment and text colour; the styles stay as they were', () => {
    r.select(text());
    click('sizeUp');
    r.bar.align('right');
    r.bar.setColor('text', '#123456', true);
    r.bar.setColor('text', '#123456');
    expect(r.changes).toEqual([['t1', { size: 32 }, false], ['t1', { a: 'right' }, false], ['t1', { color: '#123456' }, true], ['t1', { color: '#123456' }, false]]);
    expect(r.doc.colors).toEqual(['#123456']);
    expect(r.doc.styles.body).toMatchObject({ size: 12, color: null });
    r.bar.style('title');
    expect(r.acts).toEqual([]);
  });

  it('a shape: the text tools hide, the chip names the shape; text colour does nothing, fill and outline reach it', () => {
    r.select(shape());
    expect([$('textTools').hidden, $('kindChip').textContent]).toEqual([true, 'Star']);
    r.bar.setColor('text', '#123456');
    expect(r.changes).toEqual([]);
    r.bar.setColor('fill', '#30a46c');
    r.bar.setColor('stroke', null);
    expect(r.changes).toEqual([['s1', { fill: '#30a46c' }, false], ['s1', { stroke: null }, false]]);
  });

  it.each([
    ['letter', 0, { stroke: '#e5484d', sw: 2 }],
    ['poster', 0, { stroke: '#e5484d', sw: 7 }],
    ['poster', 3, { stroke: '#e5484d' }],
  ])('an outline colour on a %s page with width %s gives %j', (page, sw, want) => {
    r = rig(page);
    Object.assign(r.doc.layers[2], { sw });
    r.select(shape(sw));
    r.bar.setColor('stroke', '#E5484D');
    expect(r.changes).toEqual([['s1', want, false]]);
  });

  it('with nothing selected the text colour goes to the current style, live changes join the typing, and bad colours are refused', () => {
    r.bar.setColor('text', '#abcdef', true);
    r.bar.setColor('fill', '#abcdef');
    r.bar.setColor('text', 'javascript:x' as string);
    expect(r.acts).toEqual(['typed']);
    expect(r.doc.styles.body.color).toBe('#abcdef');
    expect(r.doc.colors).toEqual([]);
    expect(r.changes).toEqual([]);
  });

  it('a font chosen with a text layer selected changes only that layer, without the toast', async () => {
    r.select(text());
    click('fontBtn');
    await new Promise((ok) => setTimeout(ok, 10));
    expect($('fontMenu').hidden).toBe(false);
    expect($('fontMenu').querySelector('[aria-checked="true"]')?.getAttribute('data-font')).toBe('house:nib');
    ($('fontMenu').querySelector('[data-font="house:display"]') as HTMLElement).click();
    await new Promise((ok) => setTimeout(ok, 10));
    expect(r.changes).toEqual([['t1', { font: 'house:display' }, false]]);
    expect(r.acts).toEqual([]);
    expect(r.doc.styles.body.font).toBe('house:display');
    expect($('fontMenu').hidden).toBe(true);
  });

  it('the layers open the colour pop-over for a fill under their own button', () => {
    r.select(shape());
    const anchor = document.createElement('button');
    document.body.append(anchor);
    r.ctx.openColor!('fill', anchor);
    expect($('colorPop').hidden).toBe(false);
    expect($('colorFor').textContent).toBe('Fill');
    expect([!!document.getElementById('colorNone'), !!document.getElementById('colorAuto')]).toEqual([true, false]);
    ($('colorPop').querySelector('[data-color="#8e4ec6"]') as HTMLElement).click();
    expect(r.changes).toEqual([['s1', { fill: '#8e4ec6' }, false]]);
    expect($('colorPop').hidden).toBe(true);
  });
});
