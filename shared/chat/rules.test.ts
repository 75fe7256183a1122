import { describe, expect, it } from 'vitest';
import { PRAISE, answer, pageName, ruleOf, studioGreeting, type AskContext, type RuleName } from './rules';

const site: AskContext = { studio: false, page: 'pricing', desktop: false, counts: null, praise: 0 };
const studio: AskContext = { ...site, studio: true, page: 'studio', counts: { total: 26, drawn: 3, built: 1, todo: 22 } };

describe('question → rule', () => {
  const table: [string, RuleName][] = [
    ['how do i get my font into figma', 'figma'],
    ['my font is not showing up in figma', 'figmaFix'],
    ["Figma can't see it", 'figmaFix'],
    ['good pim', 'praise'],
    ["who's a good boy", 'praise'],
    ['fetch', 'fetch'],
    ['take me somewhere', 'fetch'],
    ["where's my work?", 'save'],
    ['how do I export a woff', 'download'],
    ['kerning AV', 'spacing'],
    ['How long does it take?', 'belts'],
    ['can I sell it', 'sell'],
    ['make it move', 'motion'],
    ['what now', 'next'],
    ['thanks, that helps', 'thanks'],
    ['this is too hard', 'tired'],
    ['what is your name', 'whoami'],
    ['Hello there', 'hello'],
    ['oh hello', 'unknown'],
    ['help', 'help'],
    ['what can you do', 'help'],
    ['purple elephants', 'unknown'],
    ['<img src=x onerror=alert(1)> (.*)+[', 'unknown'],
    ['x'.repeat(5000) + ' figma', 'unknown'],
  ];
  it.each(table)('%j → %s', (q, rule) => {
    expect(ruleOf(q)).toBe(rule);
  });
});

describe('the answers', () => {
  it('figma offers the studio on the site and the download step in the studio', () => {
    expect(answer('figma', site).chips.map((c) => c.label)).toEqual(['Open the studio', "It's not showing up"]);
    const s = answer('figma', studio).chips[0];
    expect(s.run).toEqual({ act: 'go', step: 13, text: 'Here. Choose OTF.' });
    expect(answer('figma', site).chips[1].say).toBe('my font is not showing up in figma');
  });

  it('praise goes through its four lines, the fifth repeats the first', () => {
    const lines = [0, 1, 2, 3, 4].map((n) => answer('good pim', { ...site, praise: n }).text);
    expect(lines).toEqual([...PRAISE, PRAISE[0]]);
  });

  it('the unknown line offers the starter chips', () => {
    const a = answer('purple elephants', site);
    expect(a.text).toBe('That I cannot answer, and I will not guess. Here is what I know well:');
    expect(a.chips.map((c) => c.say)).toEqual(['How long does it take?', 'Get it into Figma', 'Fetch a page']);
    expect(answer('purple', studio).chips.map((c) => c.label)).toEqual(['What should I do next?', 'Get it into Figma', "Where's my work?"]);
  });

  it('next needs the studio\'s counts, else it is help', () => {
    expect(answer('what next', site).rule).toBe('help');
    expect(answer('what next', studio).text).toBe('22 letters left to draw. One at a time. Shall I fetch the next?');
    expect(answer('what next', { ...studio, counts: { total: 26, drawn: 25, built: 0, todo: 1 } }).text).toMatch(/^1 letter left/);
    const done = answer('what next', { ...studio, counts: { total: 26, drawn: 26, built: 0, todo: 0 } });
    expect(done.chips.map((c) => c.label)).toEqual(['Open spacing', 'The download']);
  });

  it('the save answer leaves out signing in within the application', () => {
    expect(answer('where is my work saved', site).text).toBe('Your work saves on this device as you draw. Your fonts lists everything here. Sign in, and it follows you.');
    expect(answer('where is my work saved', { ...site, desktop: true }).text).toBe('Your work saves on this device as you draw. Your fonts lists everything here.');
    expect(answer('saved?', { ...studio, desktop: true }).text).not.toContain('Sign in');
    expect(answer('saved?', studio).chips.map((c) => c.label)).toEqual(['Your fonts', 'My versions']);
  });

  it('motion on the animation page points below', () => {
    expect(answer('motion', { ...site, page: 'animation' }).chips[0]).toEqual({ label: 'Try it below', href: '#play' });
    expect(answer('motion', site).chips[0].href).toBe('animation.html');
  });

  it('the studio greeting follows the counts', () => {
    expect(studioGreeting(null)).toBe('I am Pim. Ask me about any lesson, or ask me to fetch.');
    expect(studioGreeting({ total: 0, drawn: 0, built: 0, todo: 0 })).toBe('I am Pim. Ask me about any lesson, or ask me to fetch.');
    expect(studioGreeting({ total: 26, drawn: 0, built: 0, todo: 26 })).toBe('Bow in. Draw your first letter. Wobbly is permitted.');
    expect(studioGreeting({ total: 26, drawn: 3, built: 1, todo: 22 })).toBe('You came back. 4 of 26 letters. Yesterday you drew a letter. Today, draw a better one.');
    expect(studioGreeting({ total: 26, drawn: 26, built: 0, todo: 0 })).toBe('Every letter is drawn. That is a font. Now we make it a good one.');
  });

  it.each([['/', 'index'], ['/animation.html', 'animation'], ['/a/fonts', 'fonts'], ['', 'index']])('page name of %j is %s', (p, n) => {
    expect(pageName(p)).toBe(n);
  });
});
