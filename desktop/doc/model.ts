// The writing as data: every edit the editor makes to its paragraphs, pure
// functions over a list of paragraph entries and points in it, plus the
// automatic name, file names, emptiness and the ink.
import type { Align, DocRecord, Paragraph, StyleKind, TextLayer } from '../docs-store/types';
import type { Edit, Point, Sel } from './types';

export type TextPara = Extract<Paragraph, { t: string }>;

export const isBreak = (p: Paragraph | undefined): boolean => !p || p.s === 'break';
export const textOf = (p: Paragraph | undefined): string => (p && p.s !== 'break' ? (p as TextPara).t : '');
export const body = (t = '', a: Align = 'left'): TextPara => ({ s: 'body', a, t });

// Paragraph entries are never changed in place: an edit puts new ones in.
const copyFlow = (flow: readonly Paragraph[]): Paragraph[] => flow.slice();

/** A list of paragraphs in its normal shape: never empty, never ending with a break. */
export function settleFlow(flow: Paragraph[]): Paragraph[] {
  if (!flow.length || isBreak(flow[flow.length - 1])) flow.push(body());
  return flow;
}

export function comparePoints(a: Point, b: Point): number {
  return a.p - b.p || a.o - b.o;
}

/** The selection's first and last points. */
export function ordered(sel: Sel): [Point, Point] {
  return comparePoints(sel.anchor, sel.focus) <= 0 ? [sel.anchor, sel.focus] : [sel.focus, sel.anchor];
}

export const collapsed = (sel: Sel): boolean => comparePoints(sel.anchor, sel.focus) === 0;
export const caretSel = (pt: Point): Sel => ({ anchor: { ...pt }, focus: { ...pt } });

/** A point put back into the writing: clamped, moved off a break to the next paragraph's start. */
export function clampPoint(flow: readonly Paragraph[], pt: Point): Point {
  let p = Math.max(0, Math.min(flow.length - 1, Math.floor(Number(pt.p) || 0)));
  let o = Math.max(0, Math.floor(Number(pt.o) || 0));
  if (isBreak(flow[p])) {
    if (p + 1 < flow.length) {
      p += 1;
      o = 0;
    } else o = 0;
  }
  return { p, o: Math.min(o, textOf(flow[p]).length) };
}

/** Deletes the selection: the paragraphs from A's to B's become one. */
export function deleteSelection(flow: readonly Paragraph[], sel: Sel): Edit {
  const [a, b] = ordered(sel);
  const out = copyFlow(flow);
  if (comparePoints(a, b) === 0) return { flow: out, caret: { ...a } };
  const first = flow[a.p];
  const last = flow[b.p];
  const model = !isBreak(first) ? (first as TextPara) : !isBreak(last) ? (last as TextPara) : body();
  const t = (isBreak(first) ? '' : textOf(first).slice(0, a.o)) + (isBreak(last) ? '' : textOf(last).slice(b.o));
  const joined: TextPara = { ...model, t };
  out.splice(a.p, b.p - a.p + 1, joined);
  return { flow: settleFlow(out), caret: { p: a.p, o: isBreak(first) ? 0 : a.o } };
}

/** Deletes a selection when there is one; a caret stays as it is. */
function clear(flow: readonly Paragraph[], sel: Sel): Edit {
  return collapsed(sel) ? { flow: copyFlow(flow), caret: { ...sel.focus } } : deleteSelection(flow, sel);
}

/** A caret on a break gets a new empty body paragraph after it, and moves there. */
function offBreak(e: Edit): Edit {
  if (!isBreak(e.flow[e.caret.p])) return e;
  e.flow.splice(e.caret.p + 1, 0, body());
  return { flow: e.flow, caret: { p: e.caret.p + 1, o: 0 } };
}

/** Return: the paragraph is cut at the caret. */
export function split(flow: readonly Paragraph[], sel: Sel): Edit {
  const e = clear(flow, sel);
  const at = e.flow[e.caret.p];
  if (isBreak(at)) return offBreak(e);
  const para = at as TextPara;
  const o = Math.min(e.caret.o, para.t.length);
  const toBody = para.s !== 'body' && o === para.t.length && o > 0;
  const s: StyleKind = toBody ? 'body' : para.s;
  const next: TextPara = s === para.s ? { ...para, t: para.t.slice(o) } : body(para.t.slice(o));
  e.flow.splice(e.caret.p, 1, { ...para, t: para.t.slice(0, o) }, next);
  return { flow: e.flow, caret: { p: e.caret.p + 1, o: 0 } };
}

