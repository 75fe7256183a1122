// The marketplace's "Yours": the person's own fonts from the library, each
// with its name, licence and publish state, a word drawn from its strokes, and
// a way into the studio. Everything is read from this computer.
import type { FontProject, LibraryRecord, PimLibraryApi } from '../../shared/library/types';
import type { PimMotionApi } from '../../shared/motion/types';

type Win = Window & { PimLibrary?: PimLibraryApi; PimMotion?: PimMotionApi };

/** The licence a font of one's own is under, in the marketplace's words. */
export function licenceName(p: FontProject | null | undefined): string {
  const lic = p?.lic;
  if (lic === 'arr') return 'All rights reserved';
  if (lic === 'custom') return 'Your own terms';
  return 'SIL Open Font License';
}

/** Publishing follows the studio's switch: on only under the open licence, absent counts as on. */
export function published(p: FontProject | null | undefined): boolean {
  const lic = p?.lic;
  return (lic === undefined || lic === 'ofl' || lic === '') && p?.publish !== false;
}

/** The word a card draws: "Handgloves", the font's name, or else its drawn letters in order (at most 8). */
export function sampleWord(name: string, has: (ch: string) => boolean): string {
  for (const w of ['Handgloves', name.trim().slice(0, 16), 'hello']) {
    const chars = [...w].filter((c) => c !== ' ');
    if (chars.length && chars.every(has)) return w;
  }
  const out: string[] = [];
  for (const c of 'AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789') {
    if (out.length >= 8) break;
    if (has(c)) out.push(c);
  }
  return out.join('');
}

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

/** The word drawn still from the font's own strokes, as an SVG element (null when nothing can be drawn). */
function drawnWord(win: Win, rec: LibraryRecord): SVGElement | null {
  const m = win.PimMotion;
  if (!m || typeof m.studioSource !== 'function') return null;
  try {
    const src = m.studioSource(rec.data as Parameters<PimMotionApi['studioSource']>[0]);
    if (!src) return null;
    const word = sampleWord(rec.name || '', (ch) => !!src.glyph(ch)?.strokes.length);
    if (!word) return null;
    const lay = m.layout(word, src);
    if (!lay.letters.length) return null;
    // Parsed in a document of its own, where nothing runs; only the drawing is taken
    const svg = new DOMParser().parseFromString(m.still(lay), 'text/html').body.querySelector('svg');
    if (!svg) return null;
    const out = document.importNode(svg, true) as unknown as SVGElement;
    out.setAttribute('aria-hidden', 'true');
    out.setAttribute('focusable', 'false');
    return out;
  } catch {
    return null;
  }
}

function openInStudio(win: Win, rec: LibraryRecord, say: (t: string) => void): void {
  type Tabs = { open(req: { kind: string; id?: string; title?: string }): unknown };
  let tabs: Tabs | null = null;
  try { tabs = win.top && win.top !== win ? ((win.top as Window & { PimTabs?: Tabs }).PimTabs ?? null) : null; } catch { tabs = null; }
  if (tabs && typeof tabs.open === 'function') { tabs.open({ kind: 'font', id: rec.id, title: rec.name }); return; }
  const lib = win.PimLibrary;
  if (!lib) { say('That font would not open.'); return; }
  lib.open(rec.id).then(() => win.location.assign('studio.html'), () => say('That font would not open.'));
}

export function card(win: Win, rec: LibraryRecord, say: (t: string) => void): HTMLElement {
  const c = el('article', 'card mk-own');
  c.dataset.id = rec.id;
  const pic = el('div', 'mk-word');
  const svg = drawnWord(win, rec);
  if (svg) pic.append(svg);
  else pic.append(el('span', 'muted', 'Nothing drawn yet'));
  const name = el('h3', 'mk-name', rec.name || 'Untitled');
  const drawn = Number.isFinite(rec.drawn) ? rec.drawn : 0;
  const count = el('p', 'muted', drawn === 1 ? '1 character drawn' : `${drawn} characters drawn`);
  const tags = el('p', 'mk-tags');
  const on = published(rec.data);
  tags.append(el('span', 'chip', licenceName(rec.data)), ' ', el('span', on ? 'chip accent' : 'chip', on ? 'Published when you download' : 'Kept to yourself'));
  const go = el('button', 'btn sm', 'Open in the studio');
  go.type = 'button';
  go.addEventListener('click', () => openInStudio(win, rec, say));
  c.append(pic, name, count, tags, go);
  return c;
}

export async function startYours(win: Win = window as Win): Promise<void> {
  const box = document.querySelector<HTMLElement>('[data-yours]');
  if (!box) return;
  const note = box.querySelector<HTMLElement>('[data-yours-note]')!;
  const list = box.querySelector<HTMLElement>('[data-yours-list]')!;
  const say = (t: string): void => { note.textContent = t; note.hidden = false; };
  const lib = win.PimLibrary;
  let recs: LibraryRecord[] = [];
  try { recs = lib ? await lib.all() : []; } catch { recs = []; }
  if (!Array.isArray(recs)) recs = [];
  list.replaceChildren(...recs.map((r) => card(win, r, say)));
  if (recs.length) { note.hidden = true; return; }
  note.replaceChildren('No fonts of yours yet. ', Object.assign(el('a', '', 'Draw one letter'), { href: 'studio.html?mode=sketch' }), ' and it shows here, drawn from your own strokes.');
}

if (typeof document !== 'undefined' && document.querySelector('[data-yours]')) void startYours();
