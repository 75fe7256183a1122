// The undo history: JSON snapshots of what the person can change, each with
// the selection of its moment, at most 300, and the current entry.
import type { DocRecord } from '../docs-store/types';
import type { Sel, UndoEntry } from './types';

export const UNDO_LIMIT = 300;
export const SNAP_FIELDS = ['page', 'paper', 'colors', 'styles', 'flow', 'layers'] as const;

/** The part of a document an undo step holds. */
export function snapshot(doc: Pick<DocRecord, (typeof SNAP_FIELDS)[number]>): string {
  return JSON.stringify({ page: doc.page, paper: doc.paper, colors: doc.colors, styles: doc.styles, flow: doc.flow, layers: doc.layers });
}

export class History {
  entries: UndoEntry[] = [];
  at = -1;

  constructor(readonly limit = UNDO_LIMIT) {}

  /** Adds a snapshot unless it equals the current entry; true when added. */
  commit(snap: string, sel: Sel | null): boolean {
    if (this.at >= 0 && this.entries[this.at].snap === snap) return false;
    this.entries.length = this.at + 1;
    this.entries.push({ snap, sel: sel ? structuredCloneSel(sel) : null });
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

  clear(): void {
    this.entries = [];
    this.at = -1;
  }
}

function structuredCloneSel(sel: Sel): Sel {
  return { anchor: { p: sel.anchor.p, o: sel.anchor.o }, focus: { p: sel.focus.p, o: sel.focus.o } };
}
