// Borrowing a letter: lists the person's other fonts that have their own drawing
// of the letter on the frame, and copies one in ("Use it") or adds its strokes on
// top ("Add to mine"). Other fonts' names are set as text; their letters are
// only ever shown as outlines.
import type { GlyphRecord, LibraryRecord } from '../../shared/library/types';
import { isRecord, jsonCopy } from '../../shared/store-kit/storage';
import type { KernwellApi } from '../engine/types';
import type { Stroke } from '../glyphs/types';
import { button, el, svgEl } from '../toolbar/dom';

export const BORROW_TEXT = {
  title: 'Borrow this letter',
  none: (ch: string) => 'None of your other fonts has a ' + ch + ' yet.',
  noLibrary: 'Your fonts live on this device. Save one first.',
  failed: 'Your fonts could not be opened here.',
  used: (name: string) => 'Borrowed from ' + name + '.',
  added: 'Added on top of yours.',
  imported: 'imported',
};

export interface BorrowMatch {
  id: string;
  name: string;
  glyph: GlyphRecord;
  strokes: Stroke[] | null;
}

/** At most this many points are taken from another font's letter; a larger one is not offered. */
export const MAX_POINTS = 100000;

const finitePts = (v: unknown, min: number): number[][] | null => {
  if (!Array.isArray(v)) return null;
  const out: number[][] = [];
  for (const p of v) if (Array.isArray(p) && p.length >= 2 && p.every((n) => typeof n === 'number' && Number.isFinite(n))) out.push(p.slice(0, 3));
  return out.length >= min ? out : null;
};

/** The letter's strokes as stored in another font, each checked; null when there are none or too many points. */
export function strokesOf(g: GlyphRecord): Stroke[] | null {
  const h = (g as { hand?: unknown }).hand;
  if (!Array.isArray(h)) return null;
  const out: Stroke[] = [];
  let points = 0;
  for (const raw of h) {
    if (!isRecord(raw) || typeof raw.tool !== 'string') continue;
    const shape = raw.tool === 'shape';
    const pts = finitePts(raw.pts, shape ? 3 : 1);
    if (!pts) continue;
    const s: Stroke = { tool: raw.tool, size: typeof raw.size === 'number' && Number.isFinite(raw.size) ? raw.size : shape ? 0 : 8, pts };
    if (typeof raw.angle === 'number' && Number.isFinite(raw.angle)) s.angle = raw.angle;
    if (shape) {
      s.op = raw.op === 'sub' || raw.op === 'int' ? raw.op : 'add';
      if (typeof raw.kind === 'string') s.kind = raw.kind;
      const poly = finitePts(raw.poly, 3);
      if (poly) s.poly = poly.map((q) => q.slice(0, 2));
    }
    points += pts.length + (s.poly?.length ?? 0);
    if (points > MAX_POINTS) return null;
    out.push(s);
  }
  return out.length ? out : null;
}

/** The other fonts whose own glyph for the code point exists, was not generated, and has strokes or a drawing. */
export function borrowMatches(rows: LibraryRecord[], cp: number, openIds: (string | undefined)[]): BorrowMatch[] {
  const out: BorrowMatch[] = [];
  for (const r of rows) {
    if (!r || typeof r.id !== 'string' || openIds.includes(r.id)) continue;
    const glyphs = isRecord(r.data) && isRecord(r.data.glyphs) ? r.data.glyphs : null;
    const g = glyphs?.[String(cp)];
    if (!isRecord(g) || g.gen) continue;
    const strokes = strokesOf(g as GlyphRecord);
    if (!strokes && typeof g.svg !== 'string') continue;
    const name = typeof r.name === 'string' && r.name.trim() ? r.name.trim() : typeof r.data.name === 'string' && r.data.name.trim() ? r.data.name.trim() : 'Untitled';
    out.push({ id: r.id, name, glyph: g as GlyphRecord, strokes });
  }
  return out;
}

let panel: HTMLElement | null = null;
let closeHandlers: (() => void) | null = null;

export function closeBorrow(): void {
  if (!panel) return;
  panel.hidden = true;
  closeHandlers?.();
  closeHandlers = null;
}

