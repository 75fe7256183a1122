// @vitest-environment happy-dom
import { describe, it, expect, beforeEach } from 'vitest';
import { placeOf, pointOf, readFlow, readText, renderFlow, tidy } from './dom';

let flow: HTMLElement;
beforeEach(() => {
  document.body.innerHTML = '<div id="flow" contenteditable="true"></div>';
  flow = document.getElementById('flow')!;
});

describe('reading the writing back', () => {
  it.each([
    ['text and a holding line break', 'ab<br>', 'ab'],
    ['a line break inside', 'a<br>b', 'a\nb'],
    ['a text ending with a line feed keeps it', 'ab\n<br>', 'ab\n'],
    ['divisions part lines, spans give their text', '<div>a</div><div>b<span>c</span></div>', 'a\nbc'],
    ['zero-width spaces are removed', 'a\u200bb', 'ab'],
  ])('%s', (_l, html, want) => {
    const p = document.createElement('p');
    p.innerHTML = html;
    expect(readText(p)).toBe(want);
  });

  it('reads one entry per paragraph, with style and alignment; an empty writing is one body paragraph', () => {
    flow.innerHTML = '<p class="s-title" data-a="center">T</p><p class="s-break"></p><p class="s-body" data-a="nonsense">b</p>';
    expect(readFlow(flow)).toEqual([{ s: 'title', a: 'center', t: 'T' }, { s: 'break' }, { s: 'body', a: 'left', t: 'b' }]);
    flow.innerHTML = '';
    expect(readFlow(flow)).toEqual([{ s: 'body', a: 'left', t: '' }]);
  });
});

describe('tidying', () => {
  it('turns stray text, elements, styles and spans back into plain paragraphs in normal form', () => {
    flow.innerHTML = 'loose<!-- c --><div class="s-heading">h<b>b</b></div><p class="s-body" style="color:red">x<span style="font-weight:bold">y</span></p><p class="s-break">junk</p>';
    expect(tidy(flow)).toBe(true);
    expect(readFlow(flow)).toEqual([
      { s: 'body', a: 'left', t: 'loose' }, { s: 'heading', a: 'left', t: 'hb' }, { s: 'body', a: 'left', t: 'xy' }, { s: 'break' }, { s: 'body', a: 'left', t: '' },
    ]);
    for (const p of Array.from(flow.children)) expect(p.hasAttribute('style')).toBe(false);
    expect(flow.children[3].getAttribute('contenteditable')).toBe('false');
    expect(flow.children[3].childNodes).toHaveLength(0);
    expect(tidy(flow)).toBe(false);
  });

  it('a paragraph whose text ends with a line break keeps a holding line break', () => {
    renderFlow(flow, [{ s: 'body', a: 'left', t: 'a\n' }]);
    const p = flow.children[0];
    expect(p.childNodes).toHaveLength(2);
    expect((p.lastChild as Element).tagName).toBe('BR');
    expect(readFlow(flow)).toEqual([{ s: 'body', a: 'left', t: 'a\n' }]);
  });
});

describe('points', () => {
  it.each([
    [{ p: 0, o: 2 }],
    [{ p: 2, o: 0 }],
    [{ p: 2, o: 3 }],
    [{ p: 3, o: 0 }],
  ])('%j goes to a DOM place and back', (pt) => {
    renderFlow(flow, [{ s: 'body', a: 'left', t: 'abc' }, { s: 'break' }, { s: 'body', a: 'left', t: 'de\n' }, { s: 'body', a: 'left', t: '' }]);
    const place = placeOf(flow, pt)!;
    expect(pointOf(flow, place.node, place.offset)).toEqual(pt);
  });

  it('a place on the writing itself is the start of that paragraph, or the end of the last', () => {
    renderFlow(flow, [{ s: 'body', a: 'left', t: 'abc' }, { s: 'body', a: 'left', t: 'de' }]);
    expect(pointOf(flow, flow, 1)).toEqual({ p: 1, o: 0 });
    expect(pointOf(flow, flow, 2)).toEqual({ p: 1, o: 2 });
  });
});
