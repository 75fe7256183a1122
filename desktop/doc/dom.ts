// The writing on the page: paragraphs drawn from the record, read back from
// what the browser's editing left, tidied back to plain paragraphs, and points
// (paragraph, offset) turned into DOM places and back.
//
// The writing is one editable element holding runs: each run is a block of
// columns holding a few consecutive paragraphs (about a page of words), so an
// edit lays out its own run again rather than the whole document. Paragraph
// indexes count through the runs in order.
import type { Align, Paragraph, StyleKind } from '../docs-store/types';
import { isBreak, textOf } from './model';
import type { Point } from './types';

const STYLE_CLASS: Record<string, string> = { title: 's-title', heading: 's-heading', body: 's-body', break: 's-break' };
const CLASSES = Object.values(STYLE_CLASS);
const ALIGNS: readonly string[] = ['left', 'center', 'right', 'justify'];
const ZWSP = /\u200b/g;
/** The class of a run of paragraphs. */
export const RUN = 'run';
/** About how many characters a run holds before the next one starts. */
const RUN_CHARS = 1800;

const isEl = (n: Node | null | undefined): n is HTMLElement => !!n && n.nodeType === 1;
const isText = (n: Node | null | undefined): n is Text => !!n && n.nodeType === 3;
const isBr = (n: Node | null | undefined): boolean => isEl(n) && n.tagName === 'BR';

/** Whether a node is one of the writing's runs. */
export const isRun = (n: Node | null | undefined): n is HTMLElement => isEl(n) && n.tagName === 'DIV' && n.classList.contains(RUN);

function makeRun(doc: Document): HTMLElement {
  const run = doc.createElement('div');
  run.className = RUN;
  return run;
}

/** The writing's paragraph elements, in order, through the runs. */
export function parasOf(flowEl: Element): Element[] {
  const out: Element[] = [];
  const kids = flowEl.children;
  for (let i = 0; i < kids.length; i++) {
    const k = kids[i];
    if (!isRun(k)) {
      out.push(k);
      continue;
    }
    const ps = k.children;
    for (let j = 0; j < ps.length; j++) out.push(ps[j]);
  }
  return out;
}

/** The paragraph element at an index, or undefined. */
export function paraAt(flowEl: Element, index: number): Element | undefined {
  let i = index;
  const kids = flowEl.children;
  for (let r = 0; r < kids.length && i >= 0; r++) {
    const k = kids[r];
    const n = isRun(k) ? k.children.length : 1;
    if (i < n) return isRun(k) ? k.children[i] : k;
    i -= n;
  }
  return undefined;
}

/** The last paragraph element of the writing. */
export function lastPara(flowEl: Element): Element | null {
  const last = flowEl.lastElementChild;
  return isRun(last) ? last.lastElementChild : last;
}

/** How many paragraphs come before a run's first one. */
function before(flowEl: Element, run: Element): number {
  let n = 0;
  for (let k = flowEl.firstElementChild; k && k !== run; k = k.nextElementSibling) n += isRun(k) ? k.children.length : 1;
  return n;
}

/**
 * Whether the writing is runs of paragraph elements only, holding `count`
 * paragraphs (what the browser's editing inside one paragraph leaves).
 */
export function plainShape(flowEl: Element, count: number): boolean {
  let n = 0;
  const kids = flowEl.childNodes;
  for (let i = 0; i < kids.length; i++) {
    const k = kids[i];
    if (!isRun(k) || k.childNodes.length !== k.children.length) return false;
    n += k.children.length;
  }
  return n === count;
}

