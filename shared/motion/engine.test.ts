import { describe, expect, it } from 'vitest';
import { createMotion, fmt, installMotion, keyframes, nibPathData, pathData, pct, scrubAt, replayAll, timingPlan } from './engine';
import { DISPLAY, NIB, STROKES_FILE, TEXTURA } from './fixtures/fonts';
import { PROJECT } from './fixtures/project';
import { strokesFileSource } from './sources';

const scope = () => ({ PIM_GLYPHS: DISPLAY, PIM_NIB: NIB, PIM_TEXTURA: TEXTURA });
const engine = () => createMotion(scope());

const count = (s: string, part: string) => s.split(part).length - 1;

describe('the interface', () => {
  it('holds its members in order and lists presets and easings in picker order', () => {
    const M = engine();
    expect(Object.keys(M)).toEqual(['still', 'PRESETS', 'EASE', 'layout', 'svg', 'svgSteps', 'css', 'scrub', 'replay', 'pimSource', 'houseSource', 'studioSource']);
    expect(Object.entries(M.PRESETS).map(([k, p]) => [k, p.name, p.strokes, p.loopable, p.html])).toEqual([
      ['write', 'Write on', true, false, false],
      ['ink', 'Ink', true, false, false],
      ['weight', 'Weight', true, true, false],
      ['wave', 'Wave', undefined, true, true],
      ['bounce', 'Bounce', undefined, false, true],
      ['rise', 'Rise', undefined, false, true],
      ['type', 'Typewriter', undefined, false, true],
    ]);
    expect(M.EASE).toEqual({ smooth: 'cubic-bezier(.2,.7,.2,1)', snappy: 'cubic-bezier(.6,0,.1,1)', springy: 'cubic-bezier(.3,1.55,.5,1)', linear: 'linear' });
  });

  it('is published once on a window, keeping its counter', () => {
    const win: Record<string, unknown> = scope();
    const a = installMotion(win);
    expect(win.PimMotion).toBe(a);
    a.still(a.layout('l'));
    expect(installMotion(win)).toBe(a);
    expect(a.still(a.layout('l'))).toContain('class="kwm kwm2"');
  });
});

describe('layout', () => {
  it('lays hello world out in Pim Display: ten letters, the space a word wide and not a letter', () => {
    const M = engine();
    const L = M.layout('hello world');
    expect(L.letters.map((l) => l.ch).join('')).toBe('helloworld');
    expect(L.letters.map((l) => [l.x, l.adv])).toEqual([
      [0, 484], [484, 504], [988, 164], [1152, 164], [1316, 504],
      [2040, 604], [2644, 504], [3148, 424], [3572, 164], [3736, 484],
    ]);
    expect(L.width).toBe(4220);
    expect([L.pen, L.nib, L.m.asc, L.missing]).toEqual([104, null, 760, []]);
    // Strokes start half a pen and the left room in, y pointing down.
    expect(L.letters[2].strokes).toEqual([[[988 + 30 + 52, -708], [988 + 30 + 52, -52]]]);
    expect(M.svg(L).html).toContain('aria-label="helloworld"');
  });

  it('falls back to Pim Display without a source, and keeps trailing spaces in the width', () => {
    const M = engine();
    expect(M.layout('l  ').width).toBe(164 + 440);
    expect(M.layout('l', null).letters).toHaveLength(1);
    const bare = createMotion({}).layout('hi there');
    expect([bare.letters.length, bare.missing]).toEqual([0, ['h', 'i', 't', 'e', 'r']]);
  });

  it('lists each missing character once, in the order first met, and lays out the rest', () => {
    const L = engine().layout('hé?lé?l');
    expect(L.missing).toEqual(['é', '?']);
    expect(L.letters.map((l) => l.ch).join('')).toBe('hll');
  });

  it('lays fixed-advance fonts out by their advances, moved right by the offset', () => {
    const M = engine();
    const L = M.layout('Til', M.houseSource('textura'));
    expect(L.letters.map((l) => [l.ch, l.x, l.adv])).toEqual([['T', 0, 983], ['i', 983, 166], ['l', 1149, 166]]);
    expect(L.letters[1].strokes[0][0]).toEqual([983 + 87 - 73, -469]);
    expect(L.nib).toEqual({ w: 135, angle: 40 });
  });

  it('takes whole code points, so a character outside the basic plane is one missing character', () => {
    expect(engine().layout('l𝒜l').missing).toEqual(['𝒜']);
  });
});

