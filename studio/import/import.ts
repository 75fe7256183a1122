// The SVG import: a list of files, one drawing for a chosen character, waiting files.
import { nextTask } from '../engine/json-sliced';
import type { GlyphRecord } from '../engine/types';
import type { ScreenKit } from '../steps/types';
import { styleList } from '../glyphs/styles';
import type { GlyphKey, GlyphRec, ProjectLike } from '../glyphs/types';
import { cpFromFileName, cpFromText } from '../svg/codepoints';
import { knownDrawing, readDrawing } from '../svg/index';
import { readEachOffThread, readOffThread } from '../svg/off-thread';
import { MSG_OUT_OF_RANGE } from '../svg/place';
import { MSG_TOO_MANY_ELEMENTS, MSG_TOO_MANY_POINTS, MSG_TOO_MUCH_PATH, MSG_UNREADABLE, pathDataMessage } from '../svg/read';
import type { Importer, UnmatchedFile } from './types';

export const MSG_ONLY_SVG = 'Only SVG files can be added.';
export { MSG_UNREADABLE };
/** A file larger than this is not read (counted as a bad file, or refused with this message). */
export const MAX_FILE_BYTES = 16 * 1024 * 1024;
export const MSG_TOO_BIG = 'This file is too large to read as a drawing (more than 16 MB). Simplify it in your drawing app, then add it again.';
/** At most this many files wait for a character. */
export const MAX_UNMATCHED = 500;

export const isSvgFile = (f: { name: string; type: string }): boolean => /\.svg$/i.test(f.name) || f.type === 'image/svg+xml';

/** Why a file of a list was not added. */
export type BadReason = 'big' | 'detail' | 'unreadable' | 'damaged' | 'far' | 'empty';
export type BadFiles = Partial<Record<BadReason, number>>;

/** Each reason in the toast's words, for one file and for several. */
const REASON_TEXT: [BadReason, string, string][] = [
  ['big', 'file is too large to read (more than 16 MB)', 'files are too large to read (more than 16 MB)'],
  ['detail', 'file has too many shapes or points to read', 'files have too many shapes or points to read'],
  ['unreadable', "file isn't a readable SVG", "files aren't readable SVGs"],
  ['damaged', 'file has damaged outline data', 'files have damaged outline data'],
  ['far', 'file reaches too far outside its frame', 'files reach too far outside their frames'],
  ['empty', 'file has no filled shapes', 'files have no filled shapes'],
];

/** The reason of a reader's or the import's message. */
export function reasonOf(message: string): BadReason {
  if (message === MSG_TOO_BIG) return 'big';
  if (message === MSG_TOO_MANY_ELEMENTS || message === MSG_TOO_MUCH_PATH || message === MSG_TOO_MANY_POINTS) return 'detail';
  if (message === MSG_UNREADABLE) return 'unreadable';
  if (message === MSG_OUT_OF_RANGE) return 'far';
  if (['bad number', 'bad flag', 'no command'].some((e) => message === pathDataMessage(e))) return 'damaged';
  return 'empty';
}

/** The toast after a list import: what was added, then the files left out by their reasons. */
export function addedText(count: number, bad: number | BadFiles, styleName: string | null): string {
  let t = `Added ${count} ${count === 1 ? 'drawing' : 'drawings'}${styleName ? ' for ' + styleName : ''}.`;
  const counts: BadFiles = typeof bad === 'number' ? { empty: bad } : bad;
  for (const [reason, one, many] of REASON_TEXT) {
    const n = counts[reason] ?? 0;
    if (n) t += ` ${n} ${n === 1 ? one : many}.`;
  }
  return t;
}

/** Toasts the reading's progress for lists that take a while. */
const PROGRESS_AFTER_MS = 400;
/** Drawings this long or shorter are read at once when added one by one. */
const READ_AT_ONCE = 32 * 1024;
/** Drawings put into the project in one task: at most this many, of about this many points. */
const CHUNK_DRAWINGS = 8;
const CHUNK_POINTS = 10_000;

