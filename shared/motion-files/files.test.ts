import { describe, expect, it } from 'vitest';
import { fileSafe, libraryLine, strokesFileName, svgFileName } from './names';
import { charOfKey, strokesFile, strokesFileText } from './strokes';
import { readStrokesFile } from '../house/lookup';
import { studioSourceOf, strokesFileSource } from '../motion/sources';
import { layoutText } from '../motion/engine';
import { PROJECT } from '../motion/fixtures/project';
import type { StudioProject } from '../motion/types';

describe('file names', () => {
  it.each([
    ['Hello, World!', 'hello-world'],
    ['  --Ünïcode façade--  ', 'n-code-fa-ade'],
    ['!!!', 'kernwell'],
    ['', 'kernwell'],
    ['a<b>&"c"', 'a-b-c'],
    ['x'.repeat(61), 'x'.repeat(60)],
    ['MiXeD 42', 'mixed-42'],
  ])('file-safe %j is %j', (input, out) => {
    expect(fileSafe(input)).toBe(out);
  });

  it.each([
    ['Hello world', 'write', 'Hello-world-write.svg'],
    ['  ?!  ', 'wave', 'kernwell-wave.svg'],
    ['a/b\\c:d', 'rise', 'a-b-c-d-rise.svg'],
  ])('the playground saves %j as SVG under %j', (words, preset, out) => {
    expect(svgFileName(words, preset)).toBe(out);
  });

  it.each([
    ['Hand Test', 'hand-test.strokes.json'],
    ['', 'my-font.strokes.json'],
    ['   ', 'my-font.strokes.json'],
    ['Émile 2', '-mile-2.strokes.json'],
  ])('the playground writes the strokes of %j to %j', (name, out) => {
    expect(strokesFileName(name)).toBe(out);
  });
});

describe('the library line', () => {
  const base = { preset: 'write', font: null, duration: 1600, stagger: 60, ease: 'smooth', loop: false, words: 'move' };

  it('loads the library from the product site, deferred, then an h1 with the settings', () => {
    expect(libraryLine(base)).toBe(
      '<script src="https://kernwell.app/kernwell.js" defer></script>\n<h1 data-pim="write" data-pim-duration="1600" data-pim-stagger="60">move</h1>',
    );
    expect(libraryLine({ ...base, preset: 'wave', font: 'nib', ease: 'snappy', loop: true })).toBe(
      '<script src="https://kernwell.app/kernwell.js" defer></script>\n<h1 data-pim="wave" data-pim-font="nib" data-pim-duration="1600" data-pim-stagger="60" data-pim-ease="snappy" data-pim-loop>move</h1>',
    );
  });

  it('escapes the words and every attribute, so the line stays one h1', () => {
    const line = libraryLine({ ...base, font: 'a"b.strokes.json', words: `<script>alert('x')</script> & "q"` });
    expect(line).toContain('data-pim-font="a&quot;b.strokes.json"');
    expect(line.split('\n')[1]).toBe(
      '<h1 data-pim="write" data-pim-font="a&quot;b.strokes.json" data-pim-duration="1600" data-pim-stagger="60">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</h1>',
    );
    // Parsed back, the words are the text of the one h1 and nothing else was made.
    expect((line.match(/<h1/g) ?? []).length).toBe(1);
    expect((line.match(/<script/g) ?? []).length).toBe(1);
  });
});