function charOf(cp: number): string {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
}

/** Opens the panel and fills it from the library. */
export async function openBorrow(K: KernwellApi): Promise<void> {
  const doc = document;
  if (!panel) {
    panel = el('div', 'borrow card');
    panel.id = 'dBorrow';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', BORROW_TEXT.title);
    panel.tabIndex = -1;
  }
  const host = doc.querySelector('.d-stage') ?? doc.body;
  if (panel.parentElement !== host) host.append(panel);
  const cp = K.drawingCp();
  const ch = charOf(cp);
  const head = el('div', 'borrow-head');
  const close = button('btn icon ghost sm', 'Close', '×');
  close.addEventListener('click', closeBorrow);
  head.append(el('h3', '', BORROW_TEXT.title), close);
  const list = el('div', 'borrow-list');
  const msg = el('p', 'borrow-msg muted');
  panel.replaceChildren(head, msg, list);
  panel.hidden = false;
  panel.focus();
  wireClose();

  const lib = window.PimLibrary;
  if (!lib || typeof lib.all !== 'function') {
    msg.textContent = BORROW_TEXT.noLibrary;
    return;
  }
  let rows: LibraryRecord[];
  try {
    // The list falls back to the open font alone when the database is out of reach: ask for it first.
    if (typeof lib.db === 'function') await lib.db();
    rows = await lib.all();
  } catch {
    msg.textContent = BORROW_TEXT.failed;
    return;
  }
  if (panel.hidden || K.drawingCp() !== cp) return;
  let current: string | undefined;
  try {
    current = lib.current()?.pid;
  } catch {
    current = undefined;
  }
  const found = borrowMatches(Array.isArray(rows) ? rows : [], cp, [K.state().pid, current]);
  if (!found.length) {
    msg.textContent = BORROW_TEXT.none(ch);
    return;
  }
  msg.hidden = true;
  for (const m of found) list.append(row(K, m));
}

function row(K: KernwellApi, m: BorrowMatch): HTMLElement {
  const r = el('div', 'borrow-row');
  const pic = el('div', 'borrow-pic');
  if (m.strokes) {
    const d = K.inkPathOf(m.strokes);
    const met = K.metrics();
    const s = svgEl('svg', { viewBox: `-100 ${-met.asc - 20} 1100 ${met.asc - met.desc + 40}`, 'aria-hidden': 'true' });
    const g = svgEl('g', { transform: 'scale(1 -1)' });
    g.append(svgEl('path', { d }));
    s.append(g);
    pic.append(s);
  } else pic.append(el('span', 'borrow-imp', BORROW_TEXT.imported));
  const name = el('span', 'borrow-name', m.name);
  const use = button('btn sm ink', 'Use it', 'Use it');
  use.addEventListener('click', () => {
    K.replaceGlyph(m.strokes ? { ...jsonCopy(m.glyph), hand: jsonCopy(m.strokes) as unknown as GlyphRecord['hand'] } : jsonCopy(m.glyph));
    K.toast(BORROW_TEXT.used(m.name));
    closeBorrow();
  });
  r.append(pic, name, use);
  if (m.strokes) {
    const add = button('btn sm', 'Add to mine', 'Add to mine');
    const strokes = m.strokes;
    add.addEventListener('click', () => {
      K.addStrokes(jsonCopy(strokes));
      K.toast(BORROW_TEXT.added);
      closeBorrow();
    });
    r.append(add);
  }
  return r;
}

function wireClose(): void {
  closeHandlers?.();
  const doc = document;
  const onKey = (e: KeyboardEvent): void => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    closeBorrow();
  };
  const onDown = (e: PointerEvent): void => {
    if (panel && !panel.contains(e.target as Node)) closeBorrow();
  };
  doc.addEventListener('keydown', onKey, true);
  // the press that opened the panel has already ended; the next one elsewhere closes it
  doc.addEventListener('pointerdown', onDown, true);
  closeHandlers = () => {
    doc.removeEventListener('keydown', onKey, true);
    doc.removeEventListener('pointerdown', onDown, true);
  };
}
