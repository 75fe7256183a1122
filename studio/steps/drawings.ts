// Step "Drawings": every character's drawing in a grid, the selected one's panel,
// and the SVG import (buttons, the files waiting for a character, dropped files).
import '../import/import.css';
import './steps.css';
import { nextTask } from '../engine/json-sliced';
import type { GlyphRecord } from '../engine/types';
import { CHAR_SETS, setOf } from '../glyphs/charsets';
import { glyphName } from '../glyphs/names';
import { partsOf, recipeOf } from '../glyphs/recipes';
import { contourPath } from '../glyphs/sheet';
import { styleList } from '../glyphs/styles';
import type { GlyphStatus, LineName, ProjectLike } from '../glyphs/types';
import { bindDrop } from '../import/drop';
import { createImporter } from '../import/import';
import type { Importer } from '../import/types';
import { fitDefaults } from '../svg/place';
import { registerScreen, screenKit } from './screens';
import { button, charOf, chip, el, outlinePicture, slider, svgEl, twoTapButton, uPlus } from './kit-ui';
import type { ScreenKit } from './types';

export const DRAWINGS_STEP = 5;
export const DRAW_STEP = 4;

const FILTERS: [string, string][] = [['all', 'All'], ['todo', 'To draw'], ['drawn', 'Drawn'], ['built', 'Built from parts']];
const FILTER_OF: Record<string, GlyphStatus[]> = { todo: ['todo', 'broken'], drawn: ['drawn', 'broken'], built: ['built', 'waiting'] };
const LINES: [LineName, string][] = [['desc', 'Descender'], ['base', 'Baseline'], ['x', 'x-height'], ['cap', 'Cap height'], ['asc', 'Ascender']];
const hasDrawing = (g: GlyphRecord | null | undefined): g is GlyphRecord =>
  !!g && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string');

let importer: Importer | null = null;
let pasteOpen = false;

/** The import, made once the engine has started. */
export function importerOf(kit: ScreenKit): Importer {
  if (!importer) {
    importer = createImporter(kit, {
      onUse(cp) {
        kit.project().sel = cp;
        kit.redraw();
      },
    });
    bindDrop(document, importer);
    document.addEventListener('kernwell:leave', (e) => {
      if ((e as CustomEvent<{ what?: string }>).detail?.what === 'project') importer?.clear();
    });
  }
  return importer;
}

/** Opens the drawings step on the base style with every filter reset, the character selected and scrolled to. */
export function openDrawing(kit: ScreenKit, cp: number): void {
  const S = kit.project();
  S.edit = kit.baseStyle();
  S.filter = 'all';
  S.group = '';
  S.sel = cp;
  kit.api.go(DRAWINGS_STEP);
  if (kit.api.step() === DRAWINGS_STEP) kit.redraw();
  requestAnimationFrame(() => {
    const t = document.querySelector(`.dw-grid .tile[data-cp="${cp}"]`);
    if (t) t.scrollIntoView({ block: 'center' });
    else {
      // not added yet: the grid scrolls to it once its last slice is in
      const grid = document.querySelector<HTMLElement>('.dw-grid[aria-busy]');
      if (grid) grid.dataset.seek = String(cp);
    }
  });
}

/** The group a character is listed under: its set, "custom" or "other". */
function groupOf(kit: ScreenKit, cp: number): string {
  if ((kit.project().custom ?? []).some((c) => c && c.cp === cp)) return 'custom';
  return setOf(cp) ?? 'other';
}
const GROUP_TITLE = (k: string): string => (k === 'custom' ? 'Custom characters' : k === 'other' ? 'Other characters' : CHAR_SETS.find((s) => s.key === k)?.title ?? k);

/** The drawing's error or warning, read in the style being drawn. */
export function drawingNote(kit: ScreenKit, cp: number, style: string): { error?: string; warning?: string } {
  const g = kit.glyph(cp, style);
  if (!g || typeof g.svg !== 'string') return {};
  return kit.drawingNote(cp, style);
}

