// How far below the top of a word's own box its baseline sits, per unit of
// size, as the stage and the web page set words: in a box of the normal line
// height. A font with a line gap puts half of it above its letters, so this
// is further down than the top of the letters' own boxes.
import type { DocFont } from '../docfonts/types';

const PROBE_SIZE = 200;

export function createBoxDrop(doc: () => Document | null = () => (typeof document !== 'undefined' ? document : null)) {
  const cache = new Map<string, number>();
  return function boxDrop(font: DocFont): number {
    const known = cache.get(font.family);
    if (known !== undefined) return known;
    const fallback = (Number(font.ot?.ascender) || 0) / (font.upm || 1000);
    const d = doc();
    if (!d?.body) return fallback;
    const span = d.createElement('span');
    span.setAttribute('aria-hidden', 'true');
    span.style.cssText = `position:absolute;left:-10000px;top:0;white-space:pre;line-height:normal;font-kerning:normal;font-family:${font.css};font-size:${PROBE_SIZE}px`;
    const mark = d.createElement('span');
    mark.style.cssText = 'display:inline-block;width:1px;height:0;vertical-align:baseline';
    span.append(d.createTextNode(font.cased('a')), mark);
    d.body.append(span);
    let value = fallback;
    try {
      const top = span.getBoundingClientRect().top;
      const at = (mark.getBoundingClientRect().top - top) / PROBE_SIZE;
      if (Number.isFinite(at) && at > 0) value = at;
    } finally {
      span.remove();
    }
    cache.set(font.family, value);
    return value;
  };
}