describe('path data', () => {
  it('rounds to one decimal, half up, without trailing zeros', () => {
    const table: Array<[Array<[number, number]>, string]> = [
      [[[82, -708], [82, -52]], 'M82 -708L82 -52'],
      [[[1.25, -3.04]], 'M1.3 -3h0.1'],
      [[[-1.25, 0.04], [2.96, -0.05], [10.149, 3]], 'M-1.2 0L3 0L10.1 3'],
      [[[-0.04, 15.25]], 'M0 15.3h0.1'],
      [[[1, 2], [1, 2]], 'M1 2L1 2'],
    ];
    for (const [pts, d] of table) expect(pathData(pts)).toBe(d);
    expect([fmt(-0.01), fmt(12345.65), fmt(0.1 + 0.2)]).toEqual(['0', '12345.7', '0.3']);
  });
});

describe('timing plan', () => {
  const M = engine();
  const hit = M.layout('hit');

  it('writes on stroke by stroke, each overlapping the start of the next', () => {
    const plan = timingPlan(hit, { preset: 'write', duration: 1600, stagger: 60, loop: false });
    const per = 1600 / 6;
    const want: Array<[number, number, number]> = [[0, 0, 0], [0, 1, 1], [1, 0, 2], [1, 1, 3], [2, 0, 4], [2, 1, 5]];
    expect(plan.items).toHaveLength(6);
    plan.items.forEach((it, n) => {
      const [i, k, j] = want[n];
      expect([it.i, it.k]).toEqual([i, k]);
      expect(it.s).toBeCloseTo(j * per + i * 60, 6);
      expect(it.d).toBeCloseTo(306.67, 2);
    });
    expect(plan.end).toBeCloseTo(1760, 6);
  });

  it('steps the typewriter by the stagger, 90 when it is 0, never under 40', () => {
    for (const [stagger, step] of [[0, 90], [20, 40], [40, 40], [100, 100]]) {
      const plan = timingPlan(hit, { preset: 'type', duration: 1600, stagger, loop: false });
      expect(plan.items.map((it) => [it.s, it.d])).toEqual([[0, 1], [step, 1], [2 * step, 1]]);
    }
  });

  it('loops with a rest only where the last frame is not the first, and never for the typewriter', () => {
    const table: Array<[string, boolean, number, boolean]> = [
      ['write', true, 1760 + 1100, true],
      ['write', false, 1760, false],
      ['ink', true, 1720 + 1100, true],
      ['weight', true, 1720, true],
      ['wave', true, 1720, true],
      ['bounce', true, 1720 + 1100, true],
      ['type', true, 121, false],
      ['spin', true, 1720 + 1100, true],
    ];
    for (const [preset, loop, T, loops] of table) {
      const plan = timingPlan(hit, { preset, duration: 1600, stagger: 60, loop });
      expect([plan.T, plan.loop], preset).toEqual([expect.closeTo(T, 6), loops]);
      const r = M.svg(hit, { preset, loop });
      expect(r.loop).toBe(loops);
      expect(r.duration).toBe(Math.round(T));
      if (preset !== 'spin') expect(r.html).toContain(`ms linear ${loops ? 'infinite' : '1'} both"`);
    }
  });
});