function fileButton(text: string, cls: string, multiple: boolean, take: (files: File[]) => void): HTMLElement {
  const wrap = el('span', 'dw-file');
  const inp = el('input');
  inp.type = 'file';
  inp.accept = '.svg,image/svg+xml';
  inp.multiple = multiple;
  inp.hidden = true;
  inp.addEventListener('change', () => {
    const files = Array.from(inp.files ?? []);
    inp.value = '';
    if (files.length) take(files);
  });
  const b = button(text, cls, () => inp.click());
  wrap.append(b, inp);
  return wrap;
}

function drawScreen(box: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const imp = importerOf(kit);
  const style = kit.editStyle();
  const m = kit.api.metrics();
  const list = kit.glyphs.charList();

  // ---- placement, filters and sets ----
  const top = el('div', 'dw-top');
  const place = el('div', 'dw-chips');
  place.setAttribute('role', 'group');
  place.setAttribute('aria-label', 'Placement of imported drawings');
  const pl = S.place === 'fit' ? 'fit' : 'template';
  place.append(
    el('span', 'dw-chips-l', 'Imported drawings'),
    chip('On the template', pl === 'template', () => { S.place = 'template'; kit.change(undefined, { redraw: true }); }),
    chip('Not on the template', pl === 'fit', () => { S.place = 'fit'; kit.change(undefined, { redraw: true }); }),
  );
  const adds = el('div', 'dw-adds');
  adds.append(fileButton('Add SVG files', 'btn sm', true, (files) => void imp.importFiles(files)));
  top.append(place, adds);

  const groups = Array.from(new Set(list.map((cp) => groupOf(kit, cp))));
  if (S.group && !groups.includes(S.group)) S.group = '';
  const filter = FILTERS.some(([k]) => k === S.filter) ? S.filter! : 'all';
  const bar = el('div', 'dw-chips');
  bar.setAttribute('role', 'group');
  bar.setAttribute('aria-label', 'Show');
  for (const [k, label] of FILTERS) {
    bar.append(chip(label, filter === k, () => { S.filter = k; kit.change([], { preview: false, redraw: true }); }));
  }
  const sel = el('select', 'input dw-set');
  sel.setAttribute('aria-label', 'Set');
  const opt = (v: string, t: string): HTMLOptionElement => {
    const o = el('option', '', t);
    o.value = v;
    return o;
  };
  sel.append(opt('', 'Every set'), ...groups.map((g) => opt(g, GROUP_TITLE(g))));
  sel.value = S.group ?? '';
  sel.addEventListener('change', () => { S.group = sel.value; kit.change([], { preview: false, redraw: true }); });
  bar.append(sel);

  // ---- the files waiting for a character ----
  const waiting = imp.unmatched();
  let waitBox: HTMLElement | null = null;
  if (waiting.length) {
    waitBox = el('div', 'imp-wait card');
    const head = el('p');
    head.append(el('b', '', "These files didn't name a character."), ' ', el('span', 'muted', 'Type the character each one is for.'));
    const ul = el('ul');
    waiting.forEach((f, i) => {
      const li = el('li');
      const name = el('span', 'imp-wait-name', f.name);
      name.title = f.name;
      const inp = el('input', 'input');
      inp.type = 'text';
      inp.maxLength = 8;
      inp.setAttribute('aria-label', 'Character for ' + f.name);
      const use = (): void => {
        if (imp.use(i, inp.value) !== null) kit.redraw();
      };
      inp.addEventListener('keydown', (e) => { if (e.key === 'Enter') use(); });
      li.append(name, inp, button('Use', 'btn sm', use), button('Skip', 'btn sm ghost', () => { imp.skip(i); kit.redraw(); }));
      ul.append(li);
    });
    waitBox.append(head, ul);
  }

  // ---- the grid ----
  const shown = list.filter((cp) => {
    if (S.group && groupOf(kit, cp) !== S.group) return false;
    if (filter === 'all') return true;
    return FILTER_OF[filter].includes(kit.glyphs.status(cp));
  });
  if (!list.includes(Number(S.sel))) S.sel = list[0];
  resetTiles();
  const grid = el('div', 'dw-grid');
  grid.setAttribute('aria-label', 'Characters');
  if (!shown.length) grid.append(el('p', 'muted dw-empty', 'Nothing here. Try another filter.'));
  let last = '';
  let next = 0;
  /** Adds the next tiles (with their set headings) until `count` more are in or `until` passes. */
  const addTiles = (count: number, until: number): void => {
    const end = Math.min(shown.length, next + count);
    while (next < end && performance.now() < until) {
      const cp = shown[next++];
      const g = groupOf(kit, cp);
      if (g !== last) {
        grid.append(el('h3', 'dw-head', GROUP_TITLE(g)));
        last = g;
      }
      grid.append(tile(kit, cp, style, m));
    }
  };
  addTiles(FIRST_TILES, Infinity);
  const gen = ++gridGen;
  if (next < shown.length) {
    // A font of thousands of characters: the rest of the grid comes in slices, so the window
    // keeps answering; a grid drawn again meanwhile stops this one.
    grid.setAttribute('aria-busy', 'true');
    void (async () => {
      while (next < shown.length) {
        await nextTask();
        if (gen !== gridGen || !grid.isConnected) return;
        addTiles(shown.length, performance.now() + TILE_SLICE_MS);
      }
      grid.removeAttribute('aria-busy');
      const want = grid.querySelector<HTMLElement>(`.tile[data-cp="${S.sel}"]`);
      if (want && grid.dataset.seek === String(S.sel)) want.scrollIntoView({ block: 'center' });
    })();
  }

  const layout = el('div', 'dw-layout');
  const panel = el('div', 'dw-panel card');
  panel.id = 'dwPanel';
  fillPanel(panel, kit, list);
  layout.append(grid, panel);
  box.replaceChildren(...[top, waitBox, bar, layout].filter((x): x is HTMLElement => !!x));
  paintShown(grid);
}

