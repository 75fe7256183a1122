// The writing on the page: paragraphs drawn from the record, read back from
// what the browser's editing left, tidied back to plain paragraphs, and points
// (paragraph, offset) turned into DOM places and back.
import type { Align, Paragraph, StyleKind } from '../docs-store/types';
import { isBreak, textOf } from './model';
import type { Point } from './types';

const STYLE_CLASS: Record<string, string> = { title: 's-title', heading: 's-heading', body: 's-body', break: 's-break' };
const CLASSES = Object.values(STYLE_CLASS);
const ALIGNS: readonly string[] = ['left', 'center', 'right', 'justify'];
const ZWSP = /\u200b/g;

const isEl = (n: Node | null | undefined): n is HTMLElement => !!n && n.nodeType === 1;
const isText = (n: Node | null | undefined): n is Text => !!n && n.nodeType === 3;
const isBr = (n: Node | null | undefined): boolean => isEl(n) && n.tagName === 'BR';

/** The style class of a paragraph element, or null when it has none of the four. */
export function classOf(el: Element): string | null {
  if (el.tagName !== 'P') return null;
  for (const c of CLASSES) if (el.classList.contains(c)) return c;
  return null;
}

function styleOfEl(el: Element): StyleKind {
  if (el.classList.contains('s-title')) return 'title';
  if (el.classList.contains('s-heading')) return 'heading';
  return 'body';
}

function alignOfEl(el: Element): Align {
  const a = el.getAttribute('data-a');
  return a && ALIGNS.includes(a) ? (a as Align) : 'left';
}

/** The text of a paragraph or a text layer, from its child nodes. */
export function readText(el: Node): string {
  let out = '';
  const kids = el.childNodes;
  for (let i = 0; i < kids.length; i++) {
    const n = kids[i];
    const lastChild = i === kids.length - 1;
    if (isText(n)) out += n.data;
    else if (isBr(n)) {
      if (!lastChild) out += '\n';
    } else if (isEl(n)) {
      out += readText(n);
      if (!lastChild && (n.tagName === 'DIV' || n.tagName === 'P')) out += '\n';
    }
  }
  return out.replace(ZWSP, '');
}

/** One paragraph element read back. */
export function readPara(el: Element): Paragraph {
  if (el.classList.contains('s-break')) return { s: 'break' };
  return { s: styleOfEl(el), a: alignOfEl(el), t: readText(el) };
}

/** The writing read back: one entry per paragraph element. */
export function readFlow(flowEl: Element): Paragraph[] {
  const out: Paragraph[] = [];
  for (const el of Array.from(flowEl.children)) out.push(readPara(el));
  return out.length ? out : [{ s: 'body', a: 'left', t: '' }];
}

/** Fills a paragraph element in normal form. */
export function fillPara(el: HTMLElement, para: Paragraph): void {
  const cls = STYLE_CLASS[para.s] ?? 's-body';
  if (el.className !== cls) el.className = cls;
  if (isBreak(para)) {
    el.removeAttribute('data-a');
    el.contentEditable = 'false';
    el.textContent = '';
    return;
  }
  if (el.hasAttribute('contenteditable')) el.removeAttribute('contenteditable');
  const a = (para as { a: Align }).a;
  if (a && a !== 'left') el.setAttribute('data-a', a);
  else el.removeAttribute('data-a');
  const t = textOf(para);
  el.textContent = '';
  el.append(el.ownerDocument.createTextNode(t));
  if (t === '' || t.endsWith('\n')) el.append(el.ownerDocument.createElement('br'));
}

export function makePara(doc: Document, para: Paragraph): HTMLElement {
  const el = doc.createElement('p');
  fillPara(el, para);
  return el;
}

/** Whether a paragraph element is in normal form for its text. */
export function inNormalForm(el: Element, t: string): boolean {
  if (el.classList.contains('s-break')) return el.childNodes.length === 0 && el.getAttribute('contenteditable') === 'false';
  const kids = el.childNodes;
  const wantBr = t === '' || t.endsWith('\n');
  if (kids.length !== (wantBr ? 2 : 1)) return false;
  if (!isText(kids[0]) || kids[0].data !== t) return false;
  return !wantBr || isBr(kids[1]);
}

