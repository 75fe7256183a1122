import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import * as opentype from 'opentype.js';
import { familyProject } from '../../studio/builder/test-family';
import { createFontCore } from '../fontcore/core';
import type { LibraryRecord } from '../../shared/library/types';
import { caseOf, createDocFonts, hasWith, casedWith, type DocFontsScope } from './fonts';
import type { OtFont } from './types';

const house = (name: string) => readFileSync(new URL(`../../public/app/${name}`, import.meta.url));
const parse = (b: ArrayBuffer | Uint8Array) => opentype.parse(b instanceof Uint8Array ? b.slice().buffer : b) as OtFont;

/** A font that maps the given characters to glyphs 1, 2, … and everything else to 0. */
const fake = (chars: string): Pick<OtFont, 'charToGlyphIndex'> => ({ charToGlyphIndex: (c) => chars.indexOf(c) + 1 });
const LOWER = 'abcdefghijklmnopqrstuvwxyz';
const UPPER = LOWER.toUpperCase();

describe('the case rule', () => {
  it.each([
    ['26 lowercase and 2 capitals', LOWER + 'AB', 'lower'],
    ['26 lowercase and 3 capitals', LOWER + 'ABC', ''],
    ['26 capitals and 2 lowercase', UPPER + 'ab', 'upper'],
    ['both cases whole', LOWER + UPPER, ''],
    ['no letters', '0123', ''],
  ])('%s', (_, chars, want) => expect(caseOf(fake(chars))).toBe(want));

  it('reads the house fonts: all three set in lowercase, Pim Textura with its one capital too', () => {
    for (const f of ['pim-display.otf', 'pim-nib.otf', 'pim-textura.otf']) expect(caseOf(parse(house(f)))).toBe('lower');
    expect(parse(house('pim-textura.otf')).charToGlyphIndex('T')).toBeGreaterThan(0);
  });
});

describe('has', () => {
  const low = fake(LOWER + 'i\u0307');
  it.each([
    [' ', true], ['\t', true], ['\u00a0', true], ['\n', true],
    ['a', true], ['A', true], ['é', false], ['', false],
    // A capital dotted I lower-cases to "i" and a combining dot: both must have drawings.
    ['\u0130', true],
  ])('a lowercase font: %j is %s', (ch, want) => expect(hasWith(low, 'lower', ch)).toBe(want));

  it('the capital I with a dot needs the combining dot too', () => {
    expect(hasWith(fake(LOWER), 'lower', '\u0130')).toBe(false);
    expect(casedWith('lower', '\u0130')).toBe('i\u0307');
  });

  it('a font without a case rule takes characters as typed', () => {
    expect(hasWith(fake('a'), '', 'A')).toBe(false);
    expect(hasWith(fake('A'), 'upper', 'a')).toBe(true);
  });

  it('.notdef is never a drawing: Pim Display lacks "@" and capitals map through the case rule', () => {
    const ot = parse(house('pim-display.otf'));
    expect(hasWith(ot, 'lower', '@')).toBe(false);
    expect(hasWith(ot, 'lower', 'Q')).toBe(true);
    expect(hasWith(ot, 'lower', '\u00ad')).toBe(true);
  });
});

// ---- loading, with the page's other units stood in for ----

interface Rig {
  scope: DocFontsScope;
  faces: Map<string, { stamp: number; bytes: ArrayBuffer }>;
  log: string[];
  added: string[];
  refuse: { face: boolean };
}

function project(name: string, savedAt = 5) {
  const p = familyProject(name);
  p.savedAt = savedAt;
  return p;
}

