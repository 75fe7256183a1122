// The undo history: snapshots of what the person can change, each with the
// selection of its moment, at most 300, and the current entry. A snapshot keeps
// the writing as one JSON text per paragraph, and a paragraph that did not
// change shares its text with the entry before, so 300 entries of a long
// document cost little more than one.
import type { DocRecord, Paragraph } from '../docs-store/types';
import type { Sel } from './types';

export const UNDO_LIMIT = 300;

export interface Snap {
  /** page, paper, colors, styles and layers as JSON */
  meta: string;
  /** one JSON text per paragraph */
  flow: string[];
}

export interface UndoEntry {
  snap: Snap;
  sel: Sel | null;
}

type Snapped = Pick<DocRecord, 'page' | 'paper' | 'colors' | 'styles' | 'flow' | 'layers'>;

const texts = new WeakMap<object, string>();
function paraText(p: Paragraph): string {
  let s = texts.get(p);
  if (s === undefined) {
    s = JSON.stringify(p);
    texts.set(p, s);
  }
  return s;
}

/** The part of a document an undo step holds. */
export function snapshot(doc: Snapped): Snap {
  return {
    meta: JSON.stringify({ page: doc.page, paper: doc.paper, colors: doc.colors, styles: doc.styles, layers: doc.layers }),
    flow: doc.flow.map(paraText),
  };
}

/** The fields a snapshot gives back. */
export function restore(snap: Snap): Snapped {
  const meta = JSON.parse(snap.meta) as Omit<Snapped, 'flow'>;
  return { ...meta, flow: snap.flow.map((s) => JSON.parse(s) as Paragraph) };
}

export function sameSnap(a: Snap, b: Snap): boolean {
  if (a.meta !== b.meta || a.flow.length !== b.flow.length) return false;
  for (let i = 0; i < a.flow.length; i++) if (a.flow[i] !== b.flow[i]) return false;
  return true;
}

export class History {
  entries: UndoEntry[] = [];
  at = -1;

  constructor(readonly limit = UNDO_LIMIT) {}

  /** Adds a snapshot unless it equals the current entry; true when added. */
  commit(snap: Snap, sel: Sel | null): boolean {
    const current = this.at >= 0 ? this.entries[this.at].snap : null;
    if (current) {
      // Paragraphs that read the same share one text with the current entry.
      const known = new Map<string, string>();
      for (const s of current.flow) known.set(s, s);
      snap = { meta: snap.meta === current.meta ? current.meta : snap.meta, flow: snap.flow.map((s) => known.get(s) ?? s) };
      if (sameSnap(current, snap)) return false;
    }
    this.entries.length = this.at + 1;
    this.entries.push({ snap, sel: sel ? { anchor: { ...sel.anchor }, focus: { ...sel.focus } } : null });
    while (this.entries.length > this.limit) this.entries.shift();
    this.at = this.entries.length - 1;
    return true;
  }

  canUndo(): boolean {
    return this.at > 0;
  }

  canRedo(): boolean {
    return this.at >= 0 && this.at < this.entries.length - 1;
  }

  undo(): UndoEntry | null {
    if (!this.canUndo()) return null;
    this.at -= 1;
    return this.entries[this.at];
  }

  redo(): UndoEntry | null {
    if (!this.canRedo()) return null;
    this.at += 1;
    return this.entries[this.at];
  }
}
