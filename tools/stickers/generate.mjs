// Regenerates the sticker pictures from their drawings (tools/stickers/art.mjs):
//   public/stickers/<key>.webp  each sticker's picture, 400 by 400 (sharp at 200 CSS pixels on a 2x screen)
//   public/stickers/stk.json    every drawing, key → SVG text (what pages load as PIM_STK)
// Needs rsvg-convert (librsvg2-bin) and cwebp (webp) here only: the pictures are
// committed, so building the site needs neither.
// Run from anywhere: node tools/stickers/generate.mjs [--out DIR] [--sheet FILE.png]
// With --out, everything is written under DIR (same relative paths) instead of the tree;
// --sheet also renders a contact sheet of all of them.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LIST, SIZE, drawing } from './art.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const PICTURE_PX = 400;
export const QUALITY = 82;

/** Every drawing, in the book's order. */
export function drawings() {
  return LIST.map((s, i) => [s.key, drawing(s, i)]);
}

/** A picture (WebP bytes) from a drawing, through rsvg-convert and cwebp. */
export function picture(svg, tmp, name = 'one') {
  const svgFile = join(tmp, `${name}.svg`);
  const png = join(tmp, `${name}.png`);
  const webp = join(tmp, `${name}.webp`);
  writeFileSync(svgFile, svg);
  execFileSync('rsvg-convert', ['-w', String(PICTURE_PX), '-h', String(PICTURE_PX), '-o', png, svgFile]);
  execFileSync('cwebp', ['-quiet', '-q', String(QUALITY), '-alpha_q', '90', '-m', '6', '-sharp_yuv', png, '-o', webp]);
  return readFileSync(webp);
}

/** A contact sheet of drawings: a grid of 16 columns, each cell 100 pixels. */
export function sheet(list) {
  const cols = 16;
  const cell = 100;
  const rows = Math.ceil(list.length / cols);
  const cells = list.map(([, svg], i) => {
    const x = (i % cols) * cell;
    const y = Math.floor(i / cols) * cell;
    return svg.replace(/^<svg /, `<svg x="${x + 4}" y="${y + 4}" `).replace(/ width="\d+" height="\d+"/, ` width="${cell - 8}" height="${cell - 8}"`);
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${cols * cell}" height="${rows * cell}" viewBox="0 0 ${cols * cell} ${rows * cell}"><rect width="100%" height="100%" fill="#ece6da"/>${cells.join('')}</svg>`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const arg = (name) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? resolve(process.argv[i + 1]) : null;
  };
  const out = arg('--out') ?? ROOT;
  const dir = join(out, 'public/stickers');
  mkdirSync(dir, { recursive: true });
  const tmp = mkdtempSync(join(tmpdir(), 'kernwell-stickers-'));
  try {
    const list = drawings();
    const json = {};
    let bytes = 0;
    for (const [key, svg] of list) {
      json[key] = svg;
      const webp = picture(svg, tmp);
      writeFileSync(join(dir, `${key}.webp`), webp);
      bytes += webp.length;
    }
    const text = JSON.stringify(json);
    writeFileSync(join(dir, 'stk.json'), text);
    console.log(`wrote ${list.length} pictures (${Math.round(bytes / 1024)} KiB) and public/stickers/stk.json (${Math.round(text.length / 1024)} KiB), ${SIZE} units drawn at ${PICTURE_PX} px`);
    const sheetFile = arg('--sheet');
    if (sheetFile) {
      const s = join(tmp, 'sheet.svg');
      writeFileSync(s, sheet(list));
      execFileSync('rsvg-convert', ['-o', sheetFile, s]);
      console.log(`wrote ${sheetFile}`);
    }
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}