/** Splits runs grown past twice the usual size; removes empty ones. */
export function balanceRuns(flowEl: Element): void {
  const doc = flowEl.ownerDocument;
  for (const run of Array.from(flowEl.children)) {
    if (!isRun(run)) continue;
    if (!run.firstChild) {
      run.remove();
      continue;
    }
    let size = 0;
    for (let p = run.firstElementChild; p; p = p.nextElementSibling) size += (p.textContent ?? '').length + 1;
    if (size <= 2 * RUN_CHARS) continue;
    let at: Element | null = run.firstElementChild;
    let into: HTMLElement | null = null;
    let acc = 0;
    const moved: Element[][] = [];
    let group: Element[] = [];
    while (at) {
      const next: Element | null = at.nextElementSibling;
      if (into) group.push(at);
      acc += (at.textContent ?? '').length + 1;
      if (acc >= RUN_CHARS && next) {
        acc = 0;
        if (into) moved.push(group);
        group = [];
        into = run;
      }
      at = next;
    }
    if (group.length) moved.push(group);
    let after: Element = run;
    for (const g of moved) {
      const nr = makeRun(doc);
      nr.append(...g);
      after.after(nr);
      after = nr;
    }
  }
}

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
  for (const el of parasOf(flowEl)) out.push(readPara(el));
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
  const kids = parasOf(flowEl);
  let run = flowEl.lastElementChild as HTMLElement | null;
  if (!isRun(run)) run = null;
  let size = 0;
  for (let i = from; i < flow.length; i++) {
    const want = flow[i];
    const have = kids[i] as HTMLElement | undefined;
    if (!have) {
      if (!run || size >= RUN_CHARS) {
        run = makeRun(doc);
        flowEl.append(run);
        size = 0;
      }
      run.append(makePara(doc, want));
      size += textOf(want).length + 1;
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
  for (let i = kids.length - 1; i >= flow.length; i--) kids[i].remove();
  balanceRuns(flowEl);
}

/**
 * Replaces `count` paragraphs from `from` on with new ones drawn from
 * `paras`, in the run where they stood.
 */
export function replaceParas(flowEl: HTMLElement, from: number, count: number, paras: readonly Paragraph[]): void {
  const doc = flowEl.ownerDocument;
  const kids = parasOf(flowEl);
  const anchor = kids[from + count] ?? null;
  const prev = from > 0 ? kids[from - 1] : null;
  for (let i = 0; i < count; i++) kids[from + i]?.remove();
  const els = paras.map((p) => makePara(doc, p));
  if (anchor && anchor.parentNode) anchor.before(...els);
  else if (prev && prev.parentNode) prev.after(...els);
  else {
    let run = flowEl.lastElementChild;
    if (!isRun(run)) {
      run = makeRun(doc);
      flowEl.append(run);
    }
    run.append(...els);
  }
  balanceRuns(flowEl);
}

/**
 * Tidies what the browser's editing left in the writing back into plain
 * paragraphs in normal form. Returns whether anything changed.
 */
export function tidy(flowEl: HTMLElement): boolean {
  const doc = flowEl.ownerDocument;
  let changed = false;
  const asPara = (n: Node): HTMLElement | null => {
    if (isEl(n) && classOf(n)) return n;
    changed = true;
    if (isText(n)) {
      if (n.data === '') {
        n.remove();
        return null;
      }
      const p = makePara(doc, { s: 'body', a: 'left', t: n.data.replace(ZWSP, '') });
      n.replaceWith(p);
      return p;
    }
    if (isEl(n)) {
      const p = makePara(doc, { s: styleOfEl(n), a: alignOfEl(n), t: readText(n) });
      n.replaceWith(p);
      return p;
    }
    (n as ChildNode).remove();
    return null;
  };
  // Everything outside a run goes into the run before it (or a new one).
  let run: HTMLElement | null = null;
  for (const n of Array.from(flowEl.childNodes)) {
    if (isRun(n)) {
      run = n;
      for (const k of Array.from(n.childNodes)) asPara(k);
      continue;
    }
    const p = asPara(n);
    if (!p) continue;
    changed = true;
    if (!run) {
      run = makeRun(doc);
      p.before(run);
    }
    run.append(p);
  }
  for (const el of parasOf(flowEl) as HTMLElement[]) {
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
  for (const r of Array.from(flowEl.children)) {
    if (!r.firstChild) {
      r.remove();
      changed = true;
    }
  }
  const last = lastPara(flowEl);
  if (!last || last.classList.contains('s-break')) {
    let end = flowEl.lastElementChild;
    if (!isRun(end)) {
      end = makeRun(doc);
      flowEl.append(end);
    }
    end.append(makePara(doc, { s: 'body', a: 'left', t: '' }));
    changed = true;
  }
  return changed;
}

/** The paragraph element of the writing a node is in, and its index. */
export function paraOf(flowEl: Element, node: Node | null): { el: Element; index: number } | null {
  const inWriting = (h: Node | null): boolean => h === flowEl || (isRun(h) && h.parentNode === flowEl);
  let n: Node | null = node;
  while (n && !inWriting(n.parentNode)) n = n.parentNode;
  if (!n || !isEl(n) || n.classList.contains(RUN)) return null;
  const holder = n.parentNode as Element;
  if (holder === flowEl) return { el: n, index: before(flowEl, n) };
  return { el: n, index: before(flowEl, holder) + (Array.prototype.indexOf.call(holder.children, n) as number) };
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
  if (node === flowEl || (isRun(node) && node.parentNode === flowEl)) {
    const all = parasOf(flowEl);
    const n = all.length;
    if (!n) return { p: 0, o: 0 };
    const base = node === flowEl ? 0 : before(flowEl, node as Element);
    const here = node === flowEl ? flowEl.children : (node as Element).children;
    if (offset >= here.length) {
      const p = node === flowEl ? n - 1 : base + here.length - 1;
      return { p, o: all[p] ? readText(all[p]).length : 0 };
    }
    return { p: node === flowEl ? before(flowEl, here[offset]) : base + offset, o: 0 };
  }
  const hit = paraOf(flowEl, node);
  if (!hit) return null;
  if (hit.el.classList.contains('s-break')) return { p: hit.index, o: 0 };
  const text = readText(hit.el);
  return { p: hit.index, o: Math.min(text.length, offsetIn(hit.el, node, offset)) };
}

/** A point as a DOM place, for a paragraph in normal form. */
export function placeOf(flowEl: Element, pt: Point): { node: Node; offset: number } | null {
  const el = paraAt(flowEl, pt.p);
  if (!el) return null;
  if (el.classList.contains('s-break')) {
    const holder = el.parentNode as Element;
    return { node: holder, offset: Array.prototype.indexOf.call(holder.childNodes, el) as number };
  }
  const first = el.firstChild;
  const t = isText(first) ? first.data : '';
  const o = Math.max(0, Math.min(pt.o, t.length));
  if (isText(first) && (o < t.length || !(t === '' || t.endsWith('\n')))) return { node: first, offset: o };
  // At the end of an empty paragraph or after a final line feed: before the holding line break.
  return { node: el, offset: Math.max(0, el.childNodes.length - (isBr(el.lastChild) ? 1 : 0)) };
}
