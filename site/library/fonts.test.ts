import { describe, expect, it } from 'vitest';
import { fileAddress, openFamilyCss } from './fonts';
import { bodyCopies } from './words';

const BASE = 'https://example.com/blog/post.html';

describe('strokes file addresses', () => {
  it.each([
    ['/fonts/hand.strokes.json', 'https://example.com/fonts/hand.strokes.json'],
    ['hand.strokes.json', 'https://example.com/blog/hand.strokes.json'],
    ['https://cdn.example.org/a.json?v=2', 'https://cdn.example.org/a.json?v=2'],
    ['http://localhost:8080/a.JSON', 'http://localhost:8080/a.JSON'],
  ])('%s reads as %s', (font, address) => expect(fileAddress(font, BASE)).toBe(address));

  it.each([
    ['javascript:alert(1)//.json'],
    ['data:application/json,{}.json'],
    ['file:///etc/x.json'],
    ['/fonts/hand.js'],
    ['display'],
    ['/' + 'a'.repeat(200) + '.json'],
  ])('%s is not a strokes file', (font) => expect(fileAddress(font, BASE)).toBeNull());
});

describe('drawing sizes', () => {
  it.each([
    [0, 0], [0.01, 2], [0.06, 2], [0.1, 3], [0.15, 5], [0.3, 6],
  ])('a body of %s em has %s copies', (body, n) => expect(bodyCopies(body)).toBe(n));

  it('an open family reads with its spaces and a serif behind', () => {
    expect(openFamilyCss('DM+Serif+Display')).toBe('"DM Serif Display", serif');
  });
});