describe('the strokes file', () => {
  const pen = (size: number, pts: number[][]) => ({ tool: 'pen', size, pts });
  /** A one-pen font: every stroke drawn with the project's pen. */
  const ONE_PEN: StudioProject = {
    name: 'One Pen',
    m: { asc: 760, cap: 700, x: 500, desc: -220 },
    side: 40,
    word: 260,
    draw: { size: 70 },
    glyphs: {
      '108': { hand: [pen(70, [[0, 700], [0, 0]])] },
      '111': { hand: [pen(70, [[150, 500], [0, 250], [150, 0], [300, 250], [150, 500]])], lsb: 30, rsb: 50 },
      '105': { hand: [pen(70, [[0, 480], [0, 0]]), pen(70, [[0, 640]])] },
      '72': { hand: [pen(70, [[0, 700], [0, 0]]), pen(70, [[400, 700], [400, 0]]), pen(70, [[0, 350], [400, 350]])] },
    },
  };

  it('reads back and lays out as the studio source does', () => {
    const file = strokesFile(ONE_PEN, 'One Pen', studioSourceOf)!;
    const text = strokesFileText(file);
    expect(() => readStrokesFile(text)).not.toThrow();
    expect(Object.keys(JSON.parse(text)).sort()).toEqual(['glyphs', 'm', 'name', 'nib', 'sb', 'side', 'word']);
    const fromFile = layoutText('Hi lol', strokesFileSource(text));
    const fromStudio = layoutText('Hi lol', studioSourceOf(ONE_PEN));
    expect(fromFile).toEqual(fromStudio);
    expect(fromFile.letters.map((l) => l.ch).join('')).toBe('Hilol');
  });

  it('writes the name, pen, word space, side and lines as the source gives them', () => {
    expect(strokesFile(ONE_PEN, '  ', studioSourceOf)).toMatchObject({ name: 'My font', nib: 70, word: 260, side: 40, m: { asc: 760, cap: 700, x: 500, desc: -220 } });
    const bare = strokesFile({ glyphs: ONE_PEN.glyphs, side: 0 }, 'Bare', studioSourceOf)!;
    expect(bare).toMatchObject({ nib: 90, word: 250, side: 60, m: { asc: 800, cap: 700, x: 500, desc: -200 } });
    expect(() => readStrokesFile(strokesFileText(bare))).not.toThrow();
  });

  it('turns brush strokes and shapes into whole-unit pen lines that read back', () => {
    const file = strokesFile(PROJECT, PROJECT.name, studioSourceOf)!;
    const read = readStrokesFile(strokesFileText(file));
    // n: a pen and a brush stroke (the width factors dropped); o: a square with a hole, in passes; x and q have nothing drawn.
    expect(Object.keys(read.glyphs).sort()).toEqual(['i', 'n', 'o', 'u', 'v']);
    expect(read.glyphs.n[1]).toEqual([0, 400, 100, 500, 200, 400, 200, 0]);
    for (const strokes of Object.values(read.glyphs)) for (const s of strokes) for (const v of s) expect(Number.isInteger(v)).toBe(true);
    // The hole: some row of o holds two strokes side by side.
    expect(read.glyphs.o.length).toBeGreaterThan(2);
    expect(read.sb!.n).toEqual([20, 40]);
  });

  it('leaves out keys that are not one character and strokes that hold anything but finite numbers', () => {
    const odd: StudioProject = {
      name: 'Odd',
      glyphs: {
        abc: { hand: [pen(60, [[0, 0], [0, 500]])] },
        '-1': { hand: [pen(60, [[0, 0], [0, 500]])] },
        '1114112': { hand: [pen(60, [[0, 0], [0, 500]])] },
        '55296': { hand: [pen(60, [[0, 0], [0, 500]])] },
        '065': { hand: [pen(60, [[0, 0], [0, 500]])] },
        '98': { hand: [pen(60, [[0, 0], [NaN, 500]]), pen(60, [[1e400, 5]])] },
        '100': { hand: [pen(60, [[0, 0], [0, Infinity]]), pen(60, [[5, 5], [5, 400]])] },
        '99': { hand: [pen(60, [[0.4, 0.6], [10.5, -3.5]])] },
      },
    };
    const file = strokesFile(odd, 'Odd', studioSourceOf)!;
    // b's only strokes hold NaN and an infinity: b is left out whole; d keeps its sound stroke.
    expect(Object.keys(file.glyphs).sort()).toEqual(['c', 'd']);
    expect(file.glyphs.d).toEqual([[5, 5, 5, 400]]);
    expect(file.glyphs.c).toEqual([[0, 1, 11, -3]]);
    expect(() => readStrokesFile(strokesFileText(file))).not.toThrow();
    expect([charOfKey('abc'), charOfKey('-1'), charOfKey('1114112'), charOfKey('55296'), charOfKey('065'), charOfKey('65')]).toEqual([null, null, null, null, null, 'A']);
  });

  it('is null without a project the source can read', () => {
    expect(strokesFile(null, 'x', studioSourceOf)).toBeNull();
    expect(strokesFile({ name: 'No glyphs' }, 'x', studioSourceOf)).toBeNull();
  });
});
