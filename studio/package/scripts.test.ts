// Families named in Greek and in Cyrillic: their packages install side by side (fontconfig
// lists both, with PostScript names of their own), pass OTS and fontTools, and keep the
// names as typed wherever the name table holds Unicode.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as opentype from 'opentype.js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { toAscii } from '../builder/ascii';
import { familyProject } from '../builder/test-family';
import type { Serialiser } from '../builder/types';
import { createGlyphEngine } from '../glyphs';
import { fontProblems } from './font-check';
import { buildPackage, type FontPackage } from './package';

const FAMILIES = ['Ωμέγα Σχέδιο', 'Шрифт Привет'];
let dir = '';
const pkgs: FontPackage[] = [];

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'kernwell-scripts-'));
  for (const name of FAMILIES) {
    const p = familyProject(name);
    p.copyright = '© 2025 ' + name;
    p.names = { [0x6f]: 'ο_omicron' };
    p.fam = { base: 400, weights: [400, 700], italic: false, slant: 0, delta: {} };
    p.fmt = { ttf: true, web: false, ufo: false, hint: true };
    pkgs.push(await buildPackage(p, { engine: createGlyphEngine(p as never), serialiser: opentype as unknown as Serialiser, pause: async () => {} }));
  }
  mkdirSync(join(dir, 'fonts'));
  for (const pkg of pkgs) for (const f of pkg.files) if (/\.(otf|ttf)$/.test(f.name)) writeFileSync(join(dir, 'fonts', f.name.split('/').pop() as string), f.data as Uint8Array);
}, 60000);

afterAll(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('families named in any script', () => {
  it('transliterates names for ASCII-only places', () => {
    expect(toAscii('Ωμέγα Σχέδιο')).toBe('Omega Schedio');
    expect(toAscii('Шрифт Привет')).toBe('Shrift Privet');
    expect(toAscii('Ñandú 2')).toBe('Nandu 2');
    expect(toAscii('Æsc')).toBe('AEsc');
    expect(toAscii('© 2025 Ουρανός')).toBe('(c) 2025 Ouranos');
  });

  it('names the files of each package after its family in ASCII', () => {
    expect(pkgs.map((p) => p.name)).toEqual(['OmegaSchedio.zip', 'ShriftPrivet.zip']);
    expect(pkgs[0].files.map((f) => f.name)).toContain('OmegaSchedio/Desktop/OmegaSchedio-Regular.otf');
    expect(pkgs[1].files.map((f) => f.name)).toContain('ShriftPrivet/Desktop/ShriftPrivet-Bold.ttf');
  });

  it('passes ots-sanitize and fontTools', () => {
    expect(fontProblems(pkgs.flatMap((p) => p.files))).toEqual([]);
  }, 120000);

  it('installs side by side: fontconfig lists both families, each with its own PostScript names', () => {
    const conf = join(dir, 'fonts.conf');
    writeFileSync(conf, `<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig><dir>${join(dir, 'fonts')}</dir><cachedir>${join(dir, 'cache')}</cachedir></fontconfig>`);
    const out = execFileSync('fc-list', ['--format', '%{family[0]}|%{postscriptname}\n'], { encoding: 'utf8', env: { ...process.env, FONTCONFIG_FILE: conf } });
    const rows = out.trim().split('\n').sort();
    // an OpenType and a TrueType file of each style, both styles of both families
    expect(rows).toEqual([
      'Ωμέγα Σχέδιο|OmegaSchedio-Bold', 'Ωμέγα Σχέδιο|OmegaSchedio-Bold', 'Ωμέγα Σχέδιο|OmegaSchedio-Regular', 'Ωμέγα Σχέδιο|OmegaSchedio-Regular',
      'Шрифт Привет|ShriftPrivet-Bold', 'Шрифт Привет|ShriftPrivet-Bold', 'Шрифт Привет|ShriftPrivet-Regular', 'Шрифт Привет|ShriftPrivet-Regular',
    ].sort());
  });

  it('keeps the names as typed in the Unicode name records, and in ASCII in CFF and glyph names', () => {
    const script = join(dir, 'names.py');
    writeFileSync(script, `
import sys, json
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
name = f['name']
top = f['CFF '].cff.topDictIndex[0]
print(json.dumps({
  'family': name.getName(1, 3, 1, 0x409).toUnicode(), 'full': name.getName(4, 3, 1, 0x409).toUnicode(),
  'ps': name.getName(6, 3, 1, 0x409).toUnicode(), 'copyright': name.getName(0, 3, 1, 0x409).toUnicode(),
  'notice': top.Notice, 'cffFull': top.FullName, 'cffFamily': top.FamilyName,
  'omicron': f.getBestCmap()[0x6f],
}, ensure_ascii=False))
`);
    const info = JSON.parse(execFileSync('/usr/bin/python3', [script, join(dir, 'fonts', 'OmegaSchedio-Regular.otf')], { encoding: 'utf8' }));
    expect(info).toMatchObject({
      family: 'Ωμέγα Σχέδιο', full: 'Ωμέγα Σχέδιο Regular', ps: 'OmegaSchedio-Regular', copyright: '© 2025 Ωμέγα Σχέδιο',
      notice: '(c) 2025 Omega Schedio', cffFull: 'Omega Schedio Regular', cffFamily: 'Omega Schedio', omicron: 'o_omicron',
    });
  });
});