/** Types a string at the caret (over the selection). */
export function typeText(flow: readonly Paragraph[], sel: Sel, text: string): Edit {
  const e = offBreak(clear(flow, sel));
  const para = e.flow[e.caret.p] as TextPara;
  const o = Math.min(e.caret.o, para.t.length);
  e.flow[e.caret.p] = { ...para, t: para.t.slice(0, o) + text + para.t.slice(o) };
  return { flow: e.flow, caret: { p: e.caret.p, o: o + text.length } };
}

/** A page break at the caret. */
export function pageBreak(flow: readonly Paragraph[], sel: Sel): Edit {
  const e = clear(flow, sel);
  const at = e.flow[e.caret.p];
  if (isBreak(at)) return offBreak(e);
  const para = at as TextPara;
  const o = Math.min(e.caret.o, para.t.length);
  const parts: Paragraph[] = [];
  if (o > 0) parts.push({ ...para, t: para.t.slice(0, o) });
  parts.push({ s: 'break' });
  const after = para.t.slice(o);
  parts.push(after !== '' || o === 0 ? { ...para, t: after } : body());
  e.flow.splice(e.caret.p, 1, ...parts);
  return { flow: e.flow, caret: { p: e.caret.p + parts.length - 1, o: 0 } };
}

/** Backspace at the start of paragraph i. */
export function mergeBack(flow: readonly Paragraph[], i: number): Edit {
  const out = copyFlow(flow);
  if (i <= 0) {
    const first = out[0];
    if (!isBreak(first) && (first as TextPara).s !== 'body') out[0] = { ...(first as TextPara), s: 'body' };
    return { flow: out, caret: { p: 0, o: 0 } };
  }
  if (isBreak(out[i - 1])) {
    out.splice(i - 1, 1);
    return { flow: settleFlow(out), caret: { p: i - 1, o: 0 } };
  }
  const prev = out[i - 1] as TextPara;
  const join = prev.t.length;
  out.splice(i - 1, 2, { ...prev, t: prev.t + textOf(out[i]) });
  return { flow: settleFlow(out), caret: { p: i - 1, o: join } };
}

/** Delete at the end of paragraph i. */
export function mergeForward(flow: readonly Paragraph[], i: number): Edit {
  const out = copyFlow(flow);
  const end = textOf(out[i]).length;
  if (i + 1 >= out.length) return { flow: out, caret: { p: i, o: end } };
  if (isBreak(out[i + 1])) {
    out.splice(i + 1, 1);
    return { flow: settleFlow(out), caret: { p: i, o: end } };
  }
  const here = out[i] as TextPara;
  out.splice(i, 2, { ...here, t: here.t + textOf(out[i + 1]) });
  return { flow: out, caret: { p: i, o: end } };
}

/** Pasted text as its pieces: blank lines part paragraphs, or else every line is one. */
export function pastePieces(raw: string): string[] {
  const text = String(raw ?? '').replace(/\r\n?/g, '\n').replace(/\u00a0/g, ' ');
  if (/\n[ \t]*\n/.test(text)) {
    const pieces = text.split(/\n(?:[ \t]*\n)+/).map((p) => p.replace(/^\n+|\n+$/g, ''));
    const kept = pieces.filter((p, i) => p !== '' || (i > 0 && i < pieces.length - 1));
    return kept.length ? kept : [''];
  }
  return text.split('\n');
}

/**
 * The narrowest average advance a run of real text has, in ems (a line of "i"
 * and spaces in a condensed face): no writing packs more characters a line.
 */
const NARROWEST_EM = 0.25;

/**
 * The most writing a document of `pages` pages can hold: lines (every
 * paragraph takes at least one) and characters, at the smallest size and lead
 * among its styles. Anything past that would run past the last page.
 */
