// What the missing-character benchmark runs, in Node and in the application:
// the editor's check over a 500-page document, against a bare walk over the
// same code points, with a house font parsed as the editor parses it.
import * as opentype from 'opentype.js';
import { findMissing, type HasFont } from '../../desktop/doc/format/logic';
import { casedWith, hasWith } from '../../desktop/docfonts/fonts';
import type { DocRecord, Layer, Paragraph } from '../../desktop/docs-store/types';
import type { OtFont } from '../../desktop/docfonts/types';

const WORDS = 'the pages run on by themselves while a person writes and every line finds its place again Ωmega жук'.split(' ');

/** A document of 2500 paragraphs of about 600 characters (some 500 Letter pages) and 300 text layers. */
export function bigDoc(): Pick<DocRecord, 'styles' | 'flow' | 'layers'> {
  const flow: Paragraph[] = [];
  for (let i = 0; i < 2500; i++) {
    let t = '';
    for (let k = 0; t.length < 600; k++) t += WORDS[(i * 7 + k) % WORDS.length] + ' ';
    flow.push(i % 50 === 49 ? { s: 'break' } : { s: i % 25 === 0 ? 'heading' : 'body', a: 'left', t });
  }
  const layers: Layer[] = [{ id: 'flow', kind: 'flow' }];
  for (let i = 0; i < 300; i++) {
    layers.push({ id: 'b' + i, kind: 'text', p: i % 500, x: 0, y: 0, w: 200, font: 'house:display', size: 24, lead: 1.1, a: 'left', t: WORDS.slice(i % 9, (i % 9) + 6).join(' '), color: null, opacity: 1, hidden: i % 10 === 0, motion: null });
  }
  const style = { font: 'house:display', size: 12, lead: 1.4, after: 0.6, color: null };
  return { styles: { title: style, heading: style, body: style }, flow, layers };
}

export function fontFrom(bytes: ArrayBuffer): HasFont {
  const ot = opentype.parse(bytes) as unknown as OtFont;
  return { name: 'Pim Display', has: (ch) => hasWith(ot, 'lower', ch), cased: (s) => casedWith('lower', s) };
}

/** Milliseconds per run (best of `runs`) of the check and of a bare walk over the same code points. */
export function measure(bytes: ArrayBuffer, runs = 7): { check: number; bare: number; found: number; points: number } {
  const doc = bigDoc();
  const font = fontFrom(bytes);
  const texts: string[] = [];
  for (const p of doc.flow) if (p.s !== 'break') texts.push(p.t as string);
  for (const l of doc.layers) if (l.kind === 'text' && !l.hidden) texts.push(l.t as string);
  let best = { check: Infinity, bare: Infinity };
  let found = 0;
  let points = 0;
  // Each timing runs five passes, so a coarse clock still tells them apart.
  const PASSES = 5;
  for (let r = 0; r < runs; r++) {
    let t0 = performance.now();
    for (let k = 0; k < PASSES; k++) {
      const m = findMissing(doc, () => font);
      found = [...m.values()].reduce((n, l) => n + l.length, 0);
    }
    const check = (performance.now() - t0) / PASSES;
    t0 = performance.now();
    let n = 0;
    for (let k = 0; k < PASSES; k++) for (const t of texts) for (const ch of t) if (ch !== '\u0000') n++;
    const bare = (performance.now() - t0) / PASSES;
    points = n / PASSES;
    best = { check: Math.min(best.check, check), bare: Math.min(best.bare, bare) };
  }
  return { ...best, found, points };
}