function tile(kit: ScreenKit, cp: number, style: string, m: { asc: number; desc: number }): HTMLButtonElement {
  const S = kit.project();
  const b = el('button', 'tile dw-tile');
  b.type = 'button';
  b.dataset.cp = String(cp);
  const name = glyphName(cp, S as ProjectLike);
  b.title = `${charOf(cp)} ${name}`;
  b.setAttribute('aria-label', b.title);
  if (cp === S.sel) b.setAttribute('aria-current', 'true');
  // What the record says is known at once; the outline is drawn when the tile comes on screen.
  b.classList.toggle('has', hasDrawing(kit.glyph(cp, style)));
  b.append(el('span', 'tile-ch', charOf(cp)));
  paintLater(b, () => paintTile(b, kit, cp, style, m));
  b.addEventListener('click', () => {
    S.sel = cp;
    pasteOpen = false;
    kit.change([], { preview: false });
    document.querySelectorAll('.dw-grid .tile[aria-current]').forEach((t) => t.removeAttribute('aria-current'));
    b.setAttribute('aria-current', 'true');
    const panel = document.getElementById('dwPanel');
    if (panel) fillPanel(panel, kit, kit.glyphs.charList());
  });
  return b;
}

// ---- tiles drawn as they come on screen, a few at a time ----

/** Work per task before the page gets a turn to paint and take input. */
const TILE_SLICE_MS = 8;
/** Tiles a grid shows at once; a longer list adds the rest in slices. */
const FIRST_TILES = 600;
/** Counts grids drawn, so a grid still adding its tiles stops when another replaces it. */
let gridGen = 0;
/** How far outside the window a tile is drawn ahead of being scrolled to. */
const TILE_AHEAD = '300px 0px';

