// The drawing template: a frame the size of the font's lines, with labelled guides.
import { linesOf } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';

const esc = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const n = (v: number): string => String(Math.round(v * 100) / 100);
const LABEL_SIZE = 18;

/** The template SVG text for a project's lines. */
export function drawingTemplate(project: ProjectLike): string {
  const l = linesOf(project);
  const h = l.asc - l.desc;
  const lines: [string, number][] = [['ascender', l.asc], ['cap height', l.cap], ['x-height', l.x], ['baseline', 0], ['descender', l.desc]];
  const out: string[] = [];
  out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="${n(h)}" viewBox="0 0 1000 ${n(h)}">`);
  out.push('<!-- Draw one character inside this frame in black and keep the frame size. The guides group is only for you: the font builder ignores it. -->');
  out.push('<g id="guides">');
  out.push(`<rect x="0" y="0" width="1000" height="${n(h)}" fill="none" stroke="#cfcfcf"/>`);
  for (const [name, y0] of lines) {
    const y = l.asc - y0;
    out.push(`<line x1="0" y1="${n(y)}" x2="1000" y2="${n(y)}" stroke="#9a9a9a" stroke-width="${name === 'baseline' ? 2 : 1}"/>`);
    // 6 units above its line; a label that would leave the top of the frame sits below the line instead.
    const ty = y - 6 - LABEL_SIZE < 0 ? y + 6 + LABEL_SIZE : y - 6;
    out.push(`<text x="8" y="${n(ty)}" font-family="Arial" font-size="${LABEL_SIZE}" fill="#9a9a9a">${esc(name)}</text>`);
  }
  out.push('</g>');
  out.push('</svg>');
  return out.join('\n') + '\n';
}
