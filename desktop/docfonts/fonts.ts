// Document fonts: the three house fonts and the fonts the person drew in the
// studio. Each is loaded from one set of bytes twice over: as a web font under
// a family of its own, so the page shows it, and parsed by opentype.js, so the
// exports draw the very outlines the page shows. The person's fonts are built
// by the headless builder and kept built in the document store until their
// drawings change.
import * as opentype from 'opentype.js';
import type { LibraryRecord, PimLibraryApi } from '../../shared/library/types';
import type { PimDocsApi } from '../docs-store/types';
import type { PimFontCoreApi } from '../fontcore/types';
import type { PimMotionApi, StudioProject } from '../../shared/motion/types';
import type {
  DocFont, DocFontError, FontListEntry, HouseFont, HouseKey, KernwellHouseFiles, OtFont, PimDocFontsApi, TextCase,
} from './types';

export const FALLBACK = 'house:display' as const;
export const FAMILY_PREFIX = 'pimdoc-';
export const FALLBACK_STACK = '"Recursive Casual", Arial, sans-serif';
/** Kept faces larger than this are not read; the font is built instead. */
export const FACE_LIMIT = 32 * 1024 * 1024;
export const BUILD_PAUSE_MS = 30;

export const MSG_NO_HOUSE = "That house font isn't in this app.";
export const MSG_HOUSE_FAILED = "That house font didn't load.";
export const MSG_GONE = "That font isn't on this computer any more.";
export const MSG_NO_BUILDER = "Your fonts can't be built in this window.";
export const MSG_UNREAD = "Your fonts couldn't be read just now.";
export const MSG_BUILD_FAILED = "That font couldn't be built.";

export const HOUSE: Readonly<Record<string, Readonly<HouseFont>>> = Object.freeze({
  'house:display': Object.freeze({ id: 'house:display', key: 'display', name: 'Pim Display', file: 'pim-display.otf', note: 'Round pen' }),
  'house:nib': Object.freeze({ id: 'house:nib', key: 'nib', name: 'Pim Nib', file: 'pim-nib.otf', note: 'Broad nib' }),
  'house:textura': Object.freeze({ id: 'house:textura', key: 'textura', name: 'Pim Textura', file: 'pim-textura.otf', note: 'Blackletter' }),
} satisfies Record<string, HouseFont>);

/**
 * The stand-in faces, in the order they are tried: the characters a document
 * font has no drawing for show in these on the page (docfonts.css names the
 * same files under the fallback family) and in every export. Recursive Casual
 * by script subset, then DejaVu Sans for Greek, Cyrillic, Hebrew, Arabic and
 * the emoticons it draws (tools/standin/generate.py makes the files).
 */
export const STAND_INS: readonly { id: string; name: string; file: string }[] = Object.freeze([
  { id: 'standin:latin', name: 'Recursive Casual', file: '/app/standin/recursive-casual-latin.ttf' },
  { id: 'standin:latin-ext', name: 'Recursive Casual', file: '/app/standin/recursive-casual-latin-ext.ttf' },
  { id: 'standin:cyrillic-ext', name: 'Recursive Casual', file: '/app/standin/recursive-casual-cyrillic-ext.ttf' },
  { id: 'standin:vietnamese', name: 'Recursive Casual', file: '/app/standin/recursive-casual-vietnamese.ttf' },
  { id: 'standin:scripts', name: 'DejaVu Sans', file: '/app/standin/dejavu-sans-scripts.ttf' },
]);

/** What the fonts read from the page: the other units and the browser's font machinery. */
export interface DocFontsScope {
  PimLibrary?: PimLibraryApi;
  PimFontCore?: PimFontCoreApi;
  PimDocs?: PimDocsApi;
  PimMotion?: PimMotionApi;
  KERNWELL_HOUSE?: KernwellHouseFiles;
}

export interface DocFontsOptions {
  /** Where the other units are found, read at each call (the page's window). */
  scope?: DocFontsScope;
  /** Resolves house file names (the page's address). */
  base?: () => string;
  fetch?: (url: string) => Promise<Response>;
  /** Makes, loads and adds the web font face; resolves with a function that takes it away again. */
  addFace?: (family: string, bytes: ArrayBuffer) => Promise<() => void>;
  parse?: (bytes: ArrayBuffer) => OtFont;
  wait?: (ms: number) => Promise<void>;
}

