// @vitest-environment happy-dom
import { describe, it, expect, beforeEach } from 'vitest';
import { paraOf, parasOf, placeOf, plainShape, pointOf, readFlow, readText, renderFlow, replaceParas, tidy } from './dom';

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
    const paras = parasOf(flow);
    for (const p of paras) expect(p.hasAttribute('style')).toBe(false);
    expect(paras[3].getAttribute('contenteditable')).toBe('false');
    expect(paras[3].childNodes).toHaveLength(0);
    expect(plainShape(flow, 5)).toBe(true);
    expect(tidy(flow)).toBe(false);
  });

  it('a paragraph whose text ends with a line break keeps a holding line break', () => {
    renderFlow(flow, [{ s: 'body', a: 'left', t: 'a\n' }]);
    const p = parasOf(flow)[0];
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

  it('a place on the writing or a run itself is the start of that paragraph, or the end of the last', () => {
    renderFlow(flow, [{ s: 'body', a: 'left', t: 'abc' }, { s: 'body', a: 'left', t: 'de' }]);
    const run = flow.firstElementChild!;
    expect(pointOf(flow, run, 1)).toEqual({ p: 1, o: 0 });
    expect(pointOf(flow, run, 2)).toEqual({ p: 1, o: 2 });
    expect(pointOf(flow, flow, 0)).toEqual({ p: 0, o: 0 });
    expect(pointOf(flow, flow, 1)).toEqual({ p: 1, o: 2 });
  });
});

describe('runs of paragraphs', () => {
  const long = (i: number) => ({ s: 'body' as const, a: 'left' as const, t: `paragraph ${i} ` + 'words '.repeat(80) });
  const many = Array.from({ length: 30 }, (_, i) => (i === 7 ? { s: 'break' as const } : long(i)));

  it('a long writing is drawn as several runs; indexes, points and read-back count through them', () => {
    renderFlow(flow, many);
    const runs = Array.from(flow.children);
    expect(runs.length).toBeGreaterThan(3);
    for (const r of runs) expect(r.className).toBe('run');
    expect(readFlow(flow)).toEqual(many);
    const second = runs[1].firstElementChild!;
    const at = parasOf(flow).indexOf(second);
    expect(at).toBeGreaterThan(0);
    expect(paraOf(flow, second.firstChild)?.index).toBe(at);
    for (const pt of [{ p: at, o: 5 }, { p: 29, o: 3 }, { p: 7, o: 0 }, { p: at - 1, o: 10 }]) {
      const place = placeOf(flow, pt)!;
      expect(pointOf(flow, place.node, place.offset)).toEqual(pt);
    }
    expect(pointOf(flow, runs[1], 0)).toEqual({ p: at, o: 0 });
    expect(pointOf(flow, flow, 1)).toEqual({ p: at, o: 0 });
  });

  it('replacing paragraphs keeps them where they stood, splits a run grown too long and drops an emptied one', () => {
    renderFlow(flow, many);
    const runs = flow.children.length;
    replaceParas(flow, 3, 2, [{ s: 'heading', a: 'left', t: 'H' }]);
    const want = [...many.slice(0, 3), { s: 'heading', a: 'left', t: 'H' }, ...many.slice(5)];
    expect(readFlow(flow)).toEqual(want);
    const firstRun = flow.firstElementChild!;
    const grown = Array.from({ length: 12 }, (_, i) => long(100 + i));
    replaceParas(flow, 1, 0, grown);
    expect(readFlow(flow)).toEqual([want[0], ...grown, ...want.slice(1)]);
    expect(flow.children.length).toBeGreaterThan(runs);
    expect(firstRun.children.length).toBeLessThan(8);
    const before = flow.children.length;
    const secondRunSize = flow.children[1].children.length;
    replaceParas(flow, firstRun.children.length, secondRunSize, []);
    expect(flow.children.length).toBe(before - 1);
    expect(plainShape(flow, readFlow(flow).length)).toBe(true);
  });

  it('tidying puts what the editing left between or outside runs into them', () => {
    renderFlow(flow, many.slice(0, 12));
    const n = parasOf(flow).length;
    flow.insertBefore(document.createTextNode('loose'), flow.children[1]);
    flow.append(document.createElement('br'));
    flow.prepend(Object.assign(document.createElement('p'), { className: 's-title', textContent: 'T' }));
    expect(plainShape(flow, n + 3)).toBe(false);
    expect(tidy(flow)).toBe(true);
    const back = readFlow(flow);
    expect(back[0]).toEqual({ s: 'title', a: 'left', t: 'T' });
    expect(back).toContainEqual({ s: 'body', a: 'left', t: 'loose' });
    expect(plainShape(flow, back.length)).toBe(true);
    expect(tidy(flow)).toBe(false);
  });
});