describe('percentages and keyframes', () => {
  it('write times as percentages of the cycle with two decimals, clamped', () => {
    const table: Array<[number, number, string]> = [
      [0, 100, '0.00%'],
      [1, 3, '33.33%'],
      [2, 3, '66.67%'],
      [593.3333333, 1760, '33.71%'],
      [1, 8, '12.50%'],
      [0.125, 1, '12.50%'],
      [0.00125, 1, '0.13%'],
      [250, 100, '100.00%'],
      [-5, 100, '0.00%'],
    ];
    for (const [v, T, s] of table) expect(pct(v, T), `${v}/${T}`).toBe(s);
  });

  it('shape only the first stretch with the easing', () => {
    expect(keyframes('kwm1k0', 100, 200, 'opacity:0', [[0.5, 'opacity:.5']], 'opacity:1', 'linear', 400)).toBe(
      '@keyframes kwm1k0{0%{opacity:0}25.00%{opacity:0;animation-timing-function:linear}50.00%{opacity:.5}75.00%{opacity:1}100%{opacity:1}}',
    );
  });

  it('give each preset its frames, in the font own units', () => {
    const M = engine();
    const L = M.layout('l');
    const frames = (preset: string) => {
      const html = M.svg(L, { preset, duration: 1000, stagger: 0, ease: 'linear' }).html;
      return html.slice(html.indexOf('@keyframes'), html.indexOf('}}') + 2).replace(/^@keyframes kwm\w+/, '');
    };
    const table: Array<[string, string]> = [
      ['write', '{0%{stroke-dashoffset:1}0.00%{stroke-dashoffset:1;animation-timing-function:linear}100.00%{stroke-dashoffset:0}100%{stroke-dashoffset:0}}'],
      ['ink', '{0%{stroke-width:0;opacity:0}0.00%{stroke-width:0;opacity:0;animation-timing-function:linear}12.00%{opacity:1}60.00%{stroke-width:127px}100.00%{stroke-width:104px;opacity:1}100%{stroke-width:104px;opacity:1}}'],
      ['weight', '{0%{stroke-width:104px}0.00%{stroke-width:104px;animation-timing-function:linear}50.00%{stroke-width:156px}100.00%{stroke-width:104px}100%{stroke-width:104px}}'],
      ['wave', '{0%{transform:none}0.00%{transform:none;animation-timing-function:linear}50.00%{transform:translateY(-218px)}100.00%{transform:none}100%{transform:none}}'],
      ['bounce', '{0%{transform:translateY(-684px);opacity:0}0.00%{transform:translateY(-684px);opacity:0;animation-timing-function:linear}10.00%{opacity:1}55.00%{transform:translateY(0) scale(1.1,.86)}78.00%{transform:scale(.97,1.05)}100.00%{transform:none;opacity:1}100%{transform:none;opacity:1}}'],
      ['rise', '{0%{transform:translateY(260px);opacity:0}0.00%{transform:translateY(260px);opacity:0;animation-timing-function:linear}100.00%{transform:none;opacity:1}100%{transform:none;opacity:1}}'],
    ];
    for (const [preset, want] of table) expect(frames(preset), preset).toBe(want);
  });
});