const tileJobs = new WeakMap<Element, () => void>();
const tileQueue: Element[] = [];
let tileWatch: IntersectionObserver | null = null;
let pumping = false;

/** Draws the tiles that came on screen, a slice of a few milliseconds per task. */
async function pumpTiles(): Promise<void> {
  if (pumping) return;
  pumping = true;
  try {
    while (tileQueue.length) {
      const t0 = performance.now();
      while (tileQueue.length && performance.now() - t0 < TILE_SLICE_MS) {
        const b = tileQueue.shift()!;
        const job = tileJobs.get(b);
        tileJobs.delete(b);
        if (job && b.isConnected) job();
      }
      if (tileQueue.length) await nextTask();
    }
  } finally {
    pumping = false;
  }
}

/** A new grid: the old one's tiles are forgotten. */
function resetTiles(): void {
  tileWatch?.disconnect();
  tileQueue.length = 0;
  tileWatch = typeof IntersectionObserver === 'function'
    ? new IntersectionObserver((seen) => {
      for (const e of seen) {
        if (!e.isIntersecting) continue;
        tileWatch?.unobserve(e.target);
        if (tileJobs.has(e.target)) tileQueue.push(e.target);
      }
      void pumpTiles();
    }, { rootMargin: TILE_AHEAD })
    : null;
}

/** Draws a tile once it comes near the screen (at once where nothing can tell). */
function paintLater(b: HTMLElement, job: () => void): void {
  if (!tileWatch) {
    job();
    return;
  }
  tileJobs.set(b, job);
  tileWatch.observe(b);
}

/**
 * Draws the tiles already on screen once the page has laid the new grid out and before
 * it is painted, as far as one slice goes, so a grid drawn again (a filter, a change) does
 * not show its letters bare for a frame, nor makes the page lay itself out early to find
 * them; the rest follow as the watcher sees them.
 */
function paintShown(grid: HTMLElement): void {
  if (!tileWatch || !grid.isConnected || typeof ResizeObserver !== 'function') return;
  const watch = tileWatch;
  // A size watcher first hears of what it watches after layout, before paint.
  const laidOut = new ResizeObserver(() => {
    laidOut.disconnect();
    if (watch !== tileWatch || !grid.isConnected) return;
    const tiles = Array.from(grid.querySelectorAll<HTMLElement>('.dw-tile')).filter((b) => tileJobs.has(b));
    const bottom = window.innerHeight;
    const shown = tiles.filter((b) => {
      const r = b.getBoundingClientRect();
      return r.bottom > 0 && r.top < bottom && r.width > 0;
    });
    const t0 = performance.now();
    for (const b of shown) {
      if (performance.now() - t0 >= TILE_SLICE_MS) break;
      const job = tileJobs.get(b)!;
      tileJobs.delete(b);
      watch.unobserve(b);
      job();
    }
  });
  laidOut.observe(grid);
}

/** Draws a tile now (an edit, a selection), whether or not it was on screen yet. */
function paintNow(b: HTMLElement, kit: ScreenKit, cp: number, style: string, m: { asc: number; desc: number }): void {
  tileJobs.delete(b);
  tileWatch?.unobserve(b);
  paintTile(b, kit, cp, style, m);
}

function paintTile(b: HTMLElement, kit: ScreenKit, cp: number, style: string, m: { asc: number; desc: number }): void {
  const own = kit.glyph(cp, style);
  const st = kit.glyphs.status(cp);
  const pic = outlinePicture(kit.glyphs.peekIn(cp, style), m);
  b.classList.toggle('has', hasDrawing(own));
  b.classList.toggle('built', !hasDrawing(own) && !!pic);
  b.classList.toggle('waiting', st === 'waiting');
  const parts: Node[] = [pic ?? el('span', 'tile-ch', charOf(cp))];
  const note = own && typeof own.svg === 'string' ? drawingNote(kit, cp, style) : {};
  if (note.error || note.warning) {
    const bang = el('span', 'dw-bang', '!');
    bang.title = note.error ?? note.warning ?? '';
    parts.push(bang);
  }
  if (st === 'waiting') parts.push(el('span', 'dw-mark', 'waiting'));
  b.replaceChildren(...parts);
}

