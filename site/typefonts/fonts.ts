// The type fonts: the person's own fonts, drawn letter by letter from their
// strokes (one cached picture per character, every one in the same vertical
// box), the three house fonts and the open families that ship with the site.
// The chosen font's id is kept under "kernwell:type-font".
import type { Layout, PimMotionApi, StrokeGlyph, StrokeSource, StudioProject } from '../../shared/motion/types';
import type { OpenFontRecord, PimOpenFontsApi } from '../../shared/openfonts/types';
import type { LibraryRecord, PimLibraryApi } from '../../shared/library/types';
import { type KeyStore, isRecord, readJson, readText, writeText } from '../../shared/store-kit/storage';
import { esc } from '../practice/helpers';
import type { PimTypeFontsApi, TypeFont, TypeFontListener } from './types';

export const FONT_KEY = 'kernwell:type-font';
export const PROJECT_KEY = 'kernwell:v1';
/** How long the library may take to answer. */
export const LIBRARY_LIMIT_MS = 3500;
export const FIRST_HOUSE = 'house:Pim Display';
export const OPEN_FROM = 'ships with Kernwell';

export const HOUSE: readonly TypeFont[] = Object.freeze([
  { id: 'house:Pim Display', name: 'Pim Display', group: 'house', kind: 'css', about: 'One round pen', family: 'Pim Display' },
  { id: 'house:Pim Nib', name: 'Pim Nib', group: 'house', kind: 'css', about: 'A flat nib', family: 'Pim Nib' },
  { id: 'house:Pim Textura', name: 'Pim Textura', group: 'house', kind: 'css', about: 'Blackletter, by hand', family: 'Pim Textura', sample: 'pim textura' },
] as TypeFont[]);

/** An open family as a type font. */
export function openFont(rec: OpenFontRecord): TypeFont {
  return {
    id: 'open:' + rec.family,
    name: rec.family,
    group: 'open',
    kind: 'css',
    about: rec.about + (rec.designer ? ' by ' + rec.designer : ''),
    family: rec.family,
    license: rec.license,
    served: OPEN_FROM,
  };
}

/** How many characters of a project have something drawn. */
export function drawnCount(S: unknown): number {
  if (!isRecord(S) || !isRecord(S.glyphs)) return 0;
  let n = 0;
  for (const g of Object.values(S.glyphs)) {
    if (isRecord(g) && ((Array.isArray(g.hand) && g.hand.length > 0) || (typeof g.svg === 'string' && g.svg.length > 0))) n++;
  }
  return n;
}

/** A person's font from a project, or null when nothing in it is drawn. */
export function strokeFont(id: string, name: unknown, S: unknown): TypeFont | null {
  const drawn = drawnCount(S);
  if (!drawn) return null;
  const project = S as StudioProject;
  const label = (typeof name === 'string' && name.trim()) || (typeof project.name === 'string' && project.name.trim()) || 'Untitled';
  return { id, name: label, group: 'yours', kind: 'stroke', about: drawn + ' letters drawn', S: project, cache: new Map() };
}

/**
 * The studio source of a project, where a character the project has not drawn
 * borrows the shape of the first drawn character whose `also` list holds it.
 */
export function borrowingSource(motion: PimMotionApi, S: StudioProject): StrokeSource | null {
  const src = motion.studioSource(S);
  if (!src) return null;
  const also = (S as { also?: unknown }).also;
  const lenders = new Map<number, number>();
  if (isRecord(also)) {
    for (const k of Object.keys(also)) {
      const from = Number(k);
      const list = also[k];
      if (!Number.isInteger(from) || from < 0 || from > 0x10ffff || !Array.isArray(list)) continue;
      for (const cp of list) if (Number.isInteger(cp) && !lenders.has(cp as number)) lenders.set(cp as number, from);
    }
  }
  const own = src.glyph.bind(src);
  const glyph = (ch: string): StrokeGlyph | null => {
    const g = own(ch);
    if (g) return g;
    const cp = typeof ch === 'string' ? ch.codePointAt(0) : undefined;
    if (cp === undefined || String.fromCodePoint(cp) !== ch) return null;
    // The first drawn character whose list holds it, in code point order.
    if (!isRecord(also)) return null;
    for (const k of Object.keys(also)) {
      const list = also[k];
      const from = Number(k);
      if (!Array.isArray(list) || !list.includes(cp) || !Number.isInteger(from)) continue;
      const lent = own(String.fromCodePoint(from));
      if (lent) return lent;
    }
    return null;
  };
  return { m: src.m, pen: src.pen, word: src.word, nib: src.nib, glyph };
}

