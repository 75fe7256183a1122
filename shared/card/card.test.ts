// A card's file name: one confined name, never a path.
import { expect, test } from 'vitest';
import { cardFileName } from './card';

test.each([
  ['My day', 'My day.png'],
  ['../../etc/passwd', 'etc-passwd.png'],
  ['a/b\\c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j.png'],
  ['tab\there\nnew', 'tab-here-new.png'],
  ['', 'kernwell-card.png'],
  ['...', 'kernwell-card.png'],
  ['card.png', 'card.png'],
])('%j is saved as %j', (name, out) => {
  expect(cardFileName(name)).toBe(out);
});

test('a name of 300 characters is cut to one file name of 80 and ".png"', () => {
  const out = cardFileName('x'.repeat(150) + '/' + 'y'.repeat(149));
  expect(out).toBe('x'.repeat(80) + '.png');
  expect(out).not.toContain('/');
});