function fail(message: string, code?: 'gone'): DocFontError {
  const err: DocFontError = new Error(message);
  if (code) err.code = code;
  return err;
}

/** Capitals and lowercase letters with a drawing decide the case: one kind ten times the other. */
export function caseOf(ot: Pick<OtFont, 'charToGlyphIndex'>): TextCase {
  let up = 0;
  let low = 0;
  for (let i = 0; i < 26; i++) {
    if (glyphOf(ot, String.fromCharCode(65 + i)) > 0) up++;
    if (glyphOf(ot, String.fromCharCode(97 + i)) > 0) low++;
  }
  if (low > 0 && up * 10 <= low) return 'lower';
  if (up > 0 && low * 10 <= up) return 'upper';
  return '';
}

function glyphOf(ot: Pick<OtFont, 'charToGlyphIndex'>, ch: string): number {
  try {
    return ot.charToGlyphIndex(ch) || 0;
  } catch {
    return 0;
  }
}

export function casedWith(textCase: TextCase, s: string): string {
  const text = String(s);
  return textCase === 'lower' ? text.toLowerCase() : textCase === 'upper' ? text.toUpperCase() : text;
}

const WHITESPACE = /^\s+$/u;

/** Whitespace, or every code point of the cased form maps to a glyph other than 0. */
export function hasWith(ot: Pick<OtFont, 'charToGlyphIndex'>, textCase: TextCase, ch: string): boolean {
  const text = String(ch);
  if (text === '') return false;
  if (WHITESPACE.test(text)) return true;
  for (const cp of casedWith(textCase, text)) if (glyphOf(ot, cp) === 0) return false;
  return true;
}

/** Characters with a drawing: strokes in `hand`, or an imported drawing. */
export function drawnOf(rec: LibraryRecord | null | undefined): number {
  const glyphs = rec?.data?.glyphs;
  if (!glyphs || typeof glyphs !== 'object') return 0;
  let n = 0;
  for (const g of Object.values(glyphs)) {
    if (!g || typeof g !== 'object') continue;
    if ((Array.isArray(g.hand) && g.hand.length > 0) || (typeof g.svg === 'string' && g.svg !== '')) n++;
  }
  return n;
}

const noteOf = (n: number) => (n === 1 ? '1 character' : `${n} characters`);
const nameOf = (rec: LibraryRecord) => {
  const name = typeof rec.name === 'string' && rec.name.trim() ? rec.name : typeof rec.data?.name === 'string' && rec.data.name.trim() ? rec.data.name : '';
  return name || 'Untitled';
};
const stampOf = (rec: LibraryRecord) =>
  typeof rec.savedAt === 'number' && Number.isFinite(rec.savedAt) ? rec.savedAt
    : typeof rec.data?.savedAt === 'number' && Number.isFinite(rec.data.savedAt) ? rec.data.savedAt : 0;

/** Exactly the bytes' own range, as an array buffer of its own. */
function ownBuffer(bytes: ArrayBuffer | ArrayBufferView): ArrayBuffer {
  if (bytes instanceof ArrayBuffer) return bytes.slice(0);
  const view = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return view.slice().buffer;
}

function pageFaceAdder(): NonNullable<DocFontsOptions['addFace']> {
  return async (family, bytes) => {
    const face = new FontFace(family, bytes);
    await face.load();
    document.fonts.add(face);
    return () => {
      try {
        document.fonts.delete(face);
      } catch {
        /* already gone with the page */
      }
    };
  };
}

