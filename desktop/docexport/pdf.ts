// The PDF writer: PDF 1.4, one page per captured page in the page's own
// top-down units (each page flipped once). Words are text in subset fonts
// embedded once each, with their characters mapped back for search, copy and
// reading aloud; shapes are outlines, pictures images with soft masks where
// they are see-through. The words are tagged in reading order.
import type { DocFont } from '../docfonts/types';
import { num, pdfOps, rgbOf, runOps, shapePath } from './paths';
import { FontSubset, hex4, utf16Hex, type Shaped } from './subset';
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

/** A word shown in its subset font: its glyphs, each moved to where the page set it when kerning moved it. */
function tjOf(w: Shaped, sub: FontSubset): string {
  let out = '[<';
  for (let i = 0; i < w.gids.length; i++) {
    out += hex4(w.gids[i]);
    if (i + 1 < w.gids.length) {
      // TJ moves back by its number, in thousandths of the size.
      const gap = w.at[i] + sub.adv(w.gids[i]) - w.at[i + 1];
      if (Math.abs(gap) >= 0.005) out += `> ${num(gap)} <`;
    }
  }
  return out + '>] TJ';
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

/** How the writer sets words. */
export interface PdfWriteOptions {
  /** Every word as outlines, as the writer did before fonts were embedded (for comparison). */
  outlines?: boolean;
}

/** A block of words (a paragraph or a text layer), or a picture, in the reading order. */
interface Elem {
  num: number;
  tag: string;
  /** Page objects and marked-content ids of its parts, in order. */
  parts: { page: number; mcid: number }[];
}

/** A language tag as a PDF string takes it: letters, digits and hyphens only. */
const langOf = (lang: string | undefined) => String(lang ?? '').replace(/[^A-Za-z0-9-]/g, '').slice(0, 35);

/** One block's place on its first page, for the reading order. */
interface Placed {
  elem: Elem;
  writing: boolean;
  y: number;
}

/** The reading order of a page's new blocks: the writing in its own order, layers and pictures where they stand. */
function readingOrder(placed: Placed[]): Elem[] {
  const writing = placed.filter((p) => p.writing);
  const others = placed.filter((p) => !p.writing).sort((a, b) => a.y - b.y);
  const out: Elem[] = [];
  let k = 0;
  for (const w of writing) {
    while (k < others.length && others[k].y <= w.y) out.push(others[k++].elem);
    out.push(w.elem);
  }
  while (k < others.length) out.push(others[k++].elem);
  return out;
}

export async function writePdf(pages: CapturedPage[], o: PageOptions, deflate: Deflate, wo: PdfWriteOptions = {}): Promise<Uint8Array> {
  const W = Number(o.w) || 0;
  const H = Number(o.h) || 0;
  const objects: Obj[] = [];
  let next = 4;
  const kids: number[] = [];
  const clock = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());
  let since = clock();
  // Fonts: one subset per document font, named /F1, /F2… in the order first used.
  const subsets = new Map<DocFont, { sub: FontSubset | null; name: string }>();
  const subsetOf = (font: DocFont) => {
    let s = subsets.get(font);
    if (!s) {
      let sub: FontSubset | null = null;
      if (!wo.outlines) {
        try {
          sub = new FontSubset(font);
        } catch {
          sub = null;
        }
      }
      s = { sub, name: `/F${subsets.size + 1}` };
      subsets.set(font, s);
    }
    return s;
  };
  let actualText = false;
  // The structure: blocks by their key, each page's marked contents in order.
  const elems = new Map<unknown, Elem>();
  const order: Elem[] = [];
  const parentTree: Elem[][] = [];
  const pageDicts: { num: number; fonts: Set<string>; resources: string; contentNum: number; index: number }[] = [];

  for (const page of pages) {
    // A page of words is thousands of operators: the window gets a turn between pages.
    if (clock() - since > 30 && typeof MessageChannel === 'function') {
      await turn();
      since = clock();
    }
    const pageNum = next++;
    const contentNum = next++;
    const pageIndex = kids.length;
    kids.push(pageNum);
    const marks: Elem[] = [];
    parentTree.push(marks);
    const placed: Placed[] = [];
    const pictures: { num: number; mask: number; px: PdfPixels }[] = [];
    const forms: { num: number; ops: string[] }[] = [];
    const states = new Map<number, string>();
    const fontsHere = new Set<string>();
    const ops: string[] = ['q', `1 0 0 -1 0 ${num(H)} cm`, '/Artifact BMC', `${rgb(o.paper)} rg`, `0 0 ${num(W)} ${num(H)} re f`, 'EMC'];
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
    /** Opens a marked content for a block's part on this page, its structure element made on its first. */
    const mark = (key: unknown, tag: string, writing: boolean, y: number): string => {
      let elem = elems.get(key);
      if (!elem) {
        elem = { num: 0, tag, parts: [] };
        elems.set(key, elem);
        placed.push({ elem, writing, y });
      }
      const mcid = marks.length;
      marks.push(elem);
      elem.parts.push({ page: pageNum, mcid });
      return `/${tag} << /MCID ${mcid} >> BDC`;
    };
    for (const d of page.draws) {
      const body: string[] = [];
      let open = '/Artifact BMC';
      if (d.type === 'text') {
        if (!d.runs.length) continue;
        body.push(`${rgb(d.color)} rg`);
        let inText = false;
        let current = '';
        for (const run of d.runs) {
          const cased = run.font.cased(run.text);
          const s = subsetOf(run.font);
          let shaped: Shaped | null = null;
          if (s.sub) {
            try {
              shaped = s.sub.shape(cased, run.rtl === true);
            } catch {
              shaped = null;
            }
          }
          if (shaped && shaped.gids.length) {
            if (!inText) {
              body.push('BT');
              inText = true;
              current = '';
            }
            const sel = `${s.name} ${num(run.size)} Tf`;
            if (sel !== current) {
              body.push(sel);
              current = sel;
              fontsHere.add(s.name);
            }
            const shown = [`1 0 0 -1 ${num(run.x)} ${num(run.y)} Tm`, tjOf(shaped, s.sub!)];
            // A word whose glyphs could not be matched to its letters reads back whole.
            if (shaped.whole) {
              body.push(`/Span << /ActualText <FEFF${utf16Hex(cased)}> >> BDC`, ...shown, 'EMC');
              actualText = true;
            } else body.push(...shown);
            continue;
          }
          if (inText) {
            body.push('ET');
            inText = false;
          }
          // No font to set it in: its outline, read back as the words it shows.
          const at = body.length;
          if (!wo.outlines) body.push(`/Span << /ActualText <FEFF${utf16Hex(cased)}> >> BDC`);
          if (runOps(run, body)) {
            body.push('f');
            if (!wo.outlines) {
              body.push('EMC');
              actualText = true;
            }
          } else body.length = at;
        }
        if (inText) body.push('ET');
        const first = d.runs[0];
        open = mark(d.block ?? d, d.tag ?? 'P', d.id === undefined, first.y - first.size);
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
        open = mark(d, 'Figure', false, d.y);
      }
      ops.push(open, 'q');
      const opacity = typeof d.opacity === 'number' ? Math.max(0, Math.min(1, d.opacity)) : 1;
      if (opacity < 1) {
        const pct = Math.round(opacity * 100);
        states.set(pct, `/GS${pct} << /ca ${num(pct / 100)} /CA ${num(pct / 100)} >>`);
        ops.push(`/GS${pct} gs`);
      }
      append(ops, body);
      ops.push('Q', 'EMC');
    }
    ops.push('Q');
    for (const e of readingOrder(placed)) order.push(e);

    const xobjects = [...pictures.map((p) => `/Im${p.num} ${p.num} 0 R`), ...forms.map((f) => `/Fm${f.num} ${f.num} 0 R`)];
    let resources = '';
    if (xobjects.length) resources += `/XObject << ${xobjects.join(' ')} >> `;
    if (states.size) resources += `/ExtGState << ${[...states].sort((a, b) => a[0] - b[0]).map((s) => s[1]).join(' ')} >> `;
    pageDicts.push({ num: pageNum, fonts: fontsHere, resources, contentNum, index: pageIndex });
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

  // The fonts, once each, after the pages: a Type 0 font over a CID font with its subset program.
  const fontRefs = new Map<string, number>();
  for (const { sub, name } of subsets.values()) {
    if (!sub || sub.glyphs.length < 2) continue;
    const type0 = next++;
    const cid = next++;
    const descriptor = next++;
    const file = next++;
    const toUnicode = next++;
    fontRefs.set(name, type0);
    const ps = sub.postscript();
    const m = sub.metrics();
    objects.push(
      { num: type0, dict: `/Type /Font /Subtype /Type0 /BaseFont /${ps} /Encoding /Identity-H /DescendantFonts [${cid} 0 R] /ToUnicode ${toUnicode} 0 R` },
      { num: cid, dict: `/Type /Font /Subtype /CIDFontType0 /BaseFont /${ps} /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ${descriptor} 0 R /DW 0 /W ${sub.widths()}` },
      { num: descriptor, dict: `/Type /FontDescriptor /FontName /${ps} /Flags 4 /FontBBox [${m.bbox.join(' ')}] /ItalicAngle 0 /Ascent ${m.ascent} /Descent ${m.descent} /CapHeight ${m.capHeight} /StemV 80 /FontFile3 ${file} 0 R` },
      { num: file, dict: (f) => `/Subtype /CIDFontType0C${f ? ` /Filter ${f}` : ''}`, stream: { bytes: sub.cff(), squeeze: true } },
      { num: toUnicode, dict: (f) => (f ? `/Filter ${f}` : ''), stream: { bytes: ascii(sub.toUnicode()), squeeze: true } },
    );
  }
  for (const p of pageDicts) {
    const fonts = [...p.fonts].filter((f) => fontRefs.has(f)).map((f) => `${f} ${fontRefs.get(f)} 0 R`);
    const resources = `<< ${fonts.length ? `/Font << ${fonts.join(' ')} >> ` : ''}${p.resources}>>`;
    objects.push({ num: p.num, dict: `/Type /Page /Parent 2 0 R /MediaBox [0 0 ${num(W)} ${num(H)}] /Resources ${resources} /Contents ${p.contentNum} 0 R /StructParents ${p.index} /Tabs /S` });
  }

  // The structure: the document's blocks in reading order, and each page's marked contents back to them.
  const root = next++;
  const docElem = next++;
  const tree = next++;
  for (const e of order) e.num = next++;
  for (const e of order) {
    const onePage = e.parts.every((p) => p.page === e.parts[0].page);
    const kids1 = onePage
      ? `/Pg ${e.parts[0].page} 0 R /K [${e.parts.map((p) => p.mcid).join(' ')}]`
      : `/K [${e.parts.map((p) => `<< /Type /MCR /Pg ${p.page} 0 R /MCID ${p.mcid} >>`).join(' ')}]`;
    objects.push({ num: e.num, dict: `/Type /StructElem /S /${e.tag} /P ${docElem} 0 R ${kids1}` });
  }
  objects.push(
    { num: root, dict: `/Type /StructTreeRoot /K ${docElem} 0 R /ParentTree ${tree} 0 R /ParentTreeNextKey ${parentTree.length}` },
    { num: docElem, dict: `/Type /StructElem /S /Document /P ${root} 0 R /K [${order.map((e) => `${e.num} 0 R`).join(' ')}]` },
    { num: tree, dict: `/Nums [${parentTree.map((marks, i) => `${i} [${marks.map((e) => `${e.num} 0 R`).join(' ')}]`).join(' ')}]` },
  );
  const lang = langOf(o.lang);
  objects.unshift(
    {
      num: 1,
      dict: `/Type /Catalog /Pages 2 0 R${actualText ? ' /Version /1.5' : ''}${lang ? ` /Lang (${lang})` : ''} /MarkInfo << /Marked true >> /StructTreeRoot ${root} 0 R /ViewerPreferences << /DisplayDocTitle true >>`,
    },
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
