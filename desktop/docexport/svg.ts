// One captured page as SVG text: letters and shapes as outlines, pictures as
// images carrying their data.
import { hexOf, num, runD, shapePath, svgD } from './paths';
import type { CapturedPage, PageOptions } from './types';

/** Characters XML 1.0 does not allow: C0 controls but tab, LF and CR; U+FFFE, U+FFFF; lone surrogates. */
const NOT_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

/** Text for an element or an attribute: what XML forbids dropped, the markup characters as entities. */
export function xmlText(s: string): string {
  return String(s)
    .replace(NOT_XML, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

const opacityAttr = (o: number | undefined) => (typeof o === 'number' && o < 1 ? ` opacity="${num(Math.max(0, o))}"` : '');

export function pageSvg(page: CapturedPage, o: PageOptions, px?: number): string {
  const w = Number(o.w) || 0;
  const h = Number(o.h) || 0;
  let width: string;
  let height: string;
  if (px && px > 0) {
    width = num(w * px);
    height = num(h * px);
  } else if (o.unit === 'pt') {
    width = `${num(w / 72)}in`;
    height = `${num(h / 72)}in`;
  } else {
    width = num(w);
    height = num(h);
  }
  const out: string[] = [`<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${num(w)} ${num(h)}">`];
  if (o.title) out.push(`<title>${xmlText(o.title)}</title>`);
  out.push(`<rect width="${num(w)}" height="${num(h)}" fill="${hexOf(o.paper)}"/>`);
  for (const d of page.draws) {
    if (d.type === 'text') {
      out.push(`<g fill="${hexOf(d.color)}"${opacityAttr(d.opacity)}>`);
      for (const run of d.runs) {
        const data = runD(run);
        if (data) out.push(`<path d="${data}"/>`);
      }
      out.push('</g>');
    } else if (d.type === 'shape') {
      const line = d.shape === 'line';
      let attrs = ` fill="${!line && d.fill ? hexOf(d.fill) : 'none'}"`;
      if (d.stroke && d.sw > 0) {
        attrs += ` stroke="${hexOf(d.stroke)}" stroke-width="${num(d.sw)}" stroke-linejoin="round"`;
        if (line) attrs += ' stroke-linecap="round"';
      }
      out.push(`<path d="${svgD(shapePath(d))}"${attrs}${opacityAttr(d.opacity)}/>`);
    } else if (d.href) {
      out.push(`<image x="${num(d.x)}" y="${num(d.y)}" width="${num(d.w)}" height="${num(d.h)}" preserveAspectRatio="none" href="${xmlText(d.href)}"${opacityAttr(d.opacity)}/>`);
    }
  }
  out.push('</svg>');
  return out.join('\n');
}