function rig(records: LibraryRecord[], opts: { libraryDown?: boolean; getFails?: boolean; buildThrows?: boolean } = {}) {
  const log: string[] = [];
  const added: string[] = [];
  const faces = new Map<string, { stamp: number; bytes: ArrayBuffer }>();
  const refuse = { face: false };
  const core = createFontCore({ parser: null });
  const scope: DocFontsScope = {
    KERNWELL_HOUSE: { display: 'pim-display.otf', nib: 'pim-nib.otf' },
    PimLibrary: {
      all: async () => (opts.libraryDown ? records.filter((r) => r.id === 'working') : records),
      get: async (id: string) => {
        log.push(`get ${id}`);
        if (opts.getFails) throw new Error('slow');
        return records.find((r) => r.id === id);
      },
    } as never,
    PimFontCore: {
      build: (p) => {
        log.push(`build ${p.name}`);
        if (opts.buildThrows) throw new Error('boom');
        return core.build(p);
      },
      zip: core.zip,
    },
    PimDocs: {
      faces: {
        get: async (pid: string, stamp: number) => {
          const f = faces.get(pid);
          return f && f.stamp === stamp ? f.bytes : null;
        },
        put: async (pid: string, stamp: number, bytes: ArrayBuffer | ArrayBufferView) => {
          log.push(`keep ${pid}@${stamp}`);
          const v = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
          faces.set(pid, { stamp, bytes: v.slice().buffer });
        },
      },
    } as never,
  };
  const fonts = createDocFonts({
    scope,
    base: () => 'http://app.test/app/doc.html',
    fetch: async (url) => {
      log.push(`fetch ${url}`);
      const name = url.split('/').pop()!;
      try {
        return new Response(house(name));
      } catch {
        return new Response('no', { status: 404 });
      }
    },
    addFace: async (family) => {
      if (refuse.face) throw new Error('refused');
      added.push(family);
      return () => added.splice(added.indexOf(family), 1);
    },
    wait: async () => undefined,
  });
  return { fonts, rig: { scope, faces, log, added, refuse } as Rig };
}

const rec = (id: string, p = project(id)): LibraryRecord => ({ id, name: p.name!, savedAt: p.savedAt!, drawn: 0, data: p });

