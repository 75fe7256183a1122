// Shared by the export page tests: the fixture page, its bundle, the
// validators and a small PNG reader for comparing pictures.
import type { Page } from '@playwright/test';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { fixtureBundle } from './fixtures/doc-export/bundle.mjs';

export { readPng, compare, inkIn, type Picture, type Diff } from './fixtures/doc-export/pictures.mjs';

export const FIXTURE_URL = '/app/doc-export-fixture.html';
const fixtureHtml = readFileSync(fileURLToPath(new URL('./fixtures/doc-export/page.html', import.meta.url)), 'utf8');

/** Opens the fixture page (served by the test beside the application's pages) and builds it. */
export async function openFixture(page: Page, opts: { zoom?: number; house?: Record<string, string>; before?: () => void } = {}) {
  await page.route(`**${FIXTURE_URL}`, (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: fixtureHtml }));
  await page.goto(FIXTURE_URL);
  const { js, css } = await fixtureBundle();
  if (opts.house) await page.evaluate((h) => Object.assign(window, { KERNWELL_HOUSE: h }), opts.house);
  await page.evaluate((text) => {
    const style = document.createElement('style');
    style.dataset.fixture = '';
    style.textContent = text;
    document.head.append(style);
  }, css);
  await page.addScriptTag({ content: js });
  await page.waitForFunction(() => '__dx' in window && 'PimDocExport' in window);
}

export function workDir(): string {
  return mkdtempSync(join(tmpdir(), 'kernwell-docexport-'));
}

export function run(cmd: string, args: string[]): { status: number | null; out: string } {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return { status: r.status, out: `${r.stdout ?? ''}${r.stderr ?? ''}` };
}

export function write(dir: string, name: string, b64: string): string {
  const p = join(dir, name);
  writeFileSync(p, Buffer.from(b64, 'base64'));
  return p;
}

