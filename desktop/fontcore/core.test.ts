// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { familyProject } from '../../studio/builder/test-family';
import { readTables } from '../../studio/builder/sfnt';
import { createFontCore } from './core';

const SVG_H = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><path d="M100 900 L100 100 L200 100 L200 460 L500 460 L500 100 L600 100 L600 900 L500 900 L500 540 L200 540 L200 900 Z"/></svg>';

function sanitizes(font: Uint8Array): boolean {
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-core-'));
  try {
    writeFileSync(join(dir, 'f.otf'), font);
    return spawnSync('ots-sanitize', [join(dir, 'f.otf'), join(dir, 'out.otf')]).status === 0;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('the headless builder', () => {
  it('builds the base style, unhinted, without changing the record it was given', () => {
    const p = familyProject();
    p.glyphs![0x48] = { svg: SVG_H };
    const before = JSON.stringify(p);
    const font = createFontCore().build(p);
    expect(JSON.stringify(p)).toBe(before);
    expect(sanitizes(font)).toBe(true);
    const t = readTables(font);
    expect(t.flavour).toBe(0x4f54544f);
    const cff = t.tables.get('CFF ') as Uint8Array;
    // the Private DICT is empty without hints: its size (a five-byte integer) is 0
    expect(cff[cff.length - 1]).not.toBe(6);
    expect(t.tables.get('hmtx')!.length / 4).toBe(20);
  });

  it('leaves out drawings it cannot read or place, and builds the rest in range', () => {
    const fixture = (name: string): string => readFileSync(join(__dirname, '../../tests/pages/fixtures/pipeline', name), 'utf8');
    const p = familyProject();
    p.glyphs![0x48] = { svg: fixture('nested-use.svg') };
    p.glyphs![0x5f] = { svg: fixture('underscore-line.svg') };
    p.glyphs![0x4f] = { svg: fixture('white-counter-o.svg') };
    const font = createFontCore().build(p);
    expect(sanitizes(font)).toBe(true);
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-core-'));
    try {
      writeFileSync(join(dir, 'f.otf'), font);
      const shaped = spawnSync('hb-shape', ['--no-positions', '--no-clusters', join(dir, 'f.otf'), 'HO_'], { encoding: 'utf8' });
      expect(shaped.stdout.trim()).toBe('[.notdef|O|underscore]');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('upgrades an old record before building', () => {
    const old = { name: 'Old', glyphs: { 65: familyProject().glyphs![65] }, style: 'Bold' };
    const font = createFontCore().build(old as never);
    expect(sanitizes(font)).toBe(true);
    const os2 = readTables(font).tables.get('OS/2') as Uint8Array;
    expect((os2[4] << 8) | os2[5]).toBe(700);
  });

  it('says the engine did not load when the serialiser is missing', () => {
    expect(() => createFontCore({ serialiser: null }).build(familyProject())).toThrow("The font engine didn't load. Check your connection and reload the page.");
  });

  it('packs files into a stored zip blob', async () => {
    const blob = createFontCore().zip([{ name: 'a.txt', data: 'hello' }, { name: 'b.bin', data: new Uint8Array([1, 2]) }]);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect(blob.type).toBe('application/zip');
    expect(new TextDecoder().decode(bytes.subarray(30, 35))).toBe('a.txt');
    expect(new TextDecoder().decode(bytes.subarray(35, 40))).toBe('hello');
  });
});
