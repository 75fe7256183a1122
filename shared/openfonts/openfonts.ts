// `PimOpenFonts`: the open families loaded from the site's own files. A family
// is looked up by its exact name in the catalogue; only the catalogue's file
// names are ever put into an address, so typed or stored text never builds a
// request.
import { FONT_DIR, OPEN_FONTS, OPEN_FONT_FILES, SUBSET_RANGES, familyFiles, fileName } from './catalogue';
import type { OpenFontFile, OpenFontFiles, OpenFontRecord, PimOpenFontsApi } from './types';

/** How long a load waits for its face. */
export const LOAD_LIMIT_MS = 2500;
const NAME_MAX = 60;

/** The nearest weight a family has; on a tie, the lighter one up to 500 and the heavier one above (as CSS matches). */
export function nearestWeight(have: readonly number[], want: number): number {
  let best = have[0] ?? 400;
  for (const w of have) {
    const d = Math.abs(w - want), bd = Math.abs(best - want);
    if (d < bd || (d === bd && (want <= 500 ? w < best : w > best))) best = w;
  }
  return best;
}

/** A weight as asked: a number (or numeric text) from 1 to 1000, else 400. */
function askedWeight(weight: unknown): number {
  const n = typeof weight === 'number' ? weight : typeof weight === 'string' && /^\s*\d{1,4}\s*$/.test(weight) ? Number(weight) : NaN;
  return Number.isFinite(n) && n >= 1 && n <= 1000 ? n : 400;
}

const weightRange = (ws: number[]): string => (ws.length > 1 ? `${Math.min(...ws)} ${Math.max(...ws)}` : String(ws[0]));

/** The @font-face rules of a family, one per file. */
export function familyCss(rec: OpenFontRecord, files: OpenFontFiles, dir = FONT_DIR): string {
  return familyFiles(rec, files).map((f) =>
    `@font-face{font-family:"${rec.family}";font-style:normal;font-weight:${weightRange(f.weights)};font-display:block;` +
    `src:url("${dir}${f.name}") format("woff2");unicode-range:${SUBSET_RANGES[f.subset]}}`).join('\n');
}

export interface OpenFontsEnv {
  doc: Document;
  FontFace: typeof FontFace;
  setTimeout: (fn: () => void, ms: number) => unknown;
  list?: readonly OpenFontRecord[];
  files?: ReadonlyMap<string, OpenFontFiles>;
  dir?: string;
}

interface Declared {
  /** the faces of each weight's Latin file, by weight */
  latin: Map<number, FontFace>;
}

export function createOpenFonts(env: OpenFontsEnv): PimOpenFontsApi {
  const list = env.list ?? OPEN_FONTS;
  const filesOf = env.files ?? OPEN_FONT_FILES;
  const dir = env.dir ?? FONT_DIR;
  const byName = new Map<string, { rec: OpenFontRecord; files: OpenFontFiles }>();
  for (const rec of list) {
    const files = filesOf.get(rec.family);
    if (files) byName.set(rec.family, { rec, files });
  }
  const declared = new Map<string, Declared>();
  const pending = new Map<string, Promise<boolean>>();

  const find = (family: unknown): { rec: OpenFontRecord; files: OpenFontFiles } | null =>
    typeof family === 'string' && family.length <= NAME_MAX ? byName.get(family) ?? null : null;
  const weightsOf = (rec: OpenFontRecord): number[] => rec.weights.map((w) => w * 100);

  /** Adds every face of the family to the page's fonts, once; the page fetches a file only when asked for it. */
  function declare(rec: OpenFontRecord, files: OpenFontFiles): Declared {
    let d = declared.get(rec.family);
    if (d) return d;
    d = { latin: new Map() };
    for (const f of familyFiles(rec, files)) {
      const face = new env.FontFace(rec.family, `url("${dir}${f.name}") format("woff2")`, {
        style: 'normal', weight: weightRange(f.weights), unicodeRange: SUBSET_RANGES[f.subset], display: 'block',
      });
      env.doc.fonts.add(face);
      if (f.subset === 'latin') for (const w of f.weights) d.latin.set(w, face);
    }
    declared.set(rec.family, d);
    return d;
  }

  function loadFace(face: FontFace): Promise<boolean> {
    return new Promise<boolean>((resolve) => {
      env.setTimeout(() => resolve(false), LOAD_LIMIT_MS);
      let asked: Promise<FontFace>;
      try {
        asked = face.status === 'loaded' ? Promise.resolve(face) : face.load();
      } catch {
        resolve(false);
        return;
      }
      asked.then(() => resolve(face.status === 'loaded' && env.doc.fonts.has(face)), () => resolve(false));
    });
  }

  const api: PimOpenFontsApi = {
    list,
    has: (family) => find(family) !== null,
    weights(family) {
      const f = find(family);
      return f ? weightsOf(f.rec) : [400];
    },
    css(family) {
      const f = find(family);
      return f ? familyCss(f.rec, f.files, dir) : '';
    },
    load(family, weight) {
      const f = find(family);
      if (!f) return Promise.resolve(false);
      const w = nearestWeight(weightsOf(f.rec), askedWeight(weight));
      const key = f.rec.family + '|' + w;
      let p = pending.get(key);
      if (p) return p;
      let face: FontFace | undefined;
      try {
        face = declare(f.rec, f.files).latin.get(w);
      } catch {
        face = undefined;
      }
      if (!face) return Promise.resolve(false);
      if (face.status === 'loaded') return Promise.resolve(env.doc.fonts.has(face));
      p = loadFace(face);
      pending.set(key, p);
      // Once settled, the next call asks again: a face that arrived late answers true then.
      void p.then(() => pending.delete(key));
      return p;
    },
    ready(family, weight) {
      const f = find(family);
      if (!f) return false;
      const face = declared.get(f.rec.family)?.latin.get(nearestWeight(weightsOf(f.rec), askedWeight(weight)));
      return !!face && face.status === 'loaded' && env.doc.fonts.has(face);
    },
    file(family, weight) {
      const f = find(family);
      if (!f) return null;
      const w = nearestWeight(weightsOf(f.rec), askedWeight(weight));
      return { url: dir + fileName(f.files, 'latin', w), weight: w, variable: f.files.variable };
    },
  };
  return Object.freeze(api);
}
