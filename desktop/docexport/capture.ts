// Reading the laid-out page: where each font's baseline sits in its boxes, the
// words of each block of text as runs, and a capture of every page.
import type { DocFont } from '../docfonts/types';
import type { Capture, CaptureOptions, CapturedPage, MissingEntry, Run, TextItem } from './types';

const PROBE_SIZE = 200;
const PROBE_CHARS = ['a', 'o', 'A', 'H', '0', '.'];
const WHITESPACE = /^\s$/u;
const SOFT_HYPHEN = '\u00ad';

/** Widest of a range's boxes, or null when it has none. */
function widestBox(range: Range): DOMRect | null {
  let best: DOMRect | null = null;
  const rects = range.getClientRects();
  for (let i = 0; i < rects.length; i++) {
    const r = rects[i];
    if (!best || r.width > best.width) best = r;
  }
  return best;
}

export function createBaseline(doc: () => Document | null) {
  const cache = new Map<string, number>();
  return function baseline(font: DocFont): number {
    const known = cache.get(font.family);
    if (known !== undefined) return known;
    const fallback = (Number(font.ot?.ascender) || 0) / (font.upm || 1000);
    const d = doc();
    if (!d?.body) return fallback;
    const probe = PROBE_CHARS.find((c) => font.has(c)) ?? 'a';
    const holder = d.createElement('div');
    holder.setAttribute('aria-hidden', 'true');
    holder.style.cssText = `position:fixed;left:-10000px;top:0;font-family:${font.css};font-size:${PROBE_SIZE}px;line-height:normal;white-space:nowrap;text-transform:none;font-kerning:normal;`;
    const span = d.createElement('span');
    const text = d.createTextNode(font.cased(probe));
    const mark = d.createElement('span');
    mark.style.cssText = 'display:inline-block;width:1px;height:0;vertical-align:baseline;';
    span.append(text, mark);
    holder.append(span);
    d.body.append(holder);
    let value = fallback;
    try {
      const range = d.createRange();
      range.setStart(text, 0);
      range.setEnd(text, text.data.length);
      const first = range.getClientRects()[0];
      if (first) value = (mark.getBoundingClientRect().top - first.top) / PROBE_SIZE;
    } finally {
      holder.remove();
    }
    cache.set(font.family, value);
    return value;
  };
}

/** Letters of scripts written right to left: a word of them is read letter by letter. */
const RTL = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;
/** A word wholly in Arabic letters: they join, so it is set whole in a stand-in face. */
const JOINED = /^[\u0600-\u06ff\u0750-\u077f\ufb50-\ufdff\ufe70-\ufefc]+$/u;

/**
 * The words of one block of text, one run per word per line. A word that lies
 * on one line in one box is read in one go (its box starts at its first letter);
 * any other word (over a line end, right to left, holding a letter the font
 * lacks, a soft hyphen or a letter of no width) letter by letter, as `byChar`
 * reads every word.
 */
