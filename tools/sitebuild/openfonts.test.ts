// The build's part in shipping the open families: which files, the licence
// texts, the families' table, and a package that lacks a file.
import { describe, expect, it } from 'vitest';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { OPEN_FONTS } from '../../shared/openfonts/catalogue';
import { fontListRows, licencesText, shippedFiles } from './openfonts';

const ROOT = resolve(import.meta.dirname, '../..');

describe('shipping the open families', () => {
  it('ships only Latin and Latin Extended WOFF2 files, each name once, for every family', () => {
    const files = shippedFiles(ROOT);
    expect(new Set(files.map((f) => f.name)).size).toBe(files.length);
    expect(files.every((f) => /-latin(-ext)?-(wght|\d00)-normal\.woff2$/.test(f.name))).toBe(true);
    expect(new Set(files.map((f) => f.family))).toEqual(new Set(OPEN_FONTS.map((f) => f.family)));
  });

  it('a package that lacks its files stops the build, naming what is missing', () => {
    const empty = mkdtempSync(join(tmpdir(), 'kernwell-nofonts-'));
    expect(() => shippedFiles(empty)).toThrow(/missing files \(run npm ci\): @fontsource-variable\/inter\/files\/inter-latin-wght-normal\.woff2, /);
  });

  it('gathers each family\'s notice and its licence text as its package holds it', () => {
    const text = licencesText(ROOT);
    for (const f of OPEN_FONTS) expect(text, f.family).toContain(`${f.family}, by ${f.designer}: ${f.license}`);
    expect(text).toContain('Notice: Copyright 2016 The Inter Project Authors');
    expect(text).toContain('Files: inter-latin-wght-normal.woff2, inter-latin-ext-wght-normal.woff2');
  });

  it('writes the families\' table with its text escaped', () => {
    const rows = fontListRows().split('\n');
    expect(rows).toHaveLength(OPEN_FONTS.length);
    expect(rows[0]).toBe('<tr><th scope="row">Inter</th><td>sans</td><td>Rasmus Andersson</td><td>SIL Open Font License 1.1</td></tr>');
    expect(rows.find((r) => r.includes('UnifrakturMaguntia'))).toContain('J. \'Mach\' Wust');
    expect(rows.join('')).not.toMatch(/<(?!\/?(tr|th|td)\b)/);
  });
});
