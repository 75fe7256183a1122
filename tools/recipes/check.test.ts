import { afterAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The check runs on plain Node, as the market and a terminal run it: no loader.
const TOOL = fileURLToPath(new URL('./check.mjs', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'recipes-check-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function run(...files: string[]): { code: number | null; out: string } {
  const r = spawnSync(process.execPath, [TOOL, ...files], { cwd: tmpdir(), encoding: 'utf8', timeout: 60_000 });
  return { code: r.status, out: r.stdout + r.stderr };
}

function file(name: string, content: string): string {
  const path = join(dir, name);
  writeFileSync(path, content);
  return path;
}

const GOOD = { id: 'sidestep', name: 'Sidestep', kind: 'motion', on: 'view', duration: 800, stagger: 50, ease: 'smooth', order: 'forward', keys: [{ t: 0, x: 0.5, r: 10, o: 0 }, { t: 1 }] };

describe('the recipes check', () => {
  it('passes the house recipes, each against the others, and shows their nearest', () => {
    const { code, out } = run();
    expect(code).toBe(0);
    expect(out).toContain('House recipes, version 2: 17');
    expect(out.match(/^ok {3}/gm)).toHaveLength(17);
    expect(out).toMatch(/^ok {3}drift-up\n {5}nearest: echo-in 0\.427 new, /m);
    expect(out).toContain('Every recipe passes.');
  });

  it('fails a bad file with its messages, and a copy with its verdict', () => {
    const bad = file('bad.json', JSON.stringify({ ...GOOD, id: 'bounce', keys: [{ t: 0 }], extra: 1 }));
    const copy = file('copy.json', JSON.stringify([GOOD, { ...GOOD, id: 'twice-up', keys: [{ t: 0, y: 0.8, o: 0 }, { t: 1 }] }]));
    const { code, out } = run(bad, copy);
    expect(code).toBe(1);
    expect(out).toContain(`FAIL ${bad} (bounce)\n     [field] Unknown field "extra".\n     [id] "bounce" is a name kernwell.js already uses.\n     [keys] A recipe has 2 to 12 keys.\n`);
    expect(out).toContain(`ok   ${copy} #1 (sidestep)`);
    expect(out).toContain(`FAIL ${copy} #2 (twice-up)\n     [similar] This is too close to "Drift up". Change how the letters move, not only the timing or size.\n     nearest: drift-up 0.2`);
    expect(out).toContain('2 failed.');
  });

  it('passes a good file, and names files it cannot read', () => {
    expect(run(file('good.json', JSON.stringify(GOOD))).code).toBe(0);
    const { code, out } = run(file('broken.json', '{"id": '), join(dir, 'absent.json'), file('huge.json', ' '.repeat(300_000)));
    expect(code).toBe(1);
    expect(out).toContain("broken.json isn't valid JSON");
    expect(out).toContain("absent.json can't be read (ENOENT).");
    expect(out).toContain('huge.json is 300000 bytes, too large to hold recipes');
  });
});