export function createDocFonts(options: DocFontsOptions = {}): PimDocFontsApi {
  const scope: DocFontsScope = options.scope ?? (globalThis as unknown as DocFontsScope);
  const base = options.base ?? (() => (typeof location !== 'undefined' ? location.href : 'http://localhost/'));
  const fetchFile = options.fetch ?? ((url: string) => fetch(url));
  const addFace = options.addFace ?? pageFaceAdder();
  const parse = options.parse ?? ((bytes: ArrayBuffer) => opentype.parse(bytes) as OtFont);
  const wait = options.wait ?? ((ms: number) => new Promise<void>((r) => setTimeout(r, ms)));

  const loaded = new Map<string, { font: DocFont; drop: () => void }>();
  let standIns: Promise<DocFont[]> | null = null;
  let standInsNow: DocFont[] = [];
  const loading = new Map<string, Promise<DocFont>>();
  const records = new Map<string, LibraryRecord>();
  /** Bumped by `forget`, so a load that was under way then is not kept. */
  const era = new Map<string, number>();
  let count = 0;

  async function makeFont(id: string, name: string, kind: 'house' | 'mine', source: ArrayBuffer | ArrayBufferView): Promise<{ font: DocFont; drop: () => void }> {
    const bytes = ownBuffer(source);
    const ot = parse(bytes.slice(0));
    const upm = Number(ot.unitsPerEm) || 1000;
    count += 1;
    const family = `${FAMILY_PREFIX}${id.replace(/[^A-Za-z0-9]/g, '')}-${count}`;
    const drop = await addFace(family, bytes);
    const textCase = caseOf(ot);
    const font: DocFont = {
      id,
      name,
      kind,
      family,
      css: `"${family}", ${FALLBACK_STACK}`,
      ot,
      bytes,
      upm,
      textCase,
      transform: textCase === 'lower' ? 'lowercase' : textCase === 'upper' ? 'uppercase' : 'none',
      cased: (s) => casedWith(textCase, s),
      has: (ch) => hasWith(ot, textCase, ch),
    };
    return { font, drop };
  }

  async function loadHouse(id: string) {
    const row = Object.prototype.hasOwnProperty.call(HOUSE, id) ? HOUSE[id] : undefined;
    const files = scope.KERNWELL_HOUSE;
    const file = row && files && typeof files === 'object' ? files[row.key as HouseKey] : undefined;
    if (!row || typeof file !== 'string' || !file) throw fail(MSG_NO_HOUSE);
    let bytes: ArrayBuffer;
    try {
      const res = await fetchFile(new URL(file, base()).href);
      if (!res.ok) throw new Error(String(res.status));
      bytes = await res.arrayBuffer();
    } catch {
      throw fail(MSG_HOUSE_FAILED);
    }
    try {
      return await makeFont(id, row.name, 'house', bytes);
    } catch {
      throw fail(MSG_HOUSE_FAILED);
    }
  }

  async function listMine(): Promise<FontListEntry[]> {
    const lib = scope.PimLibrary;
    if (!lib || typeof lib.all !== 'function') return [];
    let all: LibraryRecord[];
    try {
      all = await lib.all();
    } catch {
      return [];
    }
    const out: FontListEntry[] = [];
    for (const rec of Array.isArray(all) ? all : []) {
      if (!rec || typeof rec.id !== 'string' || !rec.data) continue;
      const drawn = drawnOf(rec);
      if (drawn === 0) continue;
      records.set(rec.id, rec);
      out.push({ id: `mine:${rec.id}`, name: nameOf(rec), kind: 'mine', note: noteOf(drawn), drawn });
    }
    return out;
  }

  /** The library record of a project: cached, listed again, or confirmed gone. */
  async function recordOf(pid: string): Promise<LibraryRecord> {
    const cached = records.get(pid);
    if (cached) return cached;
    await listMine();
    const listed = records.get(pid);
    if (listed) return listed;
    // The list may hold only the working project when the library's database does not answer.
    const lib = scope.PimLibrary;
    if (!lib || typeof lib.get !== 'function') throw fail(MSG_UNREAD);
    let rec: LibraryRecord | undefined;
    try {
      rec = await lib.get(pid);
    } catch {
      throw fail(MSG_UNREAD);
    }
    if (!rec || !rec.data || drawnOf(rec) === 0) throw fail(MSG_GONE, 'gone');
    records.set(pid, rec);
    return rec;
  }

  async function keptFace(pid: string, stamp: number): Promise<ArrayBuffer | null> {
    const docs = scope.PimDocs;
    if (!docs?.faces || typeof docs.faces.get !== 'function') return null;
    try {
      const bytes = await docs.faces.get(pid, stamp);
      return bytes && bytes.byteLength > 0 && bytes.byteLength <= FACE_LIMIT ? bytes : null;
    } catch {
      return null;
    }
  }

  async function loadMine(id: string) {
    const pid = id.slice('mine:'.length);
    const rec = await recordOf(pid);
    const core = scope.PimFontCore;
    if (!core || typeof core.build !== 'function') throw fail(MSG_NO_BUILDER);
    const stamp = stampOf(rec);
    const name = nameOf(rec);
    const kept = await keptFace(pid, stamp);
    if (kept) {
      try {
        return await makeFont(id, name, 'mine', kept);
      } catch {
        /* a kept face that will not load: build it again */
      }
    }
    await wait(BUILD_PAUSE_MS);
    let built: Uint8Array;
    try {
      built = core.build(rec.data);
      if (!built || !(built.byteLength > 0)) throw new Error('empty');
    } catch {
      throw fail(MSG_BUILD_FAILED);
    }
    const made = await makeFont(id, name, 'mine', built).catch(() => {
      throw fail(MSG_BUILD_FAILED);
    });
    try {
      scope.PimDocs?.faces?.put(pid, stamp, built)?.catch?.(() => undefined);
    } catch {
      /* not kept: built again next time */
    }
    return made;
  }

  function load(id: string): Promise<DocFont> {
    const key = String(id);
    const have = loaded.get(key);
    if (have) return Promise.resolve(have.font);
    const under = loading.get(key);
    if (under) return under;
    const started = era.get(key) ?? 0;
    const run = (async () => {
      const made = await (key.startsWith('mine:') ? loadMine(key) : loadHouse(key));
      if ((era.get(key) ?? 0) !== started) {
        made.drop();
        return made.font;
      }
      loaded.set(key, made);
      return made.font;
    })();
    loading.set(key, run);
    const done = () => {
      if (loading.get(key) === run) loading.delete(key);
    };
    run.then(done, done);
    return run;
  }

  /** Every stand-in face that loads, in order; one that will not is left out (its characters are then left out too). */
  function loadStandIns(): Promise<DocFont[]> {
    standIns ??= Promise.all(
      STAND_INS.map(async (row) => {
        try {
          const res = await fetchFile(new URL(row.file, base()).href);
          if (!res.ok) return null;
          return (await makeFont(row.id, row.name, 'house', await res.arrayBuffer())).font;
        } catch {
          return null;
        }
      }),
    ).then((list) => {
      standInsNow = list.filter((f): f is DocFont => !!f);
      if (standInsNow.length < STAND_INS.length) standIns = null;
      return standInsNow;
    });
    return standIns;
  }

  return {
    HOUSE,
    FALLBACK,
    standIns: loadStandIns,
    standInsLoaded: () => standInsNow,
    async list() {
      const mine = await listMine();
      const house = Object.values(HOUSE).map((h) => ({ id: h.id, name: h.name, kind: 'house' as const, note: h.note }));
      return { mine, house };
    },
    get: (id) => loaded.get(String(id))?.font ?? null,
    load,
    strokes(id) {
      const motion = scope.PimMotion;
      if (!motion) return null;
      const key = String(id);
      try {
        const row = Object.prototype.hasOwnProperty.call(HOUSE, key) ? HOUSE[key] : undefined;
        if (row) return motion.houseSource(row.key) ?? null;
        if (key.startsWith('mine:')) {
          const rec = records.get(key.slice(5));
          return rec ? (motion.studioSource(rec.data as StudioProject) ?? null) : null;
        }
      } catch {
        return null;
      }
      return null;
    },
    forget(id) {
      const key = String(id);
      era.set(key, (era.get(key) ?? 0) + 1);
      loading.delete(key);
      const have = loaded.get(key);
      loaded.delete(key);
      have?.drop();
      if (key.startsWith('mine:')) records.delete(key.slice(5));
    },
  };
}