export function pageRoom(
  row: { w: number; h: number; m: number },
  styles: Record<StyleKind, { size: number; lead: number }>,
  pages: number,
): { chars: number; lines: number } {
  const kinds = Object.keys(styles) as StyleKind[];
  const size = Math.max(1, Math.min(...kinds.map((k) => styles[k].size)));
  const line = Math.max(1, Math.min(...kinds.map((k) => styles[k].size * styles[k].lead)));
  const lines = Math.max(1, Math.floor((row.h - 2 * row.m) / line)) * pages;
  const perLine = Math.max(1, Math.floor((row.w - 2 * row.m) / (size * NARROWEST_EM)));
  return { chars: lines * perLine, lines };
}

/**
 * A paste cut to the room left: at most `chars` characters and `paras`
 * paragraphs (as the paste parts them, see `pastePieces`), ending at a whole
 * word. Line ends are made plain first (CR LF counts once). Only a prefix of
 * the clipboard's text is ever read, so a paste of any size costs what the
 * room allows. `cut` says whether anything was left out.
 */
export function boundPaste(raw: string, chars: number, paras: number): { text: string; cut: boolean } {
  const all = String(raw ?? '');
  if (chars <= 0 || paras <= 0) return { text: '', cut: all !== '' };
  const read = Math.min(all.length, chars * 2 + 2);
  let text = all.slice(0, read).replace(/\r\n?/g, '\n');
  let cut = read < all.length;
  if (cut && text.endsWith('\n') && all[read - 1] === '\r') text = text.slice(0, -1);
  if (text.length > chars) {
    cut = true;
    const next = text[chars];
    text = text.slice(0, chars);
    // The cut falls inside a word: the word is left out whole.
    if (next !== undefined && /\S/.test(next)) text = text.replace(/\s+\S*$/, '');
  }
  if (cut) text = text.replace(/\s+$/, '');
  const blank = /\n[ \t]*\n/.test(text);
  const pieces = pastePieces(text);
  if (pieces.length > paras) {
    cut = true;
    text = pieces.slice(0, paras).join(blank ? '\n\n' : '\n');
  }
  return { text, cut };
}

/** Pastes plain text at the caret (over the selection). */
export function paste(flow: readonly Paragraph[], sel: Sel, raw: string): Edit {
  const pieces = pastePieces(raw);
  if (pieces.length === 1) return typeText(flow, sel, pieces[0]);
  const e = clear(flow, sel);
  const at = e.flow[e.caret.p];
  if (isBreak(at)) {
    const paras = pieces.map((t) => body(t));
    e.flow.splice(e.caret.p + 1, 0, ...paras);
    const last = e.caret.p + paras.length;
    return { flow: settleFlow(e.flow), caret: { p: last, o: pieces[pieces.length - 1].length } };
  }
  const para = at as TextPara;
  const o = Math.min(e.caret.o, para.t.length);
  const before = para.t.slice(0, o);
  const after = para.t.slice(o);
  const align: Align = para.s === 'body' ? para.a : 'left';
  const paras: TextPara[] = pieces.map((t, i) => (i === 0 ? { ...para, t: before + t } : body(t, align)));
  const lastPiece = pieces[pieces.length - 1];
  paras[paras.length - 1] = { ...paras[paras.length - 1], t: paras[paras.length - 1].t + after };
  e.flow.splice(e.caret.p, 1, ...paras);
  return { flow: e.flow, caret: { p: e.caret.p + paras.length - 1, o: lastPiece.length } };
}

/** The selection as plain text: its paragraphs' texts joined by line feeds, breaks left out. */
export function copyText(flow: readonly Paragraph[], sel: Sel): string {
  const [a, b] = ordered(sel);
  const parts: string[] = [];
  for (let i = a.p; i <= b.p && i < flow.length; i++) {
    if (isBreak(flow[i])) continue;
    const t = textOf(flow[i]);
    parts.push(t.slice(i === a.p ? a.o : 0, i === b.p ? b.o : t.length));
  }
  return parts.join('\n');
}