export function readRuns(item: TextItem, o: CaptureOptions, baseline: (f: DocFont) => number, missing: Map<string, Set<string>>): Run[] {
  const el = item.el;
  const doc = el.ownerDocument;
  const font = item.font;
  const size = Number(item.size) || 0;
  const zoom = Number(o.zoom) || 1;
  const step = Number(o.step) || 1;
  const spread = o.spread.getBoundingClientRect();
  const drop = baseline(font) * size;
  const byChar = o.byChar === true;
  const standIns = o.standIns ?? [];
  /** The stand-in face that shows a character as the page shows it (in the font's case), or null. */
  const standInOf = (shown: string) => standIns.find((s) => s.has(shown)) ?? null;
  const runs: Run[] = [];
  let run: Run | null = null;
  const walker = doc.createTreeWalker(el, 4 /* NodeFilter.SHOW_TEXT */);
  const range = doc.createRange();

  /** Where a box on the page puts text: its page (by its middle), its left edge and its baseline, in page units. */
  function spot(box: DOMRect): { page: number; x: number; y: number } {
    const left = (box.left - spread.left) / zoom;
    const page = item.page ?? Math.max(0, Math.floor((left + box.width / zoom / 2) / step));
    return { page, x: left - page * step, y: (box.top - spread.top) / zoom + drop };
  }

  /** Adds text whose first letter's box is `box` to the current run or a new one. */
  function place(text: string, box: DOMRect): void {
    const at = spot(box);
    if (run && run.page === at.page && Math.abs(at.y - run.y) <= 0.05 * size) {
      run.text += text;
    } else {
      run = { ...at, font, size, text };
      runs.push(run);
    }
  }

  /** Reads a stretch of a text node letter by letter. */
  function letters(node: Text, from: number, to: number): void {
    const data = node.data;
    for (let i = from; i < to; ) {
      const cp = data.codePointAt(i)!;
      let ch = String.fromCodePoint(cp);
      const at = i;
      i += ch.length;
      if (WHITESPACE.test(ch)) {
        run = null;
        continue;
      }
      range.setStart(node, at);
      range.setEnd(node, i);
      const box = widestBox(range);
      if (!box) {
        run = null;
        continue;
      }
      // A box with no width draws nothing: a soft hyphen or word joiner inside a word.
      if (!(box.width > 0)) continue;
      // A soft hyphen with width ends a line: the page shows a hyphen there.
      if (ch === SOFT_HYPHEN && !font.has(ch) && font.has('-')) ch = '-';
      if (!font.has(ch)) {
        run = null;
        // Shown in a stand-in face: drawn from it, where the page put it, on the line's baseline.
        const shown = font.cased(ch);
        const stand = standInOf(shown);
        if (stand) {
          runs.push({ ...spot(box), font: stand, size, text: shown });
          continue;
        }
        let set = missing.get(font.name);
        if (!set) missing.set(font.name, (set = new Set()));
        set.add(ch);
        continue;
      }
      place(ch, box);
    }
  }

  /** Whether every letter of the word can be read in one go. */
  function plain(word: string): boolean {
    if (word.includes(SOFT_HYPHEN) || RTL.test(word)) return false;
    for (const ch of word) if (!font.has(ch)) return false;
    return true;
  }

  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const data = node.data;
    if (byChar) {
      letters(node, 0, data.length);
      continue;
    }
    let i = 0;
    while (i < data.length) {
      // Whitespace between words.
      let j = i;
      while (j < data.length && WHITESPACE.test(data[j])) j++;
      if (j > i) {
        run = null;
        i = j;
        continue;
      }
      while (j < data.length && !WHITESPACE.test(data[j])) j++;
      const word = data.slice(i, j);
      let done = false;
      if (plain(word)) {
        range.setStart(node, i);
        range.setEnd(node, j);
        const rects = range.getClientRects();
        // Left to right on one line, the word's box starts where its first letter's does.
        if (rects.length === 1 && rects[0].width > 0) {
          const whole = rects[0];
          place(word, whole);
          done = true;
        }
      }
      if (!done && JOINED.test(word) && ![...word].some((c) => font.has(c))) {
        // Arabic letters join: a word of them on one line is set whole in the face that shows it.
        const stand = standIns.find((f) => [...font.cased(word)].every((c) => f.has(c)));
        range.setStart(node, i);
        range.setEnd(node, j);
        const rects = range.getClientRects();
        if (stand && rects.length === 1 && rects[0].width > 0) {
          runs.push({ ...spot(rects[0]), font: stand, size, text: font.cased(word), rtl: true });
          run = null;
          done = true;
        }
      }
      if (!done) letters(node, i, j);
      i = j;
    }
  }
  range.detach?.();
  return runs;
}

/** One number per block of words, the same in every capture, so a block's parts on two pages are known as one. */
const blocks = new WeakMap<Element, number>();
let blockCount = 0;
function blockOf(el: Element): number {
  let n = blocks.get(el);
  if (n === undefined) blocks.set(el, (n = ++blockCount));
  return n;
}

export function capture(o: CaptureOptions, baseline: (f: DocFont) => number): Capture {
  const count = Math.max(0, Math.floor(Number(o.pages) || 0));
  const pages: CapturedPage[] = Array.from({ length: count }, (_, index) => ({ index, draws: [] }));
  const missing = new Map<string, Set<string>>();
  for (const item of o.items ?? []) {
    if (item.kind === 'text') {
      const runs = readRuns(item, o, baseline, missing);
      const byPage = new Map<number, Run[]>();
      for (const r of runs) {
        if (!pages[r.page]) continue;
        const list = byPage.get(r.page);
        if (list) list.push(r);
        else byPage.set(r.page, [r]);
      }
      for (const [p, list] of [...byPage].sort((a, b) => a[0] - b[0])) {
        pages[p].draws.push({
          type: 'text',
          runs: list,
          color: item.color,
          opacity: typeof item.opacity === 'number' ? item.opacity : 1,
          size: item.size,
          ...(item.id !== undefined ? { id: item.id } : {}),
          motion: item.motion ?? null,
          box: item.box ?? null,
          block: blockOf(item.el),
          ...(item.tag ? { tag: item.tag } : {}),
        });
      }
    } else {
      const page = pages[item.page];
      if (!page) continue;
      if (item.kind === 'shape') page.draws.push({ ...item, type: 'shape' });
      else page.draws.push({ ...item, type: item.kind });
    }
  }
  const list: MissingEntry[] = [...missing].map(([font, chars]) => ({ font, chars: [...chars] }));
  return { pages, missing: list };
}
