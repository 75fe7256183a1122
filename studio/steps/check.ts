// Step "Check": every base glyph looked over for faults and for lines it misses.
import './steps.css';
import { glyphName } from '../glyphs/names';
import type { GlyphRec, Outline, ProjectLike } from '../glyphs/types';
import { openDrawing } from './drawings';
import { button, charOf, el, outlinePicture, uPlus } from './kit-ui';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';

export const CHECK_STEP = 6;
export const MAX_ROWS = 300;
export const MAX_LINKS = 150;

export interface Finding { cp: number; level: 1 | 2; text: string }

const cps = (s: string): Set<number> => new Set(Array.from(s, (c) => c.codePointAt(0) as number));
const X_TOP = cps('acemnorsuvwxz');
const CAP_TOP = cps('BDEFHIKLMNPRTUVWXYZ');
const ON_BASE = cps('ABCDEFGHIKLMNOPRSTUVWXYZabcdefhiklmnorsuvwxz0123456789');

interface Lines { asc: number; cap: number; x: number; desc: number }

/** The checks of one outline (levels: 2 needs a fix, 1 is worth a look). */
export function outlineFindings(cp: number, o: Outline, m: Lines): Finding[] {
  const out: Finding[] = [];
  const r = Math.round;
  const top = r(o.top), bottom = r(o.bottom);
  if (o.mode !== 'fit') {
    const hand = o.mode === 'hand';
    if (X_TOP.has(cp) && Math.abs(o.top - m.x) > (hand ? 0.2 : 0.12) * m.x) {
      out.push({ cp, level: 1, text: `The top sits at ${top}; the x-height is ${r(m.x)}.` });
    }
    if (CAP_TOP.has(cp) && Math.abs(o.top - m.cap) > (hand ? 0.16 : 0.08) * m.cap) {
      out.push({ cp, level: 1, text: `The top sits at ${top}; the cap height is ${r(m.cap)}.` });
    }
    if (ON_BASE.has(cp) && Math.abs(o.bottom) > (hand ? 0.1 : 0.06) * m.cap) {
      out.push({ cp, level: 1, text: `The bottom sits at ${bottom}, not on the baseline.` });
    }
    if (o.top > 1.2 * m.asc) out.push({ cp, level: 1, text: `It reaches ${top}, well above the ascender. Lines of text may crowd it.` });
    if (o.bottom < 1.3 * m.desc) out.push({ cp, level: 1, text: `It drops to ${bottom}, well below the descender.` });
  }
  if (o.adv < 20) out.push({ cp, level: 1, text: 'It has almost no width, so it will overlap the next letter.' });
  return out;
}

export interface CheckResult {
  findings: Finding[];
  fix: number;
  look: number;
  /** parts the waiting characters need, in list order */
  parts: number[];
  waiting: number;
  todo: number[];
}

/** Checks every character's base glyph; waiting characters are skipped and their missing parts collected. */
export function runChecks(kit: ScreenKit): CheckResult {
  const P = kit.project() as ProjectLike;
  const base = kit.baseStyle();
  const m = kit.api.metrics();
  const findings: Finding[] = [];
  const parts = new Set<number>();
  const todo: number[] = [];
  let waiting = 0;
  for (const cp of kit.glyphs.charList()) {
    const st = kit.glyphs.status(cp);
    if (st === 'waiting') {
      waiting++;
      for (const p of kit.glyphs.missingParts(cp)) parts.add(p);
      continue;
    }
    if (st === 'todo') todo.push(cp);
    const g = kit.glyph(cp, base);
    if (g && typeof g.svg === 'string' && kit.reader) {
      const r = kit.reader.drawingOutline(String(cp), cp, g as GlyphRec, P);
      if (r.error) findings.push({ cp, level: 2, text: r.error });
      if (r.warning) findings.push({ cp, level: 2, text: r.warning });
      const open = r.parse?.open ?? 0;
      if (open > 0) findings.push({ cp, level: 1, text: `${open} open ${open === 1 ? 'shape was' : 'shapes were'} closed with a straight line. Check the edges look right.` });
      const segs = r.parse?.segments ?? 0;
      if (segs > 1500) findings.push({ cp, level: 1, text: `A very detailed outline, ${segs} points. It works, but simplifying it keeps the file small.` });
    }
    const o = kit.glyphs.outlineIn(cp, base);
    if (o) findings.push(...outlineFindings(cp, o, m));
  }
  const worst = new Map<number, number>();
  for (const f of findings) worst.set(f.cp, Math.max(worst.get(f.cp) ?? 0, f.level));
  let fix = 0, look = 0;
  for (const v of worst.values()) {
    if (v === 2) fix++;
    else look++;
  }
  const partList = Array.from(parts);
  return {
    findings: findings.filter((f) => f.level === 2).concat(findings.filter((f) => f.level === 1)),
    fix, look, parts: partList, waiting,
    todo: todo.filter((cp) => !parts.has(cp)),
  };
}