const n3 = (v: number): string => String(Math.round(v * 1000) / 1000);

/** The picture of one laid-out character in the shared vertical box. */
export function pictureOf(motion: PimMotionApi, layout: Layout): string {
  const { m, pen } = layout;
  const top = m.asc + 0.7 * pen;
  const height = m.asc - m.desc + 1.4 * pen;
  const width = layout.width + 0.3 * pen;
  const box = [Math.round(-0.15 * pen), Math.round(-top), Math.round(width), Math.round(height)].join(' ');
  // The box's bottom sits this far under the baseline, as a share of its 1.3 em.
  const drop = ((-m.desc + 0.7 * pen) / height) * 1.3;
  // A still picture needs none of its style sheet: a page of letters then holds no sheet per letter.
  const svg = motion.still(layout).replace(/<style>[^<]*<\/style>/, '');
  return svg.replace(/^<svg\b[^>]*>/, (tag) => {
    const cls = /class="([^"]*)"/.exec(tag);
    return `<svg viewBox="${box}"${cls ? ` class="${cls[1]}"` : ''} aria-hidden="true" focusable="false" style="width:${n3((width / height) * 1.3)}em;vertical-align:${n3(-drop)}em">`;
  });
}

export interface TypeFontsEnv {
  win: Window;
  store: KeyStore | null;
  /** the address's query, for the key `font` */
  search: string;
  /** shows the picker for this interface */
  picker?: (api: PimTypeFontsApi & { reload(): Promise<void> }) => void;
  setTimeout?: (fn: () => void, ms: number) => unknown;
}

type Win = Window & { PimLibrary?: PimLibraryApi; PimMotion?: PimMotionApi; PimOpenFonts?: PimOpenFontsApi; PIM_OPEN_FONTS?: readonly OpenFontRecord[] };

/** The library's records, or null when it is missing, fails or does not answer in time. */
function libraryRecords(win: Win, wait: (fn: () => void, ms: number) => unknown): Promise<LibraryRecord[] | null> {
  const lib = win.PimLibrary;
  if (!lib || typeof lib.all !== 'function') return Promise.resolve(null);
  return new Promise((resolve) => {
    wait(() => resolve(null), LIBRARY_LIMIT_MS);
    try {
      lib.all().then((r) => resolve(Array.isArray(r) ? r : null), () => resolve(null));
    } catch {
      resolve(null);
    }
  });
}