/** Sets the alignment of the paragraphs the selection touches. */
export function align(flow: readonly Paragraph[], sel: Sel, a: Align): Paragraph[] {
  const [from, to] = ordered(sel);
  return flow.map((p, i) => (i >= from.p && i <= to.p && !isBreak(p) ? { ...(p as TextPara), a } : p));
}

/** Sets the style of the paragraphs the selection touches. */
export function restyle(flow: readonly Paragraph[], sel: Sel, s: StyleKind): Paragraph[] {
  const [from, to] = ordered(sel);
  return flow.map((p, i) => (i >= from.p && i <= to.p && !isBreak(p) ? { ...(p as TextPara), s } : p));
}

export const NAME_CUT = 48;

/** The automatic name: the first words of the writing, or of the first text layer. */
export function autoName(doc: Pick<DocRecord, 'flow' | 'layers'>): string {
  let words = '';
  for (const p of doc.flow ?? []) {
    if (!isBreak(p) && textOf(p).trim()) {
      words = textOf(p);
      break;
    }
  }
  if (!words) {
    const texts = (doc.layers ?? [])
      .filter((l): l is TextLayer => l.kind === 'text' && typeof (l as TextLayer).t === 'string' && !!(l as TextLayer).t.trim())
      .sort((x, y) => x.p - y.p || x.y - y.y);
    words = texts[0]?.t ?? '';
  }
  const flat = cleanName(words).replace(/\s+/g, ' ').trim();
  if (!flat) return 'Untitled';
  if (flat.length <= NAME_CUT) return flat;
  let cut = flat.slice(0, NAME_CUT);
  if (flat[NAME_CUT] !== ' ') {
    const space = cut.lastIndexOf(' ');
    if (space > 0) cut = cut.slice(0, space);
  }
  return cut.trimEnd() + '…';
}

/**
 * A file name from a document's name: no characters a file system refuses,
 * no control characters, no leading dots (a hidden file on Linux) and no
 * trailing dots or spaces (so a kind's ending never follows a dot).
 */
export function fileName(name: string): string {
  const clean = String(name ?? '')
    .replace(/[\\/:*?"<>|\u0000-\u001f\u007f-\u009f]+/g, ' ')
    .replace(/\s+/g, ' ')
    .slice(0, 80)
    .replace(/^[\s.]+|[\s.]+$/g, '');
  return clean || 'kernwell';
}

/** A document's name as kept and shown: control characters gone, line ends and tabs as spaces. */
export function cleanName(name: string): string {
  return String(name ?? '')
    .replace(/[\t\n\r\u000b\u000c\u0085\u2028\u2029]/g, ' ')
    .replace(/[\u0000-\u001f\u007f-\u009f\u200b\u2060\ufeff]/g, '');
}

/** Every paragraph a break or blank, and every layer a text layer with blank words. */
export function isEmpty(doc: Pick<DocRecord, 'flow' | 'layers'>): boolean {
  if ((doc.flow ?? []).some((p) => !isBreak(p) && textOf(p).trim())) return false;
  return (doc.layers ?? []).every((l) => l.kind === 'flow' || (l.kind === 'text' && !String((l as TextLayer).t ?? '').trim()));
}

/** The ink on a paper: light words on a dark paper, dark ones on a light paper. */
export function inkOf(paper: string): { ink: string; soft: string } {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(paper ?? '');
  const [r, g, b] = m ? [m[1], m[2], m[3]].map((h) => parseInt(h, 16)) : [255, 255, 255];
  const lum = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  return lum < 0.5 ? { ink: '#f3f2ee', soft: 'rgba(243, 242, 238, 0.4)' } : { ink: '#0a0a0a', soft: 'rgba(10, 10, 10, 0.35)' };
}

export const ZOOM_STEPS = [0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.25, 1.5, 2, 3, 4];
export const clampZoom = (z: number): number => Math.min(4, Math.max(0.06, z));
export const zoomUp = (z: number): number => ZOOM_STEPS.find((s) => s > z + 0.001) ?? 4;
export const zoomDown = (z: number): number => [...ZOOM_STEPS].reverse().find((s) => s < z - 0.001) ?? 0.06;

/** The gap between pages on the desk, in page units. */
export const gapOf = (pageW: number): number => Math.max(36, Math.round(pageW * 0.06));
