// Characters composed from the outlines of other characters.
import { inkBounds, keepAdvance, mapContours, placeOutline } from './contours';
import type { Contour, Lines, Outline, Pt, Recipe } from './types';

const OGONEK = 0x02db;
const CEDILLA = 0x00b8;
const FRACTION_SLASH = 0x2044;
const SLASH = 0x2f;

const move = (subs: Contour[], dx: number, dy: number): Contour[] => mapContours(subs, (x, y) => [x + dx, y + dy]);
const scale = (subs: Contour[], s: number): Contour[] => mapContours(subs, (x, y) => [x * s, y * s]);
const rotate = (subs: Contour[], deg: number, cx: number, cy: number): Contour[] => {
  const a = (deg * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  return mapContours(subs, (x, y): Pt => [cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c]);
};

/** Builds the composite of a recipe; `part` gives a part's outline in the same style. */
export function buildComposite(
  recipe: Recipe,
  part: (cp: number) => Outline | null,
  lines: Lines,
  side: number,
): Outline | null {
  const built = (o: Outline | null): Outline | null => (o ? { ...o, kind: 'built', mode: 'hand' } : null);
  switch (recipe.kind) {
    case 'mark': {
      const b = part(recipe.base), m = part(recipe.mark);
      if (!b || !m) return null;
      let dx = (b.xMin + b.xMax) / 2 - (m.xMin + m.xMax) / 2;
      if (recipe.mark === OGONEK) dx = b.xMax - m.xMax;
      let dy = 0;
      if (recipe.mark !== CEDILLA && recipe.mark !== OGONEK && b.top > lines.x + 0.12 * lines.x) dy = b.top - lines.x;
      return built(keepAdvance([...b.subs, ...move(m.subs, dx, dy)], b.adv, 'built', 'hand'));
    }
    case 'caron': {
      const b = part(recipe.base), q = part(0x2019);
      if (!b || !q) return null;
      const dx = b.xMax + 30 - q.xMin, dy = b.top - q.top;
      const adv = Math.max(b.adv, Math.round(q.xMax + dx + side));
      return built(keepAdvance([...b.subs, ...move(q.subs, dx, dy)], adv, 'built', 'hand'));
    }
    case 'row': {
      const subs: Contour[] = [];
      let x = 0;
      for (const cp of recipe.list) {
        const o = part(cp);
        if (!o) return null;
        subs.push(...move(o.subs, x, 0));
        x += o.adv;
      }
      return built(keepAdvance(subs, x, 'built', 'hand'));
    }
    case 'sup': {
      const o = part(recipe.ch);
      if (!o) return null;
      return built(placeOutline(move(scale(o.subs, 0.6), 0, lines.cap - 0.6 * o.top), side, side, 'built', 'hand'));
    }
    case 'frac': {
      const n = part(recipe.num), d = part(recipe.den);
      const sl = part(FRACTION_SLASH) ?? part(SLASH);
      if (!n || !d || !sl) return null;
      const subs: Contour[] = [...move(scale(n.subs, 0.6), 0, lines.cap - 0.6 * n.top)];
      const sx = 0.6 * n.adv - sl.lsb / 2;
      subs.push(...move(sl.subs, sx, 0));
      const dx = sx + sl.adv - sl.lsb / 2 - sl.rsb / 2;
      subs.push(...move(scale(d.subs, 0.6), dx, 0));
      return built(placeOutline(subs, side, side, 'built', 'hand'));
    }
    case 'same': {
      const o = part(recipe.ch);
      if (!o) return null;
      return built(keepAdvance(o.subs, o.adv, 'built', 'hand'));
    }
    case 'stretch': {
      const o = part(recipe.ch);
      if (!o) return null;
      let target: number;
      if (recipe.target === 'plus') {
        const plus = part(0x2b);
        if (!plus) return null;
        target = plus.xMax - plus.xMin;
      } else target = recipe.target;
      const w = o.xMax - o.xMin;
      if (!(w > 0)) return null;
      const k = target / w;
      const subs = mapContours(o.subs, (x, y) => [o.xMin + (x - o.xMin) * k, y]);
      return built(placeOutline(subs, o.lsb, o.rsb, 'built', 'hand'));
    }
    case 'xf': {
      const o = part(recipe.ch);
      if (!o) return null;
      const bb = inkBounds(o.subs);
      if (!bb) return null;
      const cx = (bb.xMin + bb.xMax) / 2, cy = (bb.yMin + bb.yMax) / 2;
      let subs = o.subs;
      if (recipe.mode === 'mid') subs = move(subs, 0, lines.x / 2 - cy);
      else if (recipe.mode === 'top') subs = move(subs, 0, lines.cap - bb.yMax);
      else if (recipe.mode === 'top180') {
        subs = rotate(subs, 180, cx, cy);
        const nb = inkBounds(subs);
        subs = move(subs, 0, lines.cap - (nb ? nb.yMax : bb.yMax));
      } else subs = rotate(subs, 45, cx, cy);
      return built(placeOutline(subs, o.lsb, o.rsb, 'built', 'hand'));
    }
  }
}
