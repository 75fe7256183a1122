// The font previews on the page (an element with data-preview): a person's own
// words set in every card's font, the size readout and the note, lines fitted to
// their cards, the style chips with their count, and open families loaded from
// the product's own files only when their card comes near the screen.
import { graphemes, previewLine, previewNote, previewText, readCover } from './preview-text';
import { fitLines } from './fit';
import type { PimOpenFontsApi } from '../openfonts/types';

const doc = document;
export const NEAR_PX = 400;
export const REFIT_AFTER_MS = 120;
/** The longest text a preview sets: more is cut, at a whole character. */
export const TEXT_MAX = 240;

const openFonts = (): PimOpenFontsApi | null => (window as Window & { PimOpenFonts?: PimOpenFontsApi }).PimOpenFonts ?? null;
const openList = (): readonly { family: string }[] => {
  const l = (window as Window & { PIM_OPEN_FONTS?: unknown }).PIM_OPEN_FONTS;
  return Array.isArray(l) ? l : [];
};

interface Line { el: HTMLElement; card: HTMLElement; cover: Set<string>; name: string }

export function startPreview(box: HTMLElement): void {
  const field = box.querySelector<HTMLInputElement>('[data-pv-text]');
  const slider = box.querySelector<HTMLInputElement>('[data-pv-size]');
  const readout = box.querySelector<HTMLElement>('[data-pv-px]');
  const note = box.querySelector<HTMLElement>('[data-pv-note]');
  const fallback = box.getAttribute('data-default') || 'Handgloves';
  const lines: Line[] = [...box.querySelectorAll<HTMLElement>('[data-pv-line]')].map((el) => {
    const card = (el.closest('[data-style], [data-gf]') as HTMLElement | null) ?? el;
    return { el, card, cover: readCover(el.getAttribute('data-cover')), name: el.getAttribute('data-pv-name') || card.querySelector('h3')?.textContent?.trim() || 'This font' };
  });
  const size = (): number => {
    const v = Number(slider?.value);
    return Number.isFinite(v) && v > 0 ? v : 48;
  };

  let framed = false;
  const fitSoon = (): void => {
    if (framed) return;
    framed = true;
    requestAnimationFrame(() => { framed = false; fitLines(lines.map((l) => l.el), size()); });
  };

  const render = (): void => {
    const text = graphemes(previewText(field?.value, fallback)).slice(0, TEXT_MAX).join('');
    let lowered = false;
    const missing: [string, string[]][] = [];
    for (const l of lines) {
      const out = previewLine(text, l.cover);
      lowered ||= out.lowered;
      if (out.missing.length) missing.push([l.name, out.missing]);
      l.el.replaceChildren(...out.parts.map((p) => {
        if (!p.faint) return doc.createTextNode(p.text);
        const s = doc.createElement('span');
        s.className = 'pv-miss';
        s.textContent = p.text;
        return s;
      }));
    }
    if (readout) readout.textContent = size() + ' px';
    if (note) {
      const t = previewNote(lowered, missing);
      note.textContent = t;
      note.hidden = !t;
    }
    fitSoon();
  };

  field?.addEventListener('input', render);
  slider?.addEventListener('input', render);
  render();
  doc.fonts?.ready.then(fitSoon, () => undefined);
  try {
    const ro = new ResizeObserver(fitSoon);
    ro.observe(box);
  } catch { /* without resize observing, the window's resize refits */ }
  addEventListener('resize', fitSoon);

  startChips(box);
  startOpenFamilies(box, fitSoon);
}

/** The style chips: "all", or the cards whose style words hold the chip's. */
export function startChips(box: HTMLElement): void {
  const chips = [...box.querySelectorAll<HTMLButtonElement>('[data-chip]')];
  const count = box.querySelector<HTMLElement>('[data-pv-count]');
  const cards = [...box.querySelectorAll<HTMLElement>('[data-style]')];
  const choose = (word: string): void => {
    let n = 0;
    for (const c of cards) {
      const on = word === 'all' || (c.getAttribute('data-style') ?? '').split(/\s+/).includes(word);
      c.hidden = !on;
      if (on) n++;
    }
    for (const b of chips) b.setAttribute('aria-pressed', String(b.getAttribute('data-chip') === word));
    if (count) count.textContent = n === 0 ? 'Nothing in this style yet. Draw the first one.' : `${n} ${n === 1 ? 'font' : 'fonts'}`;
    window.dispatchEvent(new Event('resize'));
  };
  chips.forEach((b) => b.addEventListener('click', () => choose(b.getAttribute('data-chip') || 'all')));
  if (chips.length || count) choose(chips.find((b) => b.getAttribute('aria-pressed') === 'true')?.getAttribute('data-chip') || 'all');
}

/**
 * Open families load only when their card comes within 400 pixels of the
 * screen, once each, and only when the family is one the product ships: never
 * a name typed or stored. The lines are fitted again 120 ms after the last arrival.
 */
export function startOpenFamilies(box: HTMLElement, refit: () => void): void {
  const cards = [...box.querySelectorAll<HTMLElement>('[data-gf]')];
  if (!cards.length) return;
  const known = new Set(openList().map((r) => r.family));
  const asked = new Set<string>();
  let timer = 0;
  const arrived = (): void => {
    clearTimeout(timer);
    timer = window.setTimeout(refit, REFIT_AFTER_MS);
  };
  const load = (card: HTMLElement): void => {
    const family = card.getAttribute('data-gf') ?? '';
    if (asked.has(family)) return;
    asked.add(family);
    const api = openFonts();
    const say = (ok: boolean): void => {
      card.toggleAttribute('data-gf-failed', !ok);
      const fail = card.querySelector<HTMLElement>('[data-gf-note]');
      if (fail) {
        fail.textContent = ok ? '' : `${family} didn't load, so the text face stands in.`;
        fail.hidden = ok;
      }
      arrived();
    };
    if (!api || !known.has(family) || !api.has(family)) { say(false); return; }
    card.querySelectorAll<HTMLElement>('[data-pv-line]').forEach((l) => { l.style.fontFamily = `"${family}", var(--font-ui)`; });
    api.load(family).then(say, () => say(false));
  };
  const io = new IntersectionObserver((entries) => {
    for (const e of entries) {
      if (!e.isIntersecting) continue;
      io.unobserve(e.target);
      load(e.target as HTMLElement);
    }
  }, { rootMargin: `${NEAR_PX}px 0px` });
  cards.forEach((c) => io.observe(c));
}