describe('loading fonts', () => {
  it('lists the person\'s fonts with drawings, generated characters included, and the house fonts', async () => {
    const gen = project('Gen');
    gen.glyphs = { 97: { svg: '<svg/>', gen: true } };
    const empty = project('Empty');
    empty.glyphs = { 97: { hand: [] } };
    const { fonts } = rig([rec('p1'), rec('p2', gen), rec('p3', empty)]);
    const { mine, house: h } = await fonts.list();
    expect(mine.map((m) => [m.id, m.note])).toEqual([['mine:p1', `${Object.keys(familyProject().glyphs!).length} characters`], ['mine:p2', '1 character']]);
    expect(h.map((x) => x.name)).toEqual(['Pim Display', 'Pim Nib', 'Pim Textura']);
  });

  it('a house font: fetched beside the page, fresh families, its case and CSS', async () => {
    const { fonts, rig: r } = rig([]);
    expect(fonts.get('house:display')).toBeNull();
    const [a, b] = await Promise.all([fonts.load('house:display'), fonts.load('house:display')]);
    expect(a).toBe(b);
    expect(r.log).toEqual(['fetch http://app.test/app/pim-display.otf']);
    expect(a).toMatchObject({ id: 'house:display', name: 'Pim Display', kind: 'house', upm: 1000, textCase: 'lower', transform: 'lowercase', family: 'pimdoc-housedisplay-1' });
    expect(a.css).toBe('"pimdoc-housedisplay-1", "Recursive Casual", Arial, sans-serif');
    expect(a.cased('Hello')).toBe('hello');
    expect(fonts.get('house:display')).toBe(a);
    fonts.forget('house:display');
    expect(r.added).toEqual([]);
    expect((await fonts.load('house:display')).family).toBe('pimdoc-housedisplay-2');
  });

  it.each([
    ['house:comic', "That house font isn't in this app."],
    ['house:textura', "That house font isn't in this app."],
  ])('%s fails: %s', async (id, msg) => {
    const { fonts } = rig([]);
    await expect(fonts.load(id)).rejects.toThrow(msg);
  });

  it('a house file that does not fetch, or bytes the face refuses, fail and are tried again', async () => {
    const { fonts, rig: r } = rig([]);
    r.scope.KERNWELL_HOUSE = { display: 'nothing-here.otf' };
    await expect(fonts.load('house:display')).rejects.toThrow("That house font didn't load.");
    r.scope.KERNWELL_HOUSE = { display: 'pim-display.otf' };
    r.refuse.face = true;
    await expect(fonts.load('house:display')).rejects.toThrow("That house font didn't load.");
    r.refuse.face = false;
    await expect(fonts.load('house:display')).resolves.toMatchObject({ id: 'house:display' });
  });

  it('builds a person\'s font once for two loads at once, keeps the face and reuses it on the next page', async () => {
    const records = [rec('p1')];
    const { fonts, rig: r } = rig(records);
    const [a, b] = await Promise.all([fonts.load('mine:p1'), fonts.load('mine:p1')]);
    expect(a).toBe(b);
    expect(r.log.filter((l) => l.startsWith('build'))).toEqual(['build p1']);
    expect(r.log).toContain('keep p1@5');
    expect(a).toMatchObject({ kind: 'mine', name: 'p1', textCase: '' });
    expect(a.has('A')).toBe(true);
    expect(a.has('Z')).toBe(false);
    // Another page with the same store: loaded from the kept face, not built.
    const other = rig(records);
    for (const [k, v] of r.faces) other.rig.faces.set(k, v);
    const c = await other.fonts.load('mine:p1');
    expect(other.rig.log.some((l) => l.startsWith('build'))).toBe(false);
    expect(new Uint8Array(c.bytes)).toEqual(new Uint8Array(a.bytes));
    expect(other.fonts.strokes('mine:p1')).toBeNull(); // no motion engine on that page
  });

  it('a face kept for another stamp is built again and replaced', async () => {
    const { fonts, rig: r } = rig([rec('p1', project('p1', 9))]);
    r.faces.set('p1', { stamp: 5, bytes: new ArrayBuffer(8) });
    await fonts.load('mine:p1');
    expect(r.log.filter((l) => /^(build|keep)/.test(l))).toEqual(['build p1', 'keep p1@9']);
    expect(r.faces.get('p1')!.stamp).toBe(9);
  });

  it('a kept face that is damaged is built again', async () => {
    const { fonts, rig: r } = rig([rec('p1')]);
    r.faces.set('p1', { stamp: 5, bytes: new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]).buffer });
    await expect(fonts.load('mine:p1')).resolves.toMatchObject({ id: 'mine:p1' });
    expect(r.log).toContain('build p1');
  });

  it('a build that throws fails, and the next load tries again', async () => {
    const { fonts, rig: r } = rig([rec('p1')], { buildThrows: true });
    await expect(fonts.load('mine:p1')).rejects.toThrow("That font couldn't be built.");
    await expect(fonts.load('mine:p1')).rejects.toThrow("That font couldn't be built.");
    expect(r.log.filter((l) => l.startsWith('build'))).toHaveLength(2);
  });

  it('is gone only when the library confirms it', async () => {
    const { fonts } = rig([rec('p1')]);
    const err = await fonts.load('mine:nope').catch((e) => e);
    expect([err.message, err.code]).toEqual(["That font isn't on this computer any more.", 'gone']);
  });

  it('when the library does not answer, a font missing from the list is not called gone', async () => {
    const { fonts, rig: r } = rig([rec('working'), rec('p1')], { libraryDown: true, getFails: true });
    const err = await fonts.load('mine:p1').catch((e) => e);
    expect([err.message, err.code]).toEqual(["Your fonts couldn't be read just now.", undefined]);
    expect(r.log).toContain('get p1');
  });

  it('when the list falls back but the record answers, the font loads', async () => {
    const { fonts } = rig([rec('working'), rec('p1')], { libraryDown: true });
    await expect(fonts.load('mine:p1')).resolves.toMatchObject({ id: 'mine:p1' });
  });

  it('without the builder on the page', async () => {
    const { fonts, rig: r } = rig([rec('p1')]);
    delete r.scope.PimFontCore;
    await expect(fonts.load('mine:p1')).rejects.toThrow("Your fonts can't be built in this window.");
  });

  it('forget during a load keeps nothing from it; strokes come from the motion engine', async () => {
    const { fonts, rig: r } = rig([rec('p1')]);
    const under = fonts.load('house:display');
    fonts.forget('house:display');
    await under;
    expect(fonts.get('house:display')).toBeNull();
    expect(r.added).toEqual([]);
    const calls: unknown[] = [];
    r.scope.PimMotion = { houseSource: (k: string) => (calls.push(k), { k }), studioSource: (p: unknown) => (calls.push(p), { p }) } as never;
    expect(fonts.strokes('house:nib')).toEqual({ k: 'nib' });
    expect(fonts.strokes('mine:p1')).toBeNull();
    await fonts.list();
    expect(fonts.strokes('mine:p1')).toMatchObject({ p: { name: 'p1' } });
    fonts.forget('mine:p1');
    expect(fonts.strokes('mine:p1')).toBeNull();
  });
});
