// A line of live text cut into the boxes that move: a box per character, or
// one box per run of a script that shapes its letters together (Arabic and
// the other right-to-left scripts, the scripts of India and South-East Asia),
// so that joining scripts keep their joins; spaces stay plain. The boxes come
// in the order the line shows them, by the bidirectional algorithm.
import { bidiLevels, needsBidi, visualOrder } from './bidi';

export interface TextBox {
  text: string;
  /** Its place in reading order, counting every box and space from 0. */
  index: number;
  space: boolean;
  /** Set right to left (an odd level): a run reads from the right, a bracket mirrors. */
  rtl: boolean;
}

export interface BoxedLine {
  /** The boxes in the order the line shows them, left to right. */
  boxes: TextBox[];
  /** The paragraph's direction. */
  rtl: boolean;
  /** Whether the boxes had to be reordered or joined into runs: the line needs its own ordering. */
  ordered: boolean;
}

// Scripts whose letters change shape with their neighbours, and the right-to-left ones.
const RUN_SCRIPT = /[\p{Script_Extensions=Arabic}\p{Script_Extensions=Hebrew}\p{Script_Extensions=Syriac}\p{Script_Extensions=Thaana}\p{Script_Extensions=Nko}\p{Script_Extensions=Mandaic}\p{Script_Extensions=Samaritan}\p{Script_Extensions=Mongolian}\p{Script_Extensions=Devanagari}\p{Script_Extensions=Bengali}\p{Script_Extensions=Gurmukhi}\p{Script_Extensions=Gujarati}\p{Script_Extensions=Oriya}\p{Script_Extensions=Tamil}\p{Script_Extensions=Telugu}\p{Script_Extensions=Kannada}\p{Script_Extensions=Malayalam}\p{Script_Extensions=Sinhala}\p{Script_Extensions=Thai}\p{Script_Extensions=Lao}\p{Script_Extensions=Tibetan}\p{Script_Extensions=Myanmar}\p{Script_Extensions=Khmer}]/u;
/** Marks and joiners stay with the run before them. */
const JOINS = /^[\p{M}\u200c\u200d]/u;

type Segmenter = new (l?: string, o?: { granularity: 'grapheme' }) => { segment(t: string): Iterable<{ segment: string }> };

/** Whole characters: an emoji or a letter with its marks is one. */
export function graphemes(text: string): string[] {
  const Seg = (Intl as { Segmenter?: Segmenter }).Segmenter;
  return Seg ? Array.from(new Seg(undefined, { granularity: 'grapheme' }).segment(text), (s) => s.segment) : Array.from(text);
}

/**
 * Cuts a line into boxes in the order it shows them. The direction is the
 * paragraph's: "ltr", "rtl", or "auto" for its first strong letter's.
 */
export function boxLine(text: string, direction: 'ltr' | 'rtl' | 'auto' = 'auto'): BoxedLine {
  // Reading order first: characters, with runs of a shaping script joined.
  const units: string[] = [];
  let inRun = false;
  for (const g of graphemes(text)) {
    const runChar = g !== ' ' && RUN_SCRIPT.test(g);
    if (inRun && (runChar || JOINS.test(g))) units[units.length - 1] += g;
    else units.push(g);
    inRun = runChar || (inRun && JOINS.test(g));
  }
  const joined = units.length !== graphemes(text).length;
  const rtlPara = direction === 'rtl';
  if (!joined && !needsBidi(text) && !rtlPara) {
    return { boxes: units.map((t, index) => ({ text: t, index, space: t === ' ', rtl: false })), rtl: false, ordered: false };
  }
  const cps = Array.from(text, (c) => c.codePointAt(0)!);
  const line = bidiLevels(cps, direction === 'auto' ? 'auto' : rtlPara ? 1 : 0);
  // Each box takes the lowest level among its characters (formatting characters aside).
  const levels: number[] = [];
  let at = 0;
  for (const u of units) {
    const n = Array.from(u).length;
    const own = line.levels.slice(at, at + n).filter((l) => l >= 0);
    levels.push(own.length ? Math.min(...own) : -1);
    at += n;
  }
  const boxes = visualOrder(levels).map((i) => ({ text: units[i], index: i, space: units[i] === ' ', rtl: levels[i] % 2 === 1 }));
  return { boxes, rtl: line.paragraph === 1, ordered: true };
}