describe('the SVG', () => {
  it('writes a one-letter word exactly', () => {
    const M = engine();
    expect(M.svg(M.layout('l')).html).toBe(
      '<svg viewBox="-104 -920 372 1230" class="kwm kwm1" role="img" aria-label="l"><style>' +
        '.kwm1{overflow:visible}.kwm1 .L{transform-box:fill-box;transform-origin:50% 100%}.kwm1 .S{stroke-dasharray:1;stroke-dashoffset:0}' +
        '@keyframes kwm1k0{0%{stroke-dashoffset:1}0.00%{stroke-dashoffset:1;animation-timing-function:cubic-bezier(.2,.7,.2,1)}100.00%{stroke-dashoffset:0}100%{stroke-dashoffset:0}}' +
        '@media (prefers-reduced-motion:reduce){.kwm1 *{animation:none!important}}</style>' +
        '<g fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round">' +
        '<g class="L" data-i="0" stroke-width="104"><path class="S" data-k="0" pathLength="1" style="animation:kwm1k0 1840ms linear 1 both" d="M82 -708L82 -52"/></g></g></svg>',
    );
  });

  it('numbers its ids across the page in base 36, the still included', () => {
    const M = engine();
    const L = M.layout('l');
    const ids: string[] = [];
    for (let n = 0; n < 11; n++) ids.push(/class="kwm (\w+)"/.exec(n === 3 ? M.still(L) : M.svg(L).html)![1]);
    expect(ids).toEqual(['kwm1', 'kwm2', 'kwm3', 'kwm4', 'kwm5', 'kwm6', 'kwm7', 'kwm8', 'kwm9', 'kwma', 'kwmb']);
  });

  it('sets each plan item on what it moves (the stroke for write on, else the letter), in plan order', () => {
    const M = engine();
    const hit = M.layout('hit');
    const write = M.svg(hit).html;
    // Each letter's group, and each stroke's path in it with the animation it plays.
    const played = (html: string) =>
      [...html.matchAll(/<g class="L" data-i="(\d)" stroke-width="\d+"(?: style="animation:(\w+)[^"]*")?>(.*?)<\/g>/g)].map((g) => [
        g[1],
        g[2] ?? '',
        [...g[3].matchAll(/data-k="(\d)" pathLength="1"(?: style="animation:(\w+))?/g)].map((p) => p[1] + ' ' + (p[2] ?? '')).join(', '),
      ]);
    expect(played(write)).toEqual([
      ['0', '', '0 kwm1k0, 1 kwm1k1'],
      ['1', '', '0 kwm1k2, 1 kwm1k3'],
      ['2', '', '0 kwm1k4, 1 kwm1k5'],
    ]);
    expect(write).toContain('style="animation:kwm1k2 1760ms linear 1 both"');
    // The third stroke starts at 2 × 266.67 + 60 ms of a 1760 ms cycle and ends 306.67 ms later.
    expect(write).toContain('@keyframes kwm1k2{0%{stroke-dashoffset:1}33.71%{stroke-dashoffset:1;');
    expect(write).toContain('51.14%{stroke-dashoffset:0}100%');
    const wave = M.svg(hit, { preset: 'wave' }).html;
    expect(count(wave, '@keyframes')).toBe(3);
    expect(played(wave)).toEqual([
      ['0', 'kwm2k0', '0 , 1 '],
      ['1', 'kwm2k1', '0 , 1 '],
      ['2', 'kwm2k2', '0 , 1 '],
    ]);
    expect(wave).toContain('<g class="L" data-i="2" stroke-width="104" style="animation:kwm2k2 1720ms linear 1 both">');
  });

  it('keeps the style sheet to the same few rules however long the word: styling it costs the same for every letter', () => {
    const M = engine();
    // Rules other than keyframes are matched against every letter; one per letter would cost the square of the length.
    const rules = (html: string) => {
      const sheet = /<style>(.*)<\/style>/.exec(html)![1].replace(/@keyframes \w+\{(?:[^{}]*\{[^{}]*\})*[^{}]*\}/g, '');
      return count(sheet, '{');
    };
    for (const preset of ['write', 'ink', 'wave', 'type']) {
      const short = rules(M.svg(M.layout('hello'), { preset }).html);
      expect(rules(M.svg(M.layout('hello'.repeat(40)), { preset }).html), preset).toBe(short);
    }
  });

  it('reads an unknown ease as smooth, and gives an unknown preset no keyframes', () => {
    const M = engine();
    const L = M.layout('hi');
    expect(M.svg(L, { ease: 'wobbly' }).html).toContain('animation-timing-function:cubic-bezier(.2,.7,.2,1)');
    const spin = M.svg(L, { preset: 'spin' });
    expect(count(spin.html, '@keyframes')).toBe(0);
    expect(spin.html).toContain('.S{stroke-dasharray:1;stroke-dashoffset:0}@media');
    expect(spin.duration).toBe(1660);
  });

  it('widens the top margin for bounce, and for letters that reach higher than the margin', () => {
    const M = engine();
    const L = M.layout('hello world');
    expect(M.svg(L).html).toContain('viewBox="-104 -920 4428 1230"');
    expect(M.svg(L, { preset: 'bounce' }).html).toContain('viewBox="-104 -1300 4428 1610"');
    const textura = M.houseSource('textura');
    expect(M.svg(M.layout('io', textura)).html).toContain('viewBox="-135 -940 ');
    const vb = /viewBox="(\S+) (\S+) (\S+) (\S+)"/.exec(M.svg(M.layout('To', textura)).html)!.slice(1).map(Number);
    // T reaches 1466 with half its nib's slanted edge and a thin pen above that.
    expect(-vb[1]).toBeGreaterThan(1466 + 67.5 * Math.sin((40 * Math.PI) / 180) + 14.5);
    expect(vb[1] + vb[3]).toBe(286 + 80);
  });

  it('writes each broad-nib stroke as one path of thin pens side by side along the nib edge, each one unit of its length', () => {
    const M = engine();
    const nib = M.houseSource('nib')!;
    const i = M.layout('i', nib);
    const html = M.svg(i).html;
    // One path per stroke: the stem and the drop.
    expect(count(html, '<path ')).toBe(2);
    expect(html).toContain('stroke-width="26"');
    const stem = /<path class="S" data-k="0" pathLength="(\d+)"[^>]* d="([^"]+)"/.exec(html)!;
    const copies = stem[2].split('M').slice(1);
    // 30 pens, at most a sixth of a pen apart, so their round ends merge into the nib's straight edge.
    expect(Number(stem[1])).toBe(30);
    expect(copies).toHaveLength(30);
    const starts = copies.map((c) => c.split('l')[0].split(' ').map(Number));
    const tails = new Set(copies.map((c) => c.slice(c.indexOf('l'))));
    expect(tails.size, 'every pen writes the same stroke').toBe(1);
    const [x0, y0] = i.letters[0].strokes[0][0];
    expect(starts[0][0]).toBeCloseTo(x0 - 61 * Math.cos(Math.PI / 6), 0);
    expect(starts[0][1]).toBeCloseTo(y0 + 61 * Math.sin(Math.PI / 6), 0);
    expect(starts[29][0]).toBeCloseTo(x0 + 61 * Math.cos(Math.PI / 6), 0);
    const gaps = starts.slice(1).map((p, k) => Math.hypot(p[0] - starts[k][0], p[1] - starts[k][1]));
    expect(Math.max(...gaps)).toBeLessThanOrEqual(26 / 6 + 0.2);
    // The drop is one touch of every pen.
    expect(/data-k="1"[^>]* d="([^"]+)"/.exec(html)![1].split('h0.1').length - 1).toBe(30);
    // Dashed only while written: whole at rest, so renderers that do not play it draw it quickly.
    expect(html).toContain('.S{stroke-dashoffset:0}');
    expect(html).toContain('{0%{stroke-dasharray:1 2;stroke-dashoffset:1}');
    expect(M.svg(i, { preset: 'ink' }).html).not.toContain('dasharray');
    const textura = M.svg(M.layout('i', M.houseSource('textura'))).html;
    expect(textura).toContain('stroke-width="29"');
    expect(textura).toContain('pathLength="29"');
  });

  it('keeps every pen of a nib stroke on the stroke, rounded once, so the copies have the same length', () => {
    const stroke: Array<[number, number]> = [[0.04, 0.06], [10.26, -3.34], [20.15, 7.75]];
    const d = nibPathData(stroke, [[-1.05, 2.02], [1.05, -2.02]]);
    expect(d).toBe('M-1 2.1l10.3 -3.4 9.9 11.1M1.1 -2l10.3 -3.4 9.9 11.1');
    expect(nibPathData([[5, 5]], [[0, 0], [1, 1]])).toBe('M5 5h0.1M6 6h0.1');
  });

  it('gives the typewriter a caret that rests after the last letter and blinks', () => {
    const M = engine();
    const r = M.svg(M.layout('hi'), { preset: 'type', stagger: 0 });
    // h is 484 wide and i 164: the caret jumps to 484 at 0 ms and to 648 at 90 ms of a 91 ms cycle.
    expect(r.html).toContain(
      '<g class="caret" transform="translate(648)"><rect x="42" y="-760" width="62" height="852" rx="31" fill="currentColor" stroke="none"/></g></svg>',
    );
    expect(r.html).toContain(
      '@keyframes kwm1c{0%{transform:translateX(0);animation-timing-function:step-end}0.00%{transform:translateX(484px);animation-timing-function:step-end}98.90%{transform:translateX(648px);animation-timing-function:step-end}100%{transform:translateX(648px)}}' +
        '.kwm1 .caret{animation:kwm1c 91ms linear 1 both}@keyframes kwm1b{0%,49%{opacity:1}50%,100%{opacity:0}}.kwm1 .caret rect{animation:kwm1b 900ms step-end infinite}@media',
    );
    expect(r.html).toContain('animation-timing-function:step-end}');
  });

  it('labels the word with its drawn letters, escaped', () => {
    const M = engine();
    const L = M.layout('a <a>', strokesFileSource(STROKES_FILE));
    expect(L.missing).toEqual(['>']);
    expect(M.svg(L).html).toContain('aria-label="a&lt;a"');
    expect(M.svg(M.layout('"&"')).html).toContain('aria-label="&quot;&amp;&quot;"');
    // Characters XML cannot carry are drawn but left out of the label.
    const odd = strokesFileSource({ ...STROKES_FILE, glyphs: { ...STROKES_FILE.glyphs, '\u0000': [[0, 0]], '\u0007': [[0, 0]] } });
    const html = M.svg(M.layout('\u0000a\u0007', odd), { standalone: true }).html;
    expect(html).toContain('aria-label="a"');
    expect(html).not.toMatch(/[\u0000-\u0008]/);
    expect(count(html, '<g class="L"')).toBe(3);
  });

  it('animates a project of pen strokes and shapes through the studio source', () => {
    const M = engine();
    const L = M.layout('noun', M.studioSource(PROJECT)!);
    expect(L.letters.map((l) => [l.ch, l.strokes.length, l.w])).toEqual([['n', 2, 200], ['o', 8, 70], ['u', 1, 70], ['n', 2, 200]]);
    // n: 20 room + half its 200 pen; o: its ink 300 − 70 + 70 wide with 40 and 10 beside it.
    expect(L.letters[1].x).toBe(20 + 200 + 200 + 40);
    expect(L.letters[1].adv).toBe(230 + 70 + 40 + 10);
    const r = M.svg(L, { preset: 'write' });
    expect(count(r.html, '<path ')).toBe(13);
    expect(count(r.html, '@keyframes')).toBe(13);
    expect(r.html).toContain('<g class="L" data-i="1" stroke-width="70">');
    expect(r.html).toContain('viewBox="-60 -960 ');
  });
});

