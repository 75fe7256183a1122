import { describe, expect, it } from 'vitest';
import { OPEN_FONTS } from '../../shared/openfonts/catalogue';
import {
  catalogue, isLoud, isText, kindOf, nameQuestion, pairScore, planPair, planSpot, spotLesson, spotLine, spotPoints, tallerOf, verdict,
  SPOT_STATS, PAIR_STATS,
} from './eye';
import type { RunEvent } from './types';

const all = catalogue(OPEN_FONTS);
const rec = (f: string) => all.find((r) => r.family === f)!;

describe('Spot the Font', () => {
  it('scores 19 for a right answer at 3 s, 10 from 12 s on', () => {
    expect(spotPoints(3000)).toBe(19);
    expect([12000, 20000, 0].map(spotPoints)).toEqual([10, 10, 22]);
  });

  it('asks serif-or-sans at 3 and 7, x-height at 5 and 9, names otherwise; never the blackletter', () => {
    expect(Array.from({ length: 10 }, (_, i) => kindOf(i + 1))).toEqual(['name', 'name', 'serif', 'name', 'xh', 'name', 'serif', 'name', 'xh', 'name']);
    expect(all.some((r) => r.style === 'blackletter')).toBe(false);
    expect(catalogue(undefined)).toEqual([]);
    expect(catalogue('fonts')).toEqual([]);
  });

  it('from the sixth question the wrong names share the main kind; families left out stay out', () => {
    for (let i = 0; i < 20; i++) {
      const q = nameQuestion(6, all, Math.random, rec('Inter'))!;
      expect(q.choices).toHaveLength(4);
      for (const c of q.choices) expect(rec(c).style.split(' ')[0]).toBe('sans');
    }
    const ex = new Set(all.filter((r) => r.family !== 'Lora' && r.style.startsWith('serif')).map((r) => r.family));
    for (let i = 0; i < 10; i++) {
      const q = planSpot(3, all, ex)!;
      expect(ex.has(q.f)).toBe(false);
      expect(q.answer).toBe(/^(serif|slab)/.test(rec(q.f).style) ? 'Serif' : 'Sans');
    }
  });

  it('an x-height pair within 6% is asked as a name question; the taller answers otherwise', () => {
    expect(tallerOf(0.5, 0.48)).toBeNull();
    expect(tallerOf(0.5, null)).toBeNull();
    expect(tallerOf(0.4, 0.5)).toBe(1);
    expect(tallerOf(0.55, 0.5)).toBe(0);
  });

  it('says the streak and a lesson', () => {
    expect([spotLine(3, true), spotLine(1, true), spotLine(0, false), spotLine(0, null)]).toEqual(['3 in a row.', 'Yes.', 'Not quite.', 'Time.']);
    expect(spotLesson({ n: 1, kind: 'name', f: 'EB Garamond', choices: [], answer: 'EB Garamond', families: [] }, rec('EB Garamond')))
      .toBe('EB Garamond, a book face from the sixteenth century, revived by Georg Duffner. Old style: round letters lean back, as if written with a tilted pen.');
  });

  it('measures a round and draws a bar a question', () => {
    const ev: RunEvent[] = [
      { type: 'q', t: 1, kind: 'name', ok: true, ms: 3000, f: 'Inter' },
      { type: 'q', t: 2, kind: 'serif', ok: true, ms: 1000, f: 'Lora' },
      { type: 'q', t: 3, kind: 'xh', ok: false, ms: 14000, f: 'Inter' },
    ];
    const of = (t: string) => ev.filter((e) => e.type === t);
    expect(SPOT_STATS.measures({ start: 0, keys: 0, back: 0, h: 0, events: ev }, 29, of)).toEqual({ right: 2, names: 1, secs: 6, streak: 2 });
    expect(SPOT_STATS.picture!({ score: 29, keys: 0, back: 0, dur: 3 }, of, { W: 640, H: 200 }).match(/<rect/g)).toHaveLength(3);
  });
});

describe('Pair Up', () => {
  it.each([
    ['a script headline over a serif text face', 'Great Vibes', 'EB Garamond', 97, 'Great Vibes has a voice made for a headline. A script over a serif: different shapes, so each does one job.'],
    ['a display face as the body loses 34', 'Inter', 'Abril Fatface', 60 - 34 + 0, 'Abril Fatface is made for big sizes; long reading in it tires the eye.'],
    ['the same family for both', 'Lora', 'Lora', 60 + 4 + 14 - 8, 'One family for both is safe, but gives the headline little to stand on. Both are serif text faces, so the headline hardly stands apart.'],
    ['two loud fonts', 'Pacifico', 'Permanent Marker', Math.max(18, 60 - 34 + 12 - 16), 'Permanent Marker is made for big sizes; long reading in it tires the eye. Pacifico has a voice made for a headline.'],
    ['a monospaced body, kept within 18', 'Inter', 'Space Mono', 18, 'Space Mono is made for big sizes; long reading in it tires the eye. Monospaced body text reads like code; lovely for a recipe card, slow for a story.'],
  ])('%s', (_n, h, b, score, reason) => {
    const r = pairScore(rec(h), rec(b));
    expect(r.score).toBe(score);
    expect(r.reason).toBe(reason);
  });

  it('plans two loud and two quiet headlines, three text bodies and one that is not', () => {
    for (let i = 0; i < 10; i++) {
      const p = planPair(all, new Set())!;
      expect(p.heads.filter((f) => isLoud(rec(f).style))).toHaveLength(2);
      expect(p.bodies.filter((f) => isText(rec(f).style))).toHaveLength(3);
    }
    expect(planPair(all.filter((r) => isText(r.style)), new Set())).toBeNull();
    expect([verdict(85), verdict(65), verdict(64)]).toEqual(['A good pairing.', 'It works.', 'They fight.']);
  });

  it('measures the pairings', () => {
    const ev: RunEvent[] = [{ type: 'pair', t: 1, s: 97, h: 'Great Vibes', b: 'EB Garamond' }, { type: 'pair', t: 2, s: 26, h: 'Inter', b: 'Oswald' }];
    const of = (t: string) => ev.filter((e) => e.type === t);
    expect(PAIR_STATS.measures({ start: 0, keys: 0, back: 0, h: 0, events: ev }, 123, of)).toEqual({ best: 97, good: 1, avg: 62 });
    expect(PAIR_STATS.picture!({ score: 123, keys: 0, back: 0, dur: 2 }, of, { W: 640, H: 200 })).toContain('Great Vibes + EB Garamond');
  });
});
