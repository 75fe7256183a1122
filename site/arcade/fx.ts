// `PimFX`, the arcade's effects every game shares: a countdown, rolling
// digits, a word writing itself on, a word bursting apart and a ripple. Each
// rests on its last frame, and the moving ones step aside under reduced motion.
import { stillQuery } from '../practice/helpers';
import type { PimFXApi } from '../../types/game-stats';

/** The countdown's face, from the site's own files; waited for at most this long. */
export const COUNT_FAMILY = 'Fraunces';
export const FONT_WAIT = 1500;

export function createFX(win: Window = window): PimFXApi {
  const doc = win.document;
  const still = stillQuery();
  const reduced = (): boolean => !!still && still.matches;
  let fontReady: Promise<unknown> | null = null;

  /** Fraunces at its heaviest weight, loaded once; never waits more than 1.5 s. */
  function countFont(): Promise<unknown> {
    if (!fontReady) {
      const load = (async () => {
        try {
          const of = win.PimOpenFonts;
          if (of && typeof of.load === 'function') return await of.load(COUNT_FAMILY, 900);
        } catch { /* the fallback face */ }
        return false;
      })();
      fontReady = load;
    }
    return Promise.race([fontReady, new Promise((r) => win.setTimeout(r, FONT_WAIT))]);
  }

  function countdown(host: HTMLElement, options: { from?: number; beat?: number; go?: string } = {}): Promise<void> {
    const from = Math.max(1, Math.floor(Number(options.from ?? 3)) || 3);
    const beat = Number.isFinite(options.beat) && (options.beat as number) > 0 ? (options.beat as number) : reduced() ? 250 : 700;
    const go = typeof options.go === 'string' ? options.go : 'go.';
    const layer = doc.createElement('div');
    layer.className = 'fx-count';
    layer.setAttribute('role', 'status');
    layer.setAttribute('aria-live', 'assertive');
    layer.dataset.beat = String(beat);
    host.append(layer);
    const show = (text: string): HTMLElement => {
      layer.replaceChildren();
      const n = doc.createElement('span');
      n.className = 'fx-n';
      n.textContent = text;
      layer.append(n);
      if (!reduced() && typeof n.animate === 'function') {
        n.animate([
          { opacity: 0, transform: 'scale(1.3)', fontWeight: 150, offset: 0 },
          { opacity: 1, transform: 'scale(1)', fontWeight: 900, offset: 0.3 },
          { opacity: 1, transform: 'scale(1)', fontWeight: 900, offset: 0.8 },
          { opacity: 0, transform: 'scale(0.92)', fontWeight: 900, offset: 1 },
        ], { duration: beat, fill: 'both' });
      }
      return n;
    };
    return new Promise<void>((resolve) => {
      void countFont().then(() => {
        let n = from;
        const tick = (): void => {
          if (!layer.isConnected) {
            resolve();
            return;
          }
          if (n >= 1) {
            show(String(n));
            n--;
            win.setTimeout(tick, beat);
            return;
          }
          show(go);
          resolve();
          win.setTimeout(() => layer.remove(), beat * 0.8);
        };
        tick();
      });
    });
  }

  function odometer(el: HTMLElement, value: number): void {
    const next = String(value);
    const before = el.textContent ?? '';
    el.setAttribute('aria-label', next);
    if (before.length !== next.length || reduced() || !/^\d+$/.test(before)) {
      el.replaceChildren(...Array.from(next, (c) => digit(c, null)));
      return;
    }
    el.replaceChildren(...Array.from(next, (c, i) => digit(c, before[i] !== c ? before[i] : null)));
  }
  function digit(c: string, old: string | null): HTMLElement {
    const d = doc.createElement('span');
    d.className = 'fx-d';
    d.setAttribute('aria-hidden', 'true');
    const n = doc.createElement('span');
    n.className = 'fx-dn';
    n.textContent = c;
    d.append(n);
    if (old !== null) {
      // The old digit is drawn by the style sheet, so the element's text stays the number.
      d.dataset.old = old;
      d.classList.add('roll');
    }
    return d;
  }

  function writeOn(el: HTMLElement, text: string, cls = ''): void {
    const NS = 'http://www.w3.org/2000/svg';
    const svg = doc.createElementNS(NS, 'svg');
    svg.setAttribute('viewBox', '0 0 1000 120');
    svg.setAttribute('class', ('fx-write ' + cls).trim());
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', text);
    const t = doc.createElementNS(NS, 'text');
    t.setAttribute('x', '4');
    t.setAttribute('y', '92');
    t.textContent = text;
    svg.append(t);
    el.replaceChildren(svg);
    try {
      const len = (t as SVGTextContentElement).getComputedTextLength();
      if (len > 0) svg.setAttribute('viewBox', `0 0 ${Math.ceil(len + 8)} 120`);
    } catch { /* the full width */ }
    if (!reduced()) svg.classList.add('on');
  }

  function burst(host: HTMLElement, html: string, x: number, y: number, seam?: number): void {
    if (reduced()) return;
    const box = doc.createElement('div');
    box.className = 'fx-burst';
    box.setAttribute('aria-hidden', 'true');
    box.style.transform = `translate(${x}px, ${y}px)`;
    box.innerHTML = html;
    host.append(box);
    const letters = splitLetters(box);
    const rects = letters.map((l) => l.getBoundingClientRect());
    const left0 = box.getBoundingClientRect().left;
    const mid = typeof seam === 'number' && Number.isFinite(seam) ? seam : box.getBoundingClientRect().width / 2;
    const centers = rects.map((r) => r.left + r.width / 2 - left0);
    const cut = centers.filter((c) => c < mid).length;
    letters.forEach((l, i) => {
      const leftSide = i < cut;
      const dist = leftSide ? cut - i : i - cut + 1;
      const dx = (leftSide ? -1 : 1) * (18 + 12 * dist);
      const dy = -(26 + 14 * (i % 3));
      const rot = (leftSide ? -1 : 1) * (12 + 9 * dist);
      if (typeof l.animate === 'function') {
        l.animate([
          { transform: 'none', opacity: 1 },
          { transform: `translate(${dx}px, ${dy}px) rotate(${rot}deg)`, opacity: 0 },
        ], { duration: 700, delay: 18 * i, easing: 'cubic-bezier(0.16, 1, 0.3, 1)', fill: 'both' });
      }
    });
    win.setTimeout(() => box.remove(), 900);
  }

  /** The letters of an element: its child elements, with loose text split into one span a character. */
  function splitLetters(el: HTMLElement): HTMLElement[] {
    for (const node of [...el.childNodes]) {
      if (node.nodeType !== 3) continue;
      const frag = doc.createDocumentFragment();
      for (const ch of Array.from(node.textContent ?? '')) {
        const s = doc.createElement('span');
        s.textContent = ch;
        frag.append(s);
      }
      node.replaceWith(frag);
    }
    const out = [...el.children] as HTMLElement[];
    for (const l of out) l.classList.add('fx-l');
    return out;
  }

  function wave(el: HTMLElement): void {
    if (reduced()) return;
    const letters = splitLetters(el);
    letters.forEach((l, i) => {
      if (typeof l.animate !== 'function') return;
      l.animate([{ transform: 'none' }, { transform: 'translateY(-0.25em)' }, { transform: 'none' }], { duration: 520, delay: 40 * i, easing: 'ease-in-out' });
    });
  }

  return { countdown, odometer, writeOn, burst, wave, still };
}