describe('the SVG in steps', () => {
  it('gives the same letters as the whole SVG, a part at a time, each move its plan item with its frames', () => {
    const M = engine();
    const L = M.layout('hello there');
    const plan = timingPlan(L, { preset: 'ink', duration: 1400, stagger: 60, loop: false });
    const steps = M.svgSteps(L, { preset: 'ink', duration: 1400, stagger: 60 });
    const whole = M.svg(L, { preset: 'ink', duration: 1400, stagger: 60 }).html;
    const parts = [steps.letters(0, 4), steps.letters(4, steps.count)];
    // The groups are the whole SVG's, each holding its first frame instead of playing its keyframes.
    const groups = parts.map((p) => p.groups).join('').replace(/ style="[^"]*"/g, '');
    expect(whole.replace(/ style="animation:[^"]*"/g, '')).toContain(groups);
    expect(parts[0].groups).toContain('<g class="L" data-i="0" stroke-width="104" style="stroke-width:0;opacity:0">');
    const moves = parts.flatMap((p) => p.moves);
    expect(moves.map((m) => [m.i, m.delay, m.duration])).toEqual(plan.items.map((it) => [it.i, it.s, it.d]));
    expect(moves[0].frames).toEqual([
      { offset: 0, easing: 'cubic-bezier(.2,.7,.2,1)', strokeWidth: '0', opacity: '0' },
      { offset: 0.12, opacity: '1' },
      { offset: 0.6, strokeWidth: '127px' },
      { offset: 1, strokeWidth: '104px', opacity: '1' },
    ]);
    expect(steps.cycle).toEqual({ T: plan.T, loop: false });
    // The frame holds everything but the letters: the shared rules, and no keyframes of letters.
    expect(steps.frame).toMatch(/^<svg viewBox="[^"]+" class="kwm kwm\w+" role="img" aria-label="hellothere"><style>/);
    expect(steps.frame).not.toContain('@keyframes');
    expect(steps.frame).toContain('<g fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round"></g></svg>');
  });

  it('moves each stroke on its own for write on, holding it unwritten until then', () => {
    const M = engine();
    const L = M.layout('hi');
    const part = M.svgSteps(L, { preset: 'write', loop: true }).letters(0, 2);
    expect(part.moves.map((m) => [m.i, m.k])).toEqual([[0, 0], [0, 1], [1, 0], [1, 1]]);
    expect(count(part.groups, 'style="stroke-dashoffset:1"')).toBe(4);
    expect(part.moves[0].frames).toEqual([{ offset: 0, easing: 'cubic-bezier(.2,.7,.2,1)', strokeDashoffset: '1' }, { offset: 1, strokeDashoffset: '0' }]);
    expect(M.svgSteps(L, { preset: 'write', loop: true }).cycle.loop).toBe(true);
  });
});

describe('standalone SVG', () => {
  it('declares its namespace first and its colour, with ids of its own', () => {
    const M = engine();
    const L = M.layout('hi');
    const a = M.svg(L, { standalone: true }).html;
    const b = M.svg(L, { standalone: true, color: '#c0392b' }).html;
    const c = M.svg(L, { standalone: true, preset: 'wave' }).html;
    expect(a.startsWith('<svg xmlns="http://www.w3.org/2000/svg" viewBox=')).toBe(true);
    expect(a).toContain('role="img" aria-label="hi" style="color:#0a0a0a">');
    expect(b).toContain('style="color:#c0392b">');
    const id = (s: string) => /class="kwm (kwm-[0-9a-z]+)"/.exec(s)![1];
    expect(new Set([id(a), id(b), id(c)]).size).toBe(3);
    // The same export is the same file.
    expect(M.svg(L, { standalone: true }).html).toBe(a);
    expect(a).not.toMatch(/kwm\d/);
    expect(count(a, id(a))).toBe(count(M.svg(L).html, 'kwm5'));
    expect(a).not.toContain('\u0000');
    // Shown in the page, the counter still numbers them.
    expect(M.svg(L).html).toContain('class="kwm kwm6"');
  });

  it('writes only a colour into its style', () => {
    const M = engine();
    const L = M.layout('hi');
    for (const [color, want] of [
      ['rgb(10, 20, 30)', 'rgb(10, 20, 30)'],
      ['red', 'red'],
      ['currentColor', '#0a0a0a'],
      ['red;background:url(https://x.example/a)', '#0a0a0a'],
      ['"><script>', '#0a0a0a'],
      [42, '#0a0a0a'],
    ] as const) {
      expect(M.svg(L, { standalone: true, color: color as string }).html).toContain(`style="color:${want}">`);
    }
  });
});

describe('still', () => {
  it('draws every stroke with nothing to play, taking a number from the counter', () => {
    const M = engine();
    M.svg(M.layout('l'));
    expect(M.still(M.layout('l'))).toBe(
      '<svg viewBox="-104 -920 372 1230" class="kwm kwm2" role="img" aria-label="l"><style>.kwm2 .L{transform-box:fill-box;transform-origin:50% 100%}</style>' +
        '<g fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round">' +
        '<g class="L" data-i="0" stroke-width="104"><path class="S" data-k="0" pathLength="1" d="M82 -708L82 -52"/></g></g></svg>',
    );
  });
});

describe('live text', () => {
  const M = engine();
  it('writes HTML and CSS exactly for each preset with an HTML form', () => {
    const tail = (name: string, anim: string, kf: string) =>
      `\n<style>\n${kf}\n.kw-move span{display:inline-block;transform-origin:50% 100%;animation:${name} ${anim} both}\n@media (prefers-reduced-motion:reduce){.kw-move span{animation:none}}\n</style>`;
    const p = '<p class="kw-move" aria-label="hi a"><span style="--i:0">h</span><span style="--i:1">i</span> <span style="--i:3">a</span></p>';
    const table: Array<[object, string]> = [
      [{ preset: 'wave', loop: true }, tail('kw-wave', '900ms cubic-bezier(.2,.7,.2,1) calc(var(--i) * 60ms) infinite', '@keyframes kw-wave{0%,100%{transform:none}50%{transform:translateY(-.22em)}}')],
      [{ preset: 'bounce', loop: true, duration: 1200, ease: 'springy' }, tail('kw-bounce', '1200ms cubic-bezier(.3,1.55,.5,1) calc(var(--i) * 60ms) 1', '@keyframes kw-bounce{0%{transform:translateY(-.9em);opacity:0}10%{opacity:1}55%{transform:translateY(0) scale(1.1,.86)}78%{transform:scale(.97,1.05)}100%{transform:none;opacity:1}}')],
      [{}, tail('kw-rise', '900ms cubic-bezier(.2,.7,.2,1) calc(var(--i) * 60ms) 1', '@keyframes kw-rise{from{transform:translateY(.5em);opacity:0}to{transform:none;opacity:1}}')],
      [{ preset: 'type', stagger: 0, duration: 700 }, tail('kw-type', '1ms step-end calc(var(--i) * 90ms) 1', '@keyframes kw-type{from{opacity:0}to{opacity:1}}')],
      [{ preset: 'type', stagger: 25 }, tail('kw-type', '1ms step-end calc(var(--i) * 40ms) 1', '@keyframes kw-type{from{opacity:0}to{opacity:1}}')],
    ];
    for (const [settings, t] of table) expect(M.css('hi a', settings), JSON.stringify(settings)).toBe(p + t);
  });

  it('has no HTML form for the stroke presets or an unknown one', () => {
    for (const preset of ['write', 'ink', 'weight', 'spin', 'toString']) expect(M.css('hi', { preset }), preset).toBeNull();
  });

  it('escapes the text in its label and spans', () => {
    expect(M.css('<&">')!.split('\n')[0]).toBe(
      '<p class="kw-move" aria-label="&lt;&amp;&quot;&gt;"><span style="--i:0">&lt;</span><span style="--i:1">&amp;</span><span style="--i:2">&quot;</span><span style="--i:3">&gt;</span></p>',
    );
  });
});

describe('scrub and replay', () => {
  type Fake = { paused: boolean; cancelled: number; played: number; currentTime: number | null; duration: number; iterations: number };
  const fake = (duration: number, iterations: number): Fake & Animation => {
    const a = { paused: false, cancelled: 0, played: 0, currentTime: null, duration, iterations } as Fake;
    return Object.assign(a, {
      pause() { a.paused = true; },
      cancel() { a.cancelled++; },
      play() { a.played++; },
      effect: { getComputedTiming: () => ({ duration: a.duration, iterations: a.iterations }) },
    }) as unknown as Fake & Animation;
  };

  it('pauses every animation at t, and ends a looping cycle on its last moment', () => {
    const once = fake(1840, 1);
    const loop = fake(2940, Infinity);
    const blink = fake(900, Infinity);
    let asked: unknown;
    const el = { getAnimations: (o: unknown) => ((asked = o), [once, loop, blink]) } as unknown as Element;
    scrubAt(el, 2940);
    expect(asked).toEqual({ subtree: true });
    expect([once.paused, loop.paused, blink.paused]).toEqual([true, true, true]);
    expect(once.currentTime).toBe(2940);
    expect(loop.currentTime).toBeLessThan(2940);
    expect(loop.currentTime).toBeGreaterThan(2939.9);
    expect(blink.currentTime).toBe(2940);
    scrubAt(el, 0);
    expect(loop.currentTime).toBe(0);
    replayAll(el);
    expect([once.cancelled, once.played, loop.cancelled, loop.played]).toEqual([1, 1, 1, 1]);
  });

  it('does nothing where animations cannot be listed', () => {
    expect(() => {
      scrubAt({} as Element, 100);
      replayAll(null);
      scrubAt({ getAnimations: () => { throw new Error('gone'); } } as unknown as Element, 5);
    }).not.toThrow();
  });
});