/** After an edit of the selected glyph: the change, its tile and its preview. */
function edited(kit: ScreenKit, cp: number, full = false): void {
  kit.change([cp]);
  if (full) {
    kit.redraw();
    return;
  }
  const t = document.querySelector<HTMLElement>(`.dw-grid .tile[data-cp="${cp}"]`);
  if (t) paintNow(t, kit, cp, kit.editStyle(), kit.api.metrics());
  const pv = document.getElementById('dwPreview');
  if (pv) pv.replaceWith(bigPreview(kit, cp));
  const w = document.getElementById('dwWidth');
  if (w) w.textContent = widthText(kit, cp);
}

const widthText = (kit: ScreenKit, cp: number): string => {
  const o = kit.glyphs.peekIn(cp, kit.editStyle());
  return o ? `Width ${Math.round(o.adv)}` : 'No outline yet';
};

function bigPreview(kit: ScreenKit, cp: number): SVGSVGElement {
  const m = kit.api.metrics();
  const o = kit.glyphs.peekIn(cp, kit.editStyle());
  const adv = o ? o.adv : 600;
  const w = Math.max(adv + 200, 800);
  const x0 = adv / 2 - w / 2;
  const pic = svgEl('svg', { id: 'dwPreview', class: 'dw-big', viewBox: `${Math.round(x0)} ${-(m.asc + 60)} ${Math.round(w)} ${m.asc - m.desc + 120}`, role: 'img' });
  pic.setAttribute('aria-label', `${charOf(cp)} between the lines`);
  for (const y of [m.asc, m.cap, m.x, 0, m.desc]) {
    pic.append(svgEl('line', { x1: x0, x2: x0 + w, y1: -y, y2: -y, class: y === 0 ? 'dw-base' : 'dw-line' }));
  }
  if (o) {
    for (const x of [0, adv]) pic.append(svgEl('line', { x1: x, x2: x, y1: -(m.asc + 40), y2: -(m.desc - 40), class: 'dw-adv' }));
    pic.append(svgEl('path', { d: contourPath(o.subs), class: 'dw-ink' }));
  }
  return pic;
}

function partLinks(kit: ScreenKit, cps: number[]): HTMLElement[] {
  return cps.map((p) => {
    const a = button(charOf(p), 'dw-link', () => {
      kit.project().sel = p;
      kit.project().filter = 'all';
      kit.project().group = '';
      kit.change([], { preview: false, redraw: true });
    });
    a.title = glyphName(p, kit.project() as ProjectLike);
    return a;
  });
}

function joinNodes(items: Node[], sep = ' '): Node[] {
  const out: Node[] = [];
  items.forEach((n, i) => {
    if (i) out.push(document.createTextNode(sep));
    out.push(n);
  });
  return out;
}