function links(kit: ScreenKit, list: number[]): Node[] {
  const out: Node[] = [];
  list.slice(0, MAX_LINKS).forEach((cp, i) => {
    if (i) out.push(document.createTextNode(' '));
    const b = button(charOf(cp), 'dw-link', () => openDrawing(kit, cp));
    b.title = glyphName(cp, kit.project() as ProjectLike);
    out.push(b);
  });
  if (list.length > MAX_LINKS) out.push(document.createTextNode(' and more'));
  return out;
}

function drawScreen(box: HTMLElement, kit: ScreenKit): void {
  const res = runChecks(kit);
  const c = kit.api.counts();
  const m = kit.api.metrics();
  const counts = el('div', 'ck-counts');
  for (const [n, label] of [[c.drawn, 'drawn'], [c.built, 'built from parts'], [c.todo, 'still to draw'], [res.fix, 'need a fix'], [res.look, 'worth a look']] as [number, string][]) {
    const k = el('div', 'ck-count card');
    k.append(el('b', '', String(n)), el('span', '', label));
    counts.append(k);
  }
  const out: HTMLElement[] = [counts];
  if (!res.findings.length) {
    out.push(el('p', 'msg', c.drawn > 0 ? 'Every drawing looks clean.' : "Add drawings in step 5 or 6 and they'll be checked here."));
  } else {
    const ul = el('ul', 'ck-list');
    const P = kit.project() as ProjectLike;
    const base = kit.baseStyle();
    for (const f of res.findings.slice(0, MAX_ROWS)) {
      const li = el('li', 'ck-row card');
      li.dataset.cp = String(f.cp);
      const pic = el('span', 'ck-pic');
      pic.append(outlinePicture(kit.glyphs.peekIn(f.cp, base), m) ?? el('span', 'tile-ch', charOf(f.cp)));
      const mid = el('div');
      const meta = el('div', 'ck-meta');
      meta.append(`${charOf(f.cp)} · ${glyphName(f.cp, P)} · ${uPlus(f.cp)} · `, el('span', 'ck-lvl-' + f.level, f.level === 2 ? 'needs a fix' : 'worth a look'));
      mid.append(el('p', 'ck-text', f.text), meta);
      li.append(pic, mid, button('Open', 'btn sm', () => openDrawing(kit, f.cp)));
      ul.append(li);
    }
    out.push(ul);
  }
  if (res.waiting && res.parts.length) {
    const p = el('p', 'ck-links');
    p.append(el('b', '', `${res.waiting} characters build themselves`), ' once these are drawn: ', ...links(kit, res.parts));
    out.push(p);
  }
  if (res.todo.length) {
    const p = el('p', 'ck-links');
    p.append(el('b', '', 'Not drawn yet:'), ' ', ...links(kit, res.todo));
    out.push(p);
  }
  box.replaceChildren(...out);
}

registerScreen(CHECK_STEP, drawScreen);
