// A captured page as HTML: each draw, bottom first, in a wrapper of its own
// that its motion moves, every word where the page had it, in the font the
// page showed. Every text and attribute is escaped, so the words make no
// element of their own.
import { hexOf, num, shapePath, svgD } from '../docexport/paths';
import type { CapturedPage, Draw, MediaDraw, ShapeDraw, TextDraw } from '../docexport/types';
import { lettersOf, strokesOf } from './letters';
import type { PageHtmlOptions } from './types';

export const STAGE_CSS = [
  '.pg{position:absolute;left:0;top:0;overflow:hidden}',
  '.ly{position:absolute;left:0;top:0;width:100%;height:100%}',
  '.ly .w,.ly .c{position:absolute;white-space:pre;line-height:normal;font-kerning:normal;font-variant-ligatures:common-ligatures}',
  '.ly .c{display:inline-block;transform-origin:50% 100%;font-variant-ligatures:none}',
  '.ly .sh,.ly .im,.ly .st,.ly .vd{position:absolute;overflow:visible;display:block}',
  '.ly .vd{object-fit:fill}',
  '.ly .st{left:0;top:0;width:100%;height:100%}',
  '.ly .st path{stroke-dasharray:1;stroke-dashoffset:1}',
].join('\n');

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Text or an attribute's value, with every character that could start markup written as an entity. */
export function esc(s: unknown): string {
  return String(s ?? '').replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

/** Only pictures the page already holds: data and blob addresses. */
export function safeHref(href: unknown): string | null {
  return typeof href === 'string' && /^(data|blob):/i.test(href) ? href : null;
}

const LETTER_TYPES = new Set(['wave', 'bounce', 'type']);

function place(x: number, y: number, w: number, h: number): string {
  return `left:${num(x)}px;top:${num(y)}px;width:${num(w)}px;height:${num(h)}px`;
}

function textInner(d: TextDraw, o: PageHtmlOptions, motion: { type: string } | null): { html: string; writeFallback: boolean } {
  const runs = d.runs ?? [];
  const family = runs.length ? o.family(runs[0].font) : 'serif';
  const span = (cls: string, x: number, run: TextDraw['runs'][number], text: string) => {
    const size = Number(run.size) || 0;
    const top = run.y - o.drop(run.font) * size;
    return `<span class="${cls}" style="${esc(`left:${num(x)}px;top:${num(top)}px;font-family:${family};font-size:${num(size)}px`)}">${esc(text)}</span>`;
  };
  if (motion && LETTER_TYPES.has(motion.type)) {
    let html = '';
    for (const run of runs) for (const l of lettersOf(run)) html += span('c', l.x, run, l.ch);
    return { html, writeFallback: false };
  }
  let words = '';
  for (const run of runs) words += span('w', run.x, run, run.font.cased(run.text));
  if (motion?.type !== 'write') return { html: words, writeFallback: false };
  const src = runs.length ? o.source(runs[0].font.id) : null;
  if (!src) return { html: words, writeFallback: true };
  let j = 0;
  let paths = '';
  for (const run of runs) {
    const s = strokesOf(run, o.source(run.font.id), j);
    j = s.next;
    for (const p of s.paths) paths += `<path pathLength="1" data-j="${p.j}" stroke-width="${num(p.w)}" d="${esc(p.d)}"/>`;
  }
  const color = hexOf(d.color);
  return {
    html: `<div class="tx">${words}</div><svg class="st" viewBox="0 0 ${num(o.w)} ${num(o.h)}" fill="none" stroke="${color}" stroke-linecap="round" stroke-linejoin="round">${paths}</svg>`,
    writeFallback: false,
  };
}

function shapeInner(d: ShapeDraw): string {
  const line = d.shape === 'line';
  const path = svgD(shapePath({ ...d, x: 0, y: 0 }));
  const fill = line || !d.fill ? 'none' : hexOf(d.fill);
  const sw = Number(d.sw) || 0;
  const outline = d.stroke && sw > 0 ? ` stroke="${hexOf(d.stroke)}" stroke-width="${num(sw)}" stroke-linejoin="round" stroke-linecap="round"` : '';
  return `<svg class="sh" style="${place(d.x, d.y, d.w, d.h)}" viewBox="0 0 ${num(d.w)} ${num(d.h)}"><path d="${esc(path)}" fill="${fill}"${outline}/></svg>`;
}

function mediaInner(d: MediaDraw, o: PageHtmlOptions): string {
  const href = safeHref(d.href);
  if (d.type === 'image') return href ? `<img class="im" alt="" src="${esc(href)}" style="${place(d.x, d.y, d.w, d.h)}">` : '';
  let file = null;
  try {
    file = o.video(d);
  } catch {
    file = null;
  }
  const attr = file && (file.name === 'src' || file.name === 'data-src') && file.value ? `${file.name}="${esc(file.value)}"` : '';
  if (!attr && !href) return '';
  const start = Number(d.motion?.start) || 0;
  const dur = Math.max(0, Number(d.dur) || 0) * 1000;
  return `<video class="vd" muted playsinline loop preload="auto"${attr ? ' ' + attr : ''}${href ? ` poster="${esc(href)}"` : ''} data-start="${num(start)}" data-dur="${num(dur)}" style="${place(d.x, d.y, d.w, d.h)}"></video>`;
}

function drawHTML(d: Draw, o: PageHtmlOptions): string {
  let motion = d.motion && typeof d.motion === 'object' && typeof d.motion.type === 'string'
    ? { type: d.motion.type, start: Number(d.motion.start) || 0, dur: Number(d.motion.dur) || 0 }
    : null;
  let inner: string;
  let color = '';
  if (d.type === 'text') {
    const t = textInner(d, o, motion);
    inner = t.html;
    // Written on in a font with no strokes to write: it rises instead.
    if (t.writeFallback && motion) motion = { ...motion, type: 'rise' };
    color = `;color:${hexOf(d.color)}`;
  } else if (d.type === 'shape') inner = shapeInner(d);
  else inner = mediaInner(d, o);
  if (!inner) return '';
  const size = Number(d.type === 'text' ? d.size || d.runs?.[0]?.size : 0) || 16;
  const opacity = typeof d.opacity === 'number' && Number.isFinite(d.opacity) ? d.opacity : 1;
  const box = d.box ?? { x: 0, y: 0, w: o.w, h: o.h };
  const moving = motion ? ` data-m='${esc(JSON.stringify(motion))}' data-size="${num(size)}"` : '';
  return `<div class="ly"${moving} data-o="${num(opacity)}" style="opacity:${num(opacity)};transform-origin:${num(box.x + box.w / 2)}px ${num(box.y + box.h / 2)}px${color}">${inner}</div>`;
}

export function pageHTML(page: CapturedPage, o: PageHtmlOptions): string {
  let html = '';
  for (const d of page.draws ?? []) html += drawHTML(d, o);
  return html;
}
