import { describe, expect, it } from 'vitest';
import { newProject } from '../../shared/library/project';
import { MODES, agoWords, buildingWords, estimate, landingStep, learnPace, modeOf, modePatch, sketchPunctuation, steadyEstimate, timeWords, visitedSteps } from './modes';
import { createGlyphEngine } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';

describe('modes', () => {
  it('Sketch covers the capitals and nine marks, types lowercase with the capitals, one weight', () => {
    const p = { ...newProject(), also: { 65: [0x391] } };
    const patch = modePatch('sketch', p);
    expect(Object.entries(patch.sets!).filter(([, v]) => v).map(([k]) => k)).toEqual(['upper']);
    expect(patch.also!['65']).toEqual([0x391, 97]);
    expect(patch.also!['90']).toEqual([122]);
    expect(patch.fam).toMatchObject({ base: 400, weights: [400], italic: false });
    expect(patch.fmt).toMatchObject({ ttf: true, web: true, ufo: false });
    const chars = createGlyphEngine({ ...p, ...patch } as ProjectLike).charList();
    expect(chars).toHaveLength(35);
  });
  it('Draft drops only the mappings Sketch added, and the extras it added', () => {
    const p = { ...newProject() };
    Object.assign(p, modePatch('sketch', p));
    p.extra += 'ŋ';
    p.also!['65'].push(0x391);
    const d = modePatch('draft', p);
    expect(d.also).toEqual({ 65: [0x391] });
    expect(d.extra).toBe('ŋ');
    expect(d.fam).toMatchObject({ weights: [400, 700], italic: false });
  });
  it('Studio keeps Central European letters when on; Foundry turns them and UFO on', () => {
    const p = newProject();
    p.sets!.exta = true;
    p.fam!.weights = [400];
    const s = modePatch('studio', p);
    expect(s.sets!.exta).toBe(true);
    expect(s.fam).toMatchObject({ weights: [400, 700], italic: true });
    const f = modePatch('foundry', newProject());
    expect(f.sets!.exta).toBe(true);
    expect(f.fam!.weights).toEqual([300, 400, 700]);
    expect(f.fmt).toMatchObject({ ufo: true, hint: true });
  });
  it('Sketch punctuation is drawn with the project pen', () => {
    const p = newProject();
    p.draw!.tool = 'eraser';
    p.draw!.size = 80;
    const g = sketchPunctuation(p);
    expect(Object.keys(g).map(Number).sort((a, b) => a - b)).toEqual([33, 34, 39, 44, 45, 46, 58, 59, 63]);
    expect(g[46]).toEqual([{ tool: 'pen', size: 80, angle: 30, pts: [[0, 40]] }]);
    expect(g[44][1].pts).toHaveLength(9);
    expect(g[44][1].pts.at(-1)).toEqual([-36, -88]);
    expect(g[63][0].pts).toHaveLength(17);
    expect(g[34][1].pts[0]).toEqual([104, 700]);
  });
});

describe('the estimate', () => {
  it.each([
    [0, 'under a minute'], [59, 'under a minute'], [60, 'about 1 min'], [1500, 'about 25 min'],
    [3600, 'about 1 h'], [3600 + 22 * 60, 'about 1 h 20 min'], [7200 - 60, 'about 2 h'],
  ])('%d seconds read %j', (s, want) => expect(timeWords(s)).toBe(want));
  it('adds the steps ahead, half the current one, and the characters to draw', () => {
    const sketch = modeOf('sketch')!;
    expect(estimate(sketch, 4, 26, 9)).toBe('about 5 min to download'); // 40 + 26 × 9
    expect(estimate(sketch, 13, 0, 9)).toBe('Ready to download');
    const draft = modeOf('draft')!;
    expect(estimate(draft, 6, 0, 18)).toBe('about 6 min to download'); // 75 + 120 + 90 + 60
    expect(estimate(modeOf('foundry')!, 4, 3, 60)).toBe('3 characters to go');
    expect(estimate(modeOf('foundry')!, 4, 0, 60)).toBe('Every character drawn');
  });
  it('learns the pace only from one more letter drawn in 2 to 300 seconds', () => {
    expect(learnPace(10, { drawn: 3, at: 0 }, 4, 20000)).toBeCloseTo(14);
    expect(learnPace(10, { drawn: 3, at: 0 }, 5, 20000)).toBe(10);
    expect(learnPace(10, { drawn: 3, at: 0 }, 4, 1000)).toBe(10);
    expect(learnPace(10, { drawn: 3, at: 0 }, 4, 301000)).toBe(10);
    expect(learnPace(10, null, 4, 20000)).toBe(10);
  });
  it('words for the save pill and the building wait', () => {
    expect([10e3, 60e3, 300e3, 7200e3, 3 * 86400e3].map(agoWords)).toEqual(['just now', 'a minute ago', '5 minutes ago', '2 hours ago', '3 days ago']);
    expect([0, 1, 6, 13].map(buildingWords)).toEqual(['Building no styles. Patience.', 'Building one style. Patience.', 'Building six styles. Patience.', 'Building 13 styles. Patience.']);
    expect(MODES.map((m) => m.key)).toEqual(['sketch', 'draft', 'studio', 'foundry']);
  });
  it('holds the estimate steady while the person draws on one step', () => {
    const cases: [ReturnType<typeof steadyEstimate> | null, number, number, number, number][] = [
      [null, 300, 26, 4, 300], // first estimate shown as it is
      [{ sec: 300, todo: 26, step: 4 }, 420, 25, 4, 300], // a slow letter: no jump up
      [{ sec: 300, todo: 25, step: 4 }, 280, 24, 4, 280], // going down shows
      [{ sec: 300, todo: 24, step: 4 }, 420, 30, 4, 420], // characters added: the new one
      [{ sec: 300, todo: 0, step: 4 }, 420, 0, 5, 420], // another step: the new one
    ];
    for (const [prev, sec, todo, step, want] of cases) expect(steadyEstimate(prev, sec, todo, step).sec).toBe(want);
    expect(estimate(modeOf('sketch')!, 4, 25, 30, 200)).toBe('about 3 min to download');
  });
  it('lands a mode change where the person left off', () => {
    const draft = modeOf('draft')!.steps;
    const sketch = modeOf('sketch')!.steps;
    expect(landingStep(draft, 4, [0, 1, 4])).toBe(4);
    const missing = draft.find((s) => !sketch.includes(s) && s > sketch[0])!;
    const before = sketch.filter((s) => s < missing);
    expect(landingStep(sketch, missing, [before[0]])).toBe(before[0]);
    expect(landingStep(sketch, missing, [])).toBe(sketch[0]);
    expect(visitedSteps([4, 1, 'x', 4, -1, 2.5, 99, 0])).toEqual([0, 1, 4]);
    expect(visitedSteps('nope')).toEqual([]);
  });
});
