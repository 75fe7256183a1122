import { describe, expect, test } from 'vitest';
import { bank } from './bank';
import { study } from './study';

const ids = (key: 'type' | 'motion' | 'history'): string[] => bank.quiz[key].map((_q, i) => `q-${key}-${String(i + 1).padStart(2, '0')}`);
const all = [...ids('type'), ...ids('motion'), ...ids('history')];

describe('the daily bank', () => {
  test('90 questions in three lists, each with four different choices and a reason', () => {
    expect([bank.quiz.type.length, bank.quiz.motion.length, bank.quiz.history.length]).toEqual([48, 18, 24]);
    expect(all[0]).toBe('q-type-01');
    for (const [text, choices, why] of [...bank.quiz.type, ...bank.quiz.motion, ...bank.quiz.history]) {
      expect(text.trim().endsWith('?'), text).toBe(true);
      expect(new Set(choices.map((c) => c.trim().toLowerCase())).size, text).toBe(4);
      expect(why.length, text).toBeGreaterThan(10);
    }
    expect(new Set([...bank.quiz.type, ...bank.quiz.motion, ...bank.quiz.history].map((q) => q[0])).size).toBe(90);
  });

  test('the challenge table', () => {
    const row = (c: { kind: string; text: string; font: string; stems?: number; sec: number }): string => [c.kind, c.text, c.font, c.stems ?? '', c.sec].join(' ');
    const ch = bank.challenges;
    expect(ch.quick.map(row)).toEqual(['trace o display  8', 'trace a display  10', 'trace g display  11', 'trace s display  8', 'trace e display  8', 'trace n nib  10', 'trace 8 display  10']);
    expect(ch.steady.map(row)).toEqual(['space hamburgefonts display  180', 'trace practa display  45', 'space minimum display  150', 'trace type nib  60']);
    expect(ch.long.map(row)).toEqual(['minims nmui textura 8 120', 'trace abcdefghijklm display  150', 'space nnonnoonoo display  240']);
    expect(ch.master.map(row)).toEqual(['minims minimum textura 15 160', 'trace textura textura  90', 'space hamburgefontsiv textura  360']);
    expect(Object.entries(ch.personal).map(([g, c]) => `${g}: ${row(c)}`)).toEqual([
      'hand: trace aens display  40', 'blackletter: minims un textura 4 45', 'brand: space brand display  120', 'motion: trace w display  12', 'sell: trace bdpq display  40',
    ]);
    for (const c of [...ch.quick, ...ch.steady, ...ch.long, ...ch.master, ...Object.values(ch.personal)]) expect(c.title && c.how, c.text).toBeTruthy();
    for (const c of ch.master) expect(c.history, c.text).toBeTruthy();
    expect(bank.goals.map((g) => g.id)).toEqual(['hand', 'blackletter', 'brand', 'motion', 'sell']);
    expect(Object.keys(bank.tiers)).toEqual(['initiate', 'practitioner', 'master']);
    expect(Object.values(bank.tiers).map((t) => [t.target, t.time, t.guide])).toEqual([[80, 1.3, 'on'], [88, 1, 'fade'], [94, 0.75, 'flash']]);
    expect(bank.zen.words.length).toBe(15);
  });
});

describe('the study set', () => {
  test('52 terms in the four groups; every question is taught, and every taught id exists', () => {
    expect(study.terms.length).toBe(52);
    expect(new Set(study.terms.map((t) => t.id)).size).toBe(52);
    for (const t of study.terms) expect(study.groups).toContain(t.g);
    const taught = new Set(study.terms.flatMap((t) => t.q));
    for (const t of study.terms) for (const id of t.q) expect(all, `${t.id} teaches ${id}`).toContain(id);
    expect(all.filter((id) => !taught.has(id))).toEqual([]);
  });
});