export function createTypeFonts(env: TypeFontsEnv): PimTypeFontsApi & { reload(): Promise<void> } {
  const win = env.win as Win;
  const wait = env.setTimeout ?? ((fn: () => void, ms: number) => win.setTimeout(fn, ms));
  const list: TypeFont[] = [...HOUSE.map((f) => ({ ...f }))];
  const catalogue = Array.isArray(win.PIM_OPEN_FONTS) ? win.PIM_OPEN_FONTS : win.PimOpenFonts?.list ?? [];
  for (const rec of catalogue) if (isRecord(rec) && typeof rec.family === "string") list.push(openFont(rec as unknown as OpenFontRecord));
  let current: TypeFont = list[0];
  const listeners: TypeFontListener[] = [];
  const sources = new WeakMap<TypeFont, StrokeSource | null>();

  const byId = (id: unknown): TypeFont | null => (typeof id === 'string' ? list.find((f) => f.id === id) ?? null : null);

  function addYours(font: TypeFont | null): void {
    if (!font || byId(font.id)) return;
    list.unshift(font);
  }

  async function reload(): Promise<void> {
    const recs = await libraryRecords(win, wait);
    let added = 0;
    if (recs) {
      for (const r of recs) {
        if (!isRecord(r) || typeof r.id !== 'string') continue;
        const f = strokeFont('yours:' + r.id, r.name, r.data);
        if (f) {
          added++;
          addYours(f);
        }
      }
    }
    if (!added) {
      const S = readJson(env.store, PROJECT_KEY);
      if (isRecord(S)) {
        const pid = typeof S.pid === 'string' && S.pid ? S.pid : 'open';
        addYours(strokeFont('yours:' + pid, S.name, S));
      }
    }
  }

  function sourceOf(font: TypeFont): StrokeSource | null {
    if (sources.has(font)) return sources.get(font) ?? null;
    const motion = win.PimMotion;
    if (!motion || !font.S) return null;
    let src: StrokeSource | null = null;
    try {
      src = borrowingSource(motion, font.S);
    } catch {
      src = null;
    }
    sources.set(font, src);
    return src;
  }

  function picture(font: TypeFont, ch: string): string | null {
    const cache = font.cache ?? (font.cache = new Map());
    const hit = cache.get(ch);
    if (hit !== undefined) return hit;
    const motion = win.PimMotion;
    const src = sourceOf(font);
    let out: string | null = null;
    if (motion && src) {
      try {
        const layout = motion.layout(ch, src);
        if (layout.letters.length) out = pictureOf(motion, layout);
      } catch {
        out = null;
      }
    }
    // Only a real answer is remembered: without the engine yet, ask again later.
    if (motion && src) cache.set(ch, out);
    return out;
  }

  function html(ch: string, font?: TypeFont | null): string {
    const f = font ?? current;
    if (ch === ' ') return f.kind === 'stroke' ? '<span class="tf-sp"></span>' : '&nbsp;';
    if (f.kind === 'stroke') {
      const pic = picture(f, ch);
      return pic ? `<span class="tf-g">${pic}</span>` : `<span class="tf-fb">${esc(ch)}</span>`;
    }
    return esc(ch);
  }

  /**
   * An open family's regular face, from the site's own files (whole Latin
   * files: there is no cut to a few letters). Resolves whether it loads or not.
   */
  function loadOpen(font: TypeFont): Promise<unknown> {
    if (font.group !== 'open' || !font.family) return Promise.resolve();
    const of = win.PimOpenFonts;
    if (!of || !of.has(font.family)) return Promise.resolve();
    return of.load(font.family, 400).catch(() => false);
  }

  async function set(id: unknown, quiet?: boolean): Promise<TypeFont> {
    const font = byId(id) ?? byId(FIRST_HOUSE) ?? list[0];
    current = font;
    writeText(env.store, FONT_KEY, font.id);
    await loadOpen(font);
    if (!quiet && current === font) {
      for (const l of listeners.slice()) {
        try {
          l(font);
        } catch (e) {
          setTimeout(() => { throw e; });
        }
      }
    }
    return font;
  }

  // The first choice, once the person's fonts are in: the address's `font`, else the stored id, else the first house font.
  const asked = new URLSearchParams(env.search).get('font');
  const ready = reload()
    .catch(() => undefined)
    .then(() => set(asked ?? readText(env.store, FONT_KEY) ?? FIRST_HOUSE, true));

  const api: PimTypeFontsApi & { reload(): Promise<void>; loadOpen(font: TypeFont): Promise<unknown> } = {
    get list() {
      return list;
    },
    get current() {
      return current;
    },
    set,
    html,
    word(text, font) {
      let out = '';
      for (const ch of String(text ?? '')) out += html(ch, font);
      return out;
    },
    apply(el, font) {
      const f = font ?? current;
      if (!el) return;
      if (f.kind === 'stroke') {
        el.classList.add('tf-stroke');
        el.style.fontFamily = '';
      } else {
        el.classList.remove('tf-stroke');
        el.style.fontFamily = `"${String(f.family ?? '').replace(/["\\]/g, '')}", var(--sans)`;
      }
    },
    open() {
      env.picker?.(api);
    },
    ready,
    onchange(listener) {
      if (typeof listener === 'function') listeners.push(listener);
    },
    reload,
    loadOpen,
  };

  return api;
}