export function createImporter(kit: ScreenKit, opt: { onUse?: (cp: number) => void } = {}): Importer {
  let waiting: UnmatchedFile[] = [];
  const P = (): ProjectLike => kit.project() as ProjectLike;

  /**
   * Reads and places the drawing as the glyph engine will (the parse is kept for it under
   * the same key); the reader's message when it cannot be used, else ''.
   */
  function readError(key: GlyphKey, rec: GlyphRecord, style: string): string {
    const text = rec.svg ?? '';
    if (!kit.reader) return MSG_UNREADABLE;
    if (text.length > MAX_FILE_BYTES) return MSG_TOO_BIG;
    try {
      if (typeof key === 'string') return readDrawing(text).error;
      const cacheKey = style === kit.baseStyle() ? String(key) : style + ':' + key;
      return kit.reader.drawingOutline(cacheKey, key, rec as GlyphRec, P()).error ?? '';
    } catch (e) {
      return e instanceof Error && e.message ? e.message : MSG_UNREADABLE;
    }
  }

  /** The record an import puts in: the text, and the old placement when the old record was also an imported drawing. */
  function recordFor(key: GlyphKey, text: string): GlyphRecord {
    const old = kit.glyph(key, kit.editStyle());
    const rec: GlyphRecord = { svg: text };
    if (old && typeof old.svg === 'string' && (old.place === 'fit' || old.place === 'template')) rec.place = old.place;
    return rec;
  }

  function styleName(): string | null {
    const k = kit.editStyle();
    if (k === kit.baseStyle()) return null;
    return styleList(P()).find((s) => s.key === k)?.name ?? null;
  }

  async function importFiles(list: ArrayLike<File> | readonly File[]): Promise<void> {
    const files = Array.from(list as ArrayLike<File>).filter(isSvgFile);
    if (!files.length) {
      kit.api.toast(MSG_ONLY_SVG);
      return;
    }
    const style = kit.editStyle();
    const bad: BadFiles = {};
    const badOne = (why: string): void => {
      const r = reasonOf(why);
      bad[r] = (bad[r] ?? 0) + 1;
    };
    const named: { cp: number; text: string }[] = [];
    for (const f of files) {
      let text = '';
      try {
        if (f.size > MAX_FILE_BYTES) throw new Error(MSG_TOO_BIG);
        text = await f.text();
      } catch (e) {
        badOne(e instanceof Error && e.message === MSG_TOO_BIG ? MSG_TOO_BIG : MSG_UNREADABLE);
        continue;
      }
      const cp = cpFromFileName(f.name, P());
      if (cp === null || cp <= 32) {
        // A file naming nothing (or a code point no font can hold) waits for a typed character.
        if (waiting.length < MAX_UNMATCHED) waiting.push({ name: f.name, text });
        continue;
      }
      if (text.length > MAX_FILE_BYTES) {
        badOne(MSG_TOO_BIG);
        continue;
      }
      named.push({ cp, text });
    }
    // Every drawing is read off the page's thread first; the glyph engine then finds it read.
    // Waiting files are read too, so that typing their character later is quick.
    const waitingTexts = waiting.map((w) => w.text).filter((t) => t.length <= MAX_FILE_BYTES);
    if (waitingTexts.length) void readOffThread(waitingTexts);
    const started = Date.now();
    const entries = readEachOffThread(named.map((n) => n.text), (done) => {
      if (named.length > 1 && Date.now() - started > PROGRESS_AFTER_MS) kit.api.toast(`Reading drawings, ${done} of ${named.length}…`);
    });
    // The drawings go into the project a few at a time as they are read, each few placed by
    // the glyph engine the grid draws from, with the page free in between; one that gives no
    // outline is counted by its reason and its character keeps what it had.
    const project = kit.project();
    const touched: number[] = [];
    let i = 0;
    while (i < named.length && kit.project() === project) {
      const chunk: number[] = [];
      const olds = new Map<number, GlyphRecord | null>();
      let points = 0;
      for (; i < named.length && chunk.length < CHUNK_DRAWINGS && points < CHUNK_POINTS; i++) {
        const { cp, text } = named[i];
        const entry = await entries[i];
        if (kit.project() !== project) break;
        if (!entry.drawing) {
          badOne(entry.error);
          continue;
        }
        points += entry.drawing.ink.xy.length / 2;
        if (!olds.has(cp)) olds.set(cp, kit.glyph(cp, style));
        kit.setGlyph(cp, recordFor(cp, text), style, { quiet: true });
        if (!chunk.includes(cp)) chunk.push(cp);
      }
      if (kit.project() !== project) break;
      if (!chunk.length) continue;
      const last = i >= named.length;
      // Only these outlines are dropped now; the save, the counts and the preview follow once, at the end.
      kit.glyphs.changed(chunk);
      const back: number[] = [];
      for (const cp of chunk) {
        if (kit.glyphs.peekIn(cp, style)) {
          if (!touched.includes(cp)) touched.push(cp);
          continue;
        }
        badOne(kit.drawingNote(cp, style).error ?? '');
        kit.setGlyph(cp, olds.get(cp) ?? null, style, { quiet: true });
        back.push(cp);
      }
      if (back.length) kit.glyphs.changed(back);
      if (!last) await nextTask();
    }
    if (kit.project() === project) kit.change([]);
    if (kit.api.step() !== 5) kit.api.go(5);
    else kit.redraw();
    kit.api.toast(addedText(touched.length, bad, styleName()));
  }

  /**
   * One drawing: a short text is read at once (a moment's work); a longer one is read off
   * the page's thread, and goes in (the screen drawn again) or shows its message once read.
   */
  function importOne(key: GlyphKey, text: string): boolean {
    const t = String(text ?? '');
    if (t.length > READ_AT_ONCE && t.length <= MAX_FILE_BYTES && !knownDrawing(t)) {
      void importOneRead(key, t).then((ok) => {
        if (ok) kit.redraw();
      });
      return false;
    }
    return placeOne(key, t);
  }

  /** Puts a drawing in now (reading it here unless it was read already); false after a toast of why it cannot be. */
  function placeOne(key: GlyphKey, text: string): boolean {
    const style = kit.editStyle();
    const rec: GlyphRecord = typeof key === 'string' ? { svg: String(text ?? '') } : recordFor(key, String(text ?? ''));
    const err = readError(key, rec, style);
    if (err) {
      kit.api.toast(err);
      return false;
    }
    if (typeof key === 'string') kit.setGlyph(key, rec);
    else kit.setGlyph(key, rec, style);
    return true;
  }

  /** One drawing, read off the page's thread first, so that placing it is quick. */
  async function importOneRead(key: GlyphKey, text: string): Promise<boolean> {
    const t = String(text ?? '');
    if (t.length <= MAX_FILE_BYTES) await readOffThread([t]);
    return placeOne(key, t);
  }

  function use(index: number, typed: string): number | null {
    const f = waiting[index];
    if (!f) return null;
    const cp = cpFromText(String(typed ?? '').trim());
    if (cp === null) return null;
    if (!placeOne(cp, f.text)) return null;
    waiting.splice(index, 1);
    opt.onUse?.(cp);
    return cp;
  }

  return {
    importFiles,
    importOne,
    importOneRead,
    unmatched: () => waiting,
    use,
    skip(index) {
      waiting.splice(index, 1);
    },
    clear() {
      waiting = [];
    },
  };
}