/** Draws the paragraphs, reusing elements that already say the same. */
export function renderFlow(flowEl: HTMLElement, flow: readonly Paragraph[], from = 0): void {
  const doc = flowEl.ownerDocument;
  const kids = flowEl.children;
  for (let i = from; i < flow.length; i++) {
    const want = flow[i];
    const have = kids[i] as HTMLElement | undefined;
    if (!have) {
      flowEl.append(makePara(doc, want));
      continue;
    }
    const same =
      have.className === (STYLE_CLASS[want.s] ?? 's-body') &&
      (isBreak(want) || (alignOfEl(have) === (want as { a: Align }).a && inNormalForm(have, textOf(want)))) &&
      !have.hasAttribute('style');
    if (!same) {
      have.removeAttribute('style');
      fillPara(have, want);
    }
  }
  while (kids.length > flow.length) kids[kids.length - 1].remove();
}

/**
 * Tidies what the browser's editing left in the writing back into plain
 * paragraphs in normal form. Returns whether anything changed.
 */
export function tidy(flowEl: HTMLElement): boolean {
  const doc = flowEl.ownerDocument;
  let changed = false;
  for (const n of Array.from(flowEl.childNodes)) {
    if (isEl(n) && classOf(n)) continue;
    changed = true;
    if (isText(n)) {
      if (n.data === '') n.remove();
      else n.replaceWith(makePara(doc, { s: 'body', a: 'left', t: n.data.replace(ZWSP, '') }));
    } else if (isEl(n)) {
      n.replaceWith(makePara(doc, { s: styleOfEl(n), a: alignOfEl(n), t: readText(n) }));
    } else n.remove();
  }
  for (const el of Array.from(flowEl.children) as HTMLElement[]) {
    if (el.hasAttribute('style')) {
      el.removeAttribute('style');
      changed = true;
    }
    const para = readPara(el);
    if (!inNormalForm(el, textOf(para))) {
      fillPara(el, para);
      changed = true;
    }
  }
  const last = flowEl.lastElementChild;
  if (!last || last.classList.contains('s-break')) {
    flowEl.append(makePara(doc, { s: 'body', a: 'left', t: '' }));
    changed = true;
  }
  return changed;
}

/** The paragraph element of the writing a node is in, and its index. */
export function paraOf(flowEl: Element, node: Node | null): { el: Element; index: number } | null {
  let n: Node | null = node;
  while (n && n.parentNode !== flowEl) n = n.parentNode;
  if (!n || !isEl(n)) return null;
  return { el: n, index: Array.prototype.indexOf.call(flowEl.children, n) as number };
}

/** The number of characters before (node, offset) inside a paragraph element. */
function offsetIn(para: Element, node: Node, offset: number): number {
  const range = para.ownerDocument.createRange();
  range.setStart(para, 0);
  try {
    range.setEnd(node, offset);
  } catch {
    return 0;
  }
  const frag = range.cloneContents();
  // A line break that ends the cut-off part is a character of its own.
  let count = readText(frag);
  const lastKid = frag.lastChild;
  if (isBr(lastKid) && !(isBr(para.lastChild) && node === para && offset === para.childNodes.length)) count += '\n';
  return count.length;
}

/** A DOM place in the writing as a point. */
export function pointOf(flowEl: Element, node: Node | null, offset: number): Point | null {
  if (!node) return null;
  if (node === flowEl) {
    const n = flowEl.children.length;
    if (!n) return { p: 0, o: 0 };
    if (offset >= n) return { p: n - 1, o: readText(flowEl.children[n - 1]).length };
    return { p: offset, o: 0 };
  }
  const hit = paraOf(flowEl, node);
  if (!hit) return null;
  if (hit.el.classList.contains('s-break')) return { p: hit.index, o: 0 };
  const text = readText(hit.el);
  return { p: hit.index, o: Math.min(text.length, offsetIn(hit.el, node, offset)) };
}

/** A point as a DOM place, for a paragraph in normal form. */
export function placeOf(flowEl: Element, pt: Point): { node: Node; offset: number } | null {
  const el = flowEl.children[pt.p];
  if (!el) return null;
  if (el.classList.contains('s-break')) return { node: flowEl, offset: pt.p };
  const first = el.firstChild;
  const t = isText(first) ? first.data : '';
  const o = Math.max(0, Math.min(pt.o, t.length));
  if (isText(first) && (o < t.length || !(t === '' || t.endsWith('\n')))) return { node: first, offset: o };
  // At the end of an empty paragraph or after a final line feed: before the holding line break.
  return { node: el, offset: Math.max(0, el.childNodes.length - (isBr(el.lastChild) ? 1 : 0)) };
}
