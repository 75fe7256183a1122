import { describe, it, expect } from 'vitest';
import { upgradeProject, newProject, drawnCount } from './project';

describe('upgrading a stored project', () => {
  it('fills a new project\'s fields under the record\'s own', () => {
    const p = upgradeProject({ v: 3, name: 'Fern', side: 80, fam: { weights: [400, 700] } });
    expect(p).toMatchObject({ v: 3, name: 'Fern', side: 80, word: 250, lic: 'ofl', edit: '400' });
    expect(p.fam).toEqual(newProject().fam);
  });

  it.each([
    ['Bold', 700, '700'],
    ['Bold Italic', 700, '700'],
    ['Light', 300, '300'],
    ['Regular', 400, '400'],
    [undefined, 400, '400'],
  ])('an old record of style %s becomes one weight %i', (style, weight, edit) => {
    const p = upgradeProject({ style, sets: { upper: true } });
    expect(p.fam).toEqual({ base: weight, weights: [weight], italic: false, slant: 12, delta: {} });
    expect(p.edit).toBe(edit);
    expect('style' in p).toBe(false);
  });

  it('copies an old record\'s sets and turns typographic punctuation on with punctuation', () => {
    expect(upgradeProject({ sets: { upper: true, punct: true } }).sets).toEqual({ upper: true, punct: true, pim: true });
    expect(upgradeProject({ sets: { upper: true } }).sets).toEqual({ upper: true });
    // A current record keeps its own choice.
    expect(upgradeProject({ v: 3, sets: { punct: true } }).sets).toEqual({ punct: true });
  });

  it('repairs maps and lists of the wrong shape and merges the settings objects', () => {
    const p = upgradeProject({ v: 2, names: [1], also: 'x', over: null, custom: {}, kern: 'x', ligs: null, alts: 5, draw: { tool: 'nib' }, fmt: { ufo: true }, fam: { base: 500 } });
    expect([p.names, p.also, p.over]).toEqual([{}, {}, {}]);
    expect([p.custom, p.kern, p.ligs, p.alts]).toEqual([[], [], [], []]);
    expect(p.draw).toEqual({ ...newProject().draw, tool: 'nib' });
    expect(p.fmt).toEqual({ ttf: true, web: true, ufo: true, hint: true });
    expect(p.fam).toEqual({ ...newProject().fam, base: 500 });
    expect(p.v).toBe(3);
  });

  it('never changes the record it reads', () => {
    const stored = { style: 'Bold', sets: { punct: true }, names: [] as unknown[] };
    const before = JSON.stringify(stored);
    upgradeProject(stored);
    expect(JSON.stringify(stored)).toBe(before);
  });

  it('reads anything that is not an object as a new project', () => {
    expect(upgradeProject('junk')).toMatchObject({ v: 3, name: '', fam: { base: 400 } });
    expect(drawnCount(upgradeProject(null))).toBe(0);
  });
});
