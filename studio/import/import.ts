// The SVG import: a list of files, one drawing for a chosen character, waiting files.
import type { GlyphRecord } from '../engine/types';
import type { ScreenKit } from '../steps/types';
import { styleList } from '../glyphs/styles';
import type { GlyphKey, ProjectLike } from '../glyphs/types';
import { cpFromFileName, cpFromText } from '../svg/codepoints';
import type { Importer, UnmatchedFile } from './types';

export const MSG_ONLY_SVG = 'Only SVG files can be added.';
export const MSG_UNREADABLE = "This file isn't a readable SVG.";
/** A file larger than this is not read (counted as a bad file, or refused with this message). */
export const MAX_FILE_BYTES = 16 * 1024 * 1024;
export const MSG_TOO_BIG = 'This file is too large to read as a drawing (more than 16 MB). Simplify it in your drawing app, then add it again.';
/** At most this many files wait for a character. */
export const MAX_UNMATCHED = 500;

export const isSvgFile = (f: { name: string; type: string }): boolean => /\.svg$/i.test(f.name) || f.type === 'image/svg+xml';

/** The toast after a list import. */
export function addedText(count: number, bad: number, styleName: string | null): string {
  let t = `Added ${count} ${count === 1 ? 'drawing' : 'drawings'}${styleName ? ' for ' + styleName : ''}.`;
  if (bad) t += ` ${bad} ${bad === 1 ? 'file has' : 'files have'} no filled shapes.`;
  return t;
}

export function createImporter(kit: ScreenKit, opt: { onUse?: (cp: number) => void } = {}): Importer {
  let waiting: UnmatchedFile[] = [];
  const P = (): ProjectLike => kit.project() as ProjectLike;

  /** Reads the text; the reader's message when it cannot be read, else ''. */
  function readError(text: string): string {
    if (!kit.reader) return MSG_UNREADABLE;
    if (text.length > MAX_FILE_BYTES) return MSG_TOO_BIG;
    try {
      kit.reader.readSvg(text);
      return '';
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
    const touched: number[] = [];
    let bad = 0;
    for (const f of files) {
      let text = '';
      try {
        if (f.size > MAX_FILE_BYTES) throw new Error(MSG_TOO_BIG);
        text = await f.text();
      } catch {
        bad++;
        continue;
      }
      const cp = cpFromFileName(f.name, P());
      if (cp === null || cp <= 32) {
        // A file naming nothing (or a code point no font can hold) waits for a typed character.
        if (waiting.length < MAX_UNMATCHED) waiting.push({ name: f.name, text });
        continue;
      }
      if (readError(text)) {
        bad++;
        continue;
      }
      kit.setGlyph(cp, recordFor(cp, text), style, { quiet: true });
      if (!touched.includes(cp)) touched.push(cp);
    }
    if (touched.length) kit.change(touched);
    if (kit.api.step() !== 5) kit.api.go(5);
    else kit.redraw();
    kit.api.toast(addedText(touched.length, bad, styleName()));
  }

  function importOne(key: GlyphKey, text: string): boolean {
    const err = readError(String(text ?? ''));
    if (err) {
      kit.api.toast(err);
      return false;
    }
    if (typeof key === 'string') kit.setGlyph(key, { svg: text });
    else kit.setGlyph(key, recordFor(key, text), kit.editStyle());
    return true;
  }

  function use(index: number, typed: string): number | null {
    const f = waiting[index];
    if (!f) return null;
    const cp = cpFromText(String(typed ?? '').trim());
    if (cp === null) return null;
    if (!importOne(cp, f.text)) return null;
    waiting.splice(index, 1);
    opt.onUse?.(cp);
    return cp;
  }

  return {
    importFiles,
    importOne,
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
