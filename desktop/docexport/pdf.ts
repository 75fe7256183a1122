// The PDF writer: PDF 1.4, one page per captured page, letters and shapes as
// filled outlines in the page's own top-down units (each page flipped once),
// pictures as images with soft masks where they are see-through.
import { num, pdfOps, rgbOf, runOps, shapePath } from './paths';
import type { CapturedPage, PageOptions, PdfPixels, ShapeDraw } from './types';
import { turn } from '../ui/turn';

/** Compresses with deflate in the zlib format, or null when the platform cannot. */
export type Deflate = ((bytes: Uint8Array) => Promise<Uint8Array>) | null;

export function platformDeflate(): Deflate {
  const CS = (globalThis as { CompressionStream?: typeof CompressionStream }).CompressionStream;
  if (typeof CS !== 'function') return null;
  return async (bytes) => {
    const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CS('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  };
}

const enc = new TextEncoder();
const ascii = (s: string) => enc.encode(s);

/** A title as a hexadecimal string: the byte order mark, then its UTF-16 code units, big end first. */
export function titleHex(title: string | undefined): string {
  const t = title ? String(title) : 'kernwell';
  let hex = 'FEFF';
  for (let i = 0; i < t.length; i++) hex += t.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return `<${hex}>`;
}

const rgb = (c: string | null | undefined) => rgbOf(c).map(num).join(' ');

/** Appends one list to another without spreading it (a page of words runs to many thousand operators). */
function append(to: string[], items: readonly string[]): void {
  for (const item of items) to.push(item);
}

interface Stream {
  bytes: Uint8Array;
  /** Compress when the platform can. */
  squeeze: boolean;
  /** A filter the bytes already carry (JPEG). */
  filter?: string;
}

interface Obj {
  num: number;
  /** The dictionary; for a stream, without its length and filter. */
  dict: string | ((filter: string) => string);
  stream?: Stream;
}

/** Shapes with both a fill and an outline, seen through: painted as one group so the outline does not darken the fill. */
function needsGroup(d: ShapeDraw): boolean {
  return d.opacity < 1 && d.shape !== 'line' && !!d.fill && !!d.stroke && d.sw > 0;
}

function shapeOps(d: ShapeDraw): string[] | null {
  const line = d.shape === 'line';
  const filled = !line && !!d.fill;
  const outlined = !!d.stroke && d.sw > 0;
  if (!filled && !outlined) return null;
  const ops: string[] = [];
  if (filled) ops.push(`${rgb(d.fill)} rg`);
  if (outlined) ops.push(`${rgb(d.stroke)} RG`, `${num(d.sw)} w`, '1 j', line ? '1 J' : '0 J');
  append(ops, pdfOps(shapePath(d)));
  ops.push(filled && outlined ? 'B' : filled ? 'f' : 'S');
  return ops;
}

export async function writePdf(pages: CapturedPage[], o: PageOptions, deflate: Deflate): Promise<Uint8Array> {
  const W = Number(o.w) || 0;
  const H = Number(o.h) || 0;
  const objects: Obj[] = [];
  let next = 4;
  const kids: number[] = [];
  const clock = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());
  let since = clock();
  for (const page of pages) {
    // A page of words is thousands of outlines: the window gets a turn between pages.
    if (clock() - since > 30 && typeof MessageChannel === 'function') {
      await turn();
      since = clock();
    }
    const pageNum = next++;
    const contentNum = next++;
    kids.push(pageNum);
    const pictures: { num: number; mask: number; px: PdfPixels }[] = [];
    const forms: { num: number; ops: string[] }[] = [];
    const states = new Map<number, string>();
    const ops: string[] = ['q', `1 0 0 -1 0 ${num(H)} cm`, `${rgb(o.paper)} rg`, `0 0 ${num(W)} ${num(H)} re f`];
    const imageNums = new Map<object, number>();
    // Pictures first, in stacking order, so their numbers follow the content stream.
    for (const d of page.draws) {
      if ((d.type === 'image' || d.type === 'video') && d.px && (d.px.jpeg || (d.px.rgb && d.px.alpha))) {
        const num1 = next++;
        const mask = d.px.jpeg ? 0 : next++;
        pictures.push({ num: num1, mask, px: d.px });
        imageNums.set(d, num1);
      }
    }
    for (const d of page.draws) {
      const body: string[] = [];
      if (d.type === 'text') {
        body.push(`${rgb(d.color)} rg`);
        for (const run of d.runs) {
          if (runOps(run, body)) body.push('f');
        }
      } else if (d.type === 'shape') {
        const shape = shapeOps(d);
        if (!shape) continue;
        if (needsGroup(d)) {
          const formNum = next++;
          forms.push({ num: formNum, ops: shape });
          body.push(`/Fm${formNum} Do`);
        } else append(body, shape);
      } else {
        const n = imageNums.get(d);
        if (!n) continue;
        body.push(`${num(d.w)} 0 0 ${num(-d.h)} ${num(d.x)} ${num(d.y + d.h)} cm`, `/Im${n} Do`);
      }
      ops.push('q');
      const opacity = typeof d.opacity === 'number' ? Math.max(0, Math.min(1, d.opacity)) : 1;
      if (opacity < 1) {
        const pct = Math.round(opacity * 100);
        states.set(pct, `/GS${pct} << /ca ${num(pct / 100)} /CA ${num(pct / 100)} >>`);
        ops.push(`/GS${pct} gs`);
      }
      append(ops, body);
      ops.push('Q');
    }
    ops.push('Q');

    const xobjects = [...pictures.map((p) => `/Im${p.num} ${p.num} 0 R`), ...forms.map((f) => `/Fm${f.num} ${f.num} 0 R`)];
    let resources = '<< ';
    if (xobjects.length) resources += `/XObject << ${xobjects.join(' ')} >> `;
    if (states.size) resources += `/ExtGState << ${[...states].sort((a, b) => a[0] - b[0]).map((s) => s[1]).join(' ')} >> `;
    resources += '>>';
    objects.push({ num: pageNum, dict: `/Type /Page /Parent 2 0 R /MediaBox [0 0 ${num(W)} ${num(H)}] /Resources ${resources} /Contents ${contentNum} 0 R` });
    objects.push({ num: contentNum, dict: (f) => (f ? `/Filter ${f}` : ''), stream: { bytes: ascii(ops.join('\n')), squeeze: true } });
    for (const p of pictures) {
      const head = `/Type /XObject /Subtype /Image /Width ${p.px.w} /Height ${p.px.h}`;
      const smask = p.mask ? ` /SMask ${p.mask} 0 R` : '';
      if (p.px.jpeg) {
        objects.push({ num: p.num, dict: () => `${head} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode${smask}`, stream: { bytes: p.px.jpeg, squeeze: false, filter: '/DCTDecode' } });
      } else {
        objects.push({ num: p.num, dict: (f) => `${head} /ColorSpace /DeviceRGB /BitsPerComponent 8${f ? ` /Filter ${f}` : ''}${smask}`, stream: { bytes: p.px.rgb!, squeeze: true } });
        objects.push({ num: p.mask, dict: (f) => `${head} /ColorSpace /DeviceGray /BitsPerComponent 8${f ? ` /Filter ${f}` : ''}`, stream: { bytes: p.px.alpha!, squeeze: true } });
      }
    }
    for (const f of forms) {
      objects.push({
        num: f.num,
        dict: (filter) => `/Type /XObject /Subtype /Form /BBox [0 0 ${num(W)} ${num(H)}] /Group << /S /Transparency >> /Resources << >>${filter ? ` /Filter ${filter}` : ''}`,
        stream: { bytes: ascii(f.ops.join('\n')), squeeze: true },
      });
    }
  }
  objects.unshift(
    { num: 1, dict: '/Type /Catalog /Pages 2 0 R' },
    { num: 2, dict: `/Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length}` },
    { num: 3, dict: `/Title ${titleHex(o.title)} /Creator (kernwell) /Producer (kernwell)` },
  );
  objects.sort((a, b) => a.num - b.num);

  // Every stream at the same time; the file is put together once all are ready.
  const bodies = await Promise.all(
    objects.map(async (obj) => {
      if (!obj.stream) return null;
      if (obj.stream.squeeze && deflate) return { bytes: await deflate(obj.stream.bytes), filter: '/FlateDecode' };
      return { bytes: obj.stream.bytes, filter: obj.stream.filter ?? '' };
    }),
  );

  const parts: Uint8Array[] = [];
  let at = 0;
  const put = (b: Uint8Array) => {
    parts.push(b);
    at += b.length;
  };
  put(ascii('%PDF-1.4\n'));
  put(new Uint8Array([0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  const offsets: number[] = [];
  objects.forEach((obj, i) => {
    offsets.push(at);
    const body = bodies[i];
    if (!body) {
      put(ascii(`${obj.num} 0 obj\n<< ${obj.dict as string} >>\nendobj\n`));
      return;
    }
    const dict = typeof obj.dict === 'function' ? obj.dict(body.filter) : obj.dict;
    put(ascii(`${obj.num} 0 obj\n<< ${dict}${dict ? ' ' : ''}/Length ${body.bytes.length} >>\nstream\n`));
    put(body.bytes);
    put(ascii('\nendstream\nendobj\n'));
  });
  const xref = at;
  let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets) table += `${String(off).padStart(10, '0')} 00000 n \n`;
  table += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R /Info 3 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  put(ascii(table));
  const out = new Uint8Array(at);
  let p = 0;
  for (const b of parts) {
    out.set(b, p);
    p += b.length;
  }
  return out;
}
