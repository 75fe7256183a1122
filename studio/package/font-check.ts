// Test support: writes built files to a temporary folder and runs the real consumers on
// them: ots-sanitize on every font, fontTools decompiling every table and drawing every
// glyph, and fontmake compiling every UFO to OpenType and TrueType. A missing tool is a
// failure, never a skip.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

export interface CheckFile { name: string; data: Uint8Array | ArrayBuffer | string }

const PY = '/usr/bin/python3';
const FONTMAKE = '/usr/bin/fontmake';

function run(cmd: string, args: string[], cwd?: string): { ok: boolean; out: string } {
  const r = spawnSync(cmd, args, { encoding: 'utf8', cwd, maxBuffer: 1 << 26, timeout: 300000 });
  if (r.error) throw new Error(`${cmd} could not run: ${r.error.message}`);
  return { ok: r.status === 0, out: (r.stdout + r.stderr).trim() };
}

const FONTTOOLS = `
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
bad = []
for path in sys.argv[1:]:
    try:
        f = TTFont(path)
        for tag in f.keys():
            f[tag]
        gs = f.getGlyphSet()
        for name in f.getGlyphOrder():
            gs[name].draw(BoundsPen(gs))
        f.saveXML(path + '.ttx')
    except Exception as e:
        bad.append(path + ': ' + repr(e))
print('\\n'.join(bad))
`;

/**
 * Problems the consumers find with the files (an empty list when every one passes).
 * Fonts (.otf .ttf .woff .woff2) go through ots-sanitize and fontTools; every .ufo folder
 * through fontmake, whose outputs go through ots-sanitize too.
 */
export function fontProblems(files: CheckFile[]): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-check-'));
  const problems: string[] = [];
  try {
    for (const f of files) {
      const path = join(dir, 'in', f.name);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, f.data instanceof ArrayBuffer ? new Uint8Array(f.data) : f.data);
    }
    const fonts = files.filter((f) => /\.(otf|ttf|woff2?)$/.test(f.name)).map((f) => join(dir, 'in', f.name));
    const ufos = [...new Set(files.filter((f) => f.name.includes('.ufo/')).map((f) => join(dir, 'in', f.name.slice(0, f.name.indexOf('.ufo/') + 4))))];
    const sanitize = (file: string): void => {
      const r = run('ots-sanitize', [file, join(dir, 'sanitized')]);
      if (!r.ok) problems.push(`ots-sanitize ${file.slice(dir.length)}: ${r.out}`);
    };
    for (const file of fonts) sanitize(file);
    if (fonts.length) {
      const script = join(dir, 'check.py');
      writeFileSync(script, FONTTOOLS);
      const r = run(PY, [script, ...fonts]);
      if (!r.ok) problems.push('fontTools: ' + r.out);
      else if (r.out) problems.push(...r.out.split('\n').map((l) => 'fontTools ' + l.replace(dir, '')));
    }
    ufos.forEach((ufo, i) => {
      const out = join(dir, 'fontmake', String(i));
      const r = run(FONTMAKE, ['-u', ufo, '-o', 'otf', 'ttf', '--output-dir', out]);
      if (!r.ok) {
        problems.push(`fontmake ${ufo.slice(dir.length)}: ${r.out.split('\n').slice(-6).join(' | ')}`);
        return;
      }
      const made = run('find', [out, '-type', 'f']).out.split('\n').filter(Boolean);
      if (made.length < 2) problems.push(`fontmake ${ufo.slice(dir.length)}: made ${made.length} files`);
      for (const m of made) sanitize(m);
    });
    return problems;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