function fillPanel(panel: HTMLElement, kit: ScreenKit, list: number[]): void {
  const S = kit.project();
  if (!list.length) {
    panel.replaceChildren(el('p', 'muted', 'Pick at least one set of characters in step 3.'));
    return;
  }
  const cp = Number(S.sel);
  const style = kit.editStyle();
  const base = kit.baseStyle();
  const styles = styleList(S as ProjectLike);
  const st = styles.find((s) => s.key === style);
  const own = kit.glyph(cp, style);
  const status = kit.glyphs.status(cp);
  const out: HTMLElement[] = [];

  const head = el('div', 'dw-p-head');
  head.append(el('span', 'dw-p-ch', charOf(cp)));
  const facts = el('div', 'dw-p-facts');
  facts.append(el('b', 'dw-p-name', glyphName(cp, S as ProjectLike)), el('span', 'dw-p-cp', uPlus(cp)));
  const width = el('span', 'muted', widthText(kit, cp));
  width.id = 'dwWidth';
  facts.append(width);
  if (style !== base && st) facts.append(el('span', 'muted', st.name));
  head.append(facts);
  out.push(head);
  const pv = el('div', 'dw-pv');
  pv.append(bigPreview(kit, cp));
  out.push(pv);

  const lines = el('div', 'dw-p-lines');
  if (own && typeof own.svg === 'string') {
    const note = drawingNote(kit, cp, style);
    if (note.error) lines.append(el('p', 'msg bad', note.error));
    else if (note.warning) lines.append(el('p', 'msg warn', note.warning));
  }
  if (own && Array.isArray(own.hand) && own.hand.length) {
    const p = el('p', '', 'Drawn by hand. ');
    p.append(button('Open it in the drawing step', 'dw-link', () => drawIt(kit, cp)));
    lines.append(p);
  } else if (!hasDrawing(own) && style !== base && st && hasDrawing(kit.glyph(cp, base))) {
    const baseName = styles.find((s) => s.key === base)?.name ?? '';
    const changes: string[] = [];
    if (st.delta) changes.push(`outlines ${st.delta > 0 ? 'grown' : 'thinned'} by ${Math.abs(st.delta)}`);
    if (st.it && st.slant) changes.push(`slanted ${st.slant}°`);
    lines.append(el('p', '', `Generated from your ${baseName} drawing${changes.length ? ', ' + changes.join(' and ') : ''}. Add a drawing to replace it for ${st.name}.`));
  } else if (!hasDrawing(own) && (status === 'built' || status === 'waiting')) {
    const r = recipeOf(cp);
    const p = el('p');
    if (status === 'waiting') {
      const miss = kit.glyphs.missingParts(cp);
      p.append('This one builds itself once ', ...joinNodes(partLinks(kit, miss)), ` ${miss.length === 1 ? 'is' : 'are'} drawn.`);
    } else if (r) {
      p.append('Built from ', ...joinNodes(partLinks(kit, Array.from(new Set(partsOf(r))))), '. Change those drawings to change this one, or add a drawing to replace it.');
    }
    lines.append(p);
  } else if (!hasDrawing(own) && !recipeOf(cp)) {
    lines.append(el('p', 'muted', 'Draw it by hand in step 5, draw it on the template from step 4 and export an SVG, or copy it as SVG from your drawing app and paste the code.'));
  }
  out.push(lines);

  // ---- buttons ----
  const imp = importerOf(kit);
  const btns = el('div', 'dw-btns');
  btns.append(fileButton(typeof own?.svg === 'string' || hasDrawing(own) ? 'Replace drawing' : 'Add drawing', 'btn sm ink', false, async (files) => {
    let text = '';
    try {
      text = await files[0].text();
    } catch {
      kit.api.toast("This file isn't a readable SVG.");
      return;
    }
    if (imp.importOne(cp, text)) kit.redraw();
  }));
  btns.append(button('Paste SVG code', 'btn sm', () => {
    pasteOpen = !pasteOpen;
    fillPanel(panel, kit, list);
    if (pasteOpen) panel.querySelector<HTMLTextAreaElement>('textarea')?.focus();
  }));
  btns.append(button('Draw it', 'btn sm', () => drawIt(kit, cp)));
  if (own) {
    btns.append(twoTapButton('Remove', 'Tap again to remove', 'sm', () => {
      kit.setGlyph(cp, null, style);
      kit.redraw();
    }));
  }
  out.push(btns);
  if (pasteOpen) {
    const pb = el('div', 'field dw-paste');
    const ta = el('textarea', 'input');
    ta.rows = 5;
    ta.spellcheck = false;
    ta.setAttribute('aria-label', 'SVG code');
    ta.placeholder = '<svg …>';
    pb.append(ta, button('Use this code', 'btn sm ink', () => {
      if (imp.importOne(cp, ta.value)) {
        pasteOpen = false;
        kit.redraw();
      }
    }));
    out.push(pb);
  }

  // ---- placement of an imported drawing ----
  if (own && typeof own.svg === 'string') {
    const g = own;
    const projPlace = S.place === 'fit' ? 'fit' : 'template';
    const eff = (g.place ?? projPlace) === 'fit' ? 'fit' : 'template';
    const chips = el('div', 'dw-chips');
    chips.setAttribute('role', 'group');
    chips.setAttribute('aria-label', 'This drawing');
    const setPlace = (v: 'template' | 'fit'): void => {
      if (v === projPlace) delete g.place;
      else g.place = v;
      edited(kit, cp, true);
    };
    chips.append(chip('On the template', eff === 'template', () => setPlace('template')), chip('Not on the template', eff === 'fit', () => setPlace('fit')));
    out.push(chips);
    if (eff === 'fit') {
      const d = fitDefaults(cp);
      const fit = el('div', 'dw-fit');
      const lineSel = (label: string, field: 'bottom' | 'top', dflt: LineName): HTMLElement => {
        const f = el('label', 'dw-line-sel');
        const s = el('select', 'input');
        for (const [k, t] of LINES) {
          const o = el('option', '', t);
          o.value = k;
          s.append(o);
        }
        s.value = typeof g[field] === 'string' ? (g[field] as string) : dflt;
        s.addEventListener('change', () => {
          g[field] = s.value;
          edited(kit, cp);
        });
        f.append(label + ' ', s);
        return f;
      };
      fit.append(lineSel('From', 'bottom', d.bottom), lineSel('to', 'top', d.top));
      const size = Math.round((typeof g.size === 'number' ? g.size : d.size) * 100);
      fit.append(slider('Size', 10, 160, 5, size, (v) => { g.size = v / 100; edited(kit, cp); }, ' %'));
      fit.append(slider('Raise', -400, 600, 5, typeof g.raise === 'number' ? g.raise : d.raise, (v) => { g.raise = v; edited(kit, cp); }));
      out.push(fit);
    }
  }

  // ---- spacing of a glyph of its own ----
  if (hasDrawing(own)) {
    if (S.mono) {
      out.push(el('p', 'muted', `Every character is ${S.monoW ?? 600} wide, set in step 9.`));
    } else {
      const g = own;
      const side = typeof S.side === 'number' ? S.side : 50;
      const sp = el('div', 'dw-space');
      sp.append(
        slider('Space on the left', -100, 400, 5, typeof g.lsb === 'number' ? g.lsb : side, (v) => { g.lsb = v; edited(kit, cp); }),
        slider('Space on the right', -100, 400, 5, typeof g.rsb === 'number' ? g.rsb : side, (v) => { g.rsb = v; edited(kit, cp); }),
        button('Use the standard spacing and size', 'btn sm ghost', () => {
          for (const k of ['lsb', 'rsb', 'size', 'raise', 'bottom', 'top', 'place']) delete g[k];
          edited(kit, cp, true);
        }),
      );
      out.push(sp);
    }
  }
  panel.replaceChildren(...out);
}

/** Goes to the drawing step on this character, switching off skipping built characters when needed. */
function drawIt(kit: ScreenKit, cp: number): void {
  const S = kit.project();
  const d = S.draw;
  if (d) {
    d.cp = cp;
    if (d.skipBuilt && recipeOf(cp) && !S.glyphs?.[String(cp)]) d.skipBuilt = false;
  }
  kit.api.go(DRAW_STEP);
}

registerScreen(DRAWINGS_STEP, drawScreen);

// Dropping works on every step, once the engine has started.
const startDrop = (): void => {
  const kit = screenKit();
  if (kit) importerOf(kit);
};
if (screenKit()) startDrop();
else if (typeof document !== 'undefined') document.addEventListener('kernwell:ready', startDrop, { once: true });
