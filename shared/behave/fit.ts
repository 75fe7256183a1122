// Fitting preview lines to their cards: one forced layout for any number of cards.
import { fitSize } from './preview-text';

/**
 * Fits every visible line in three passes: write the wanted size on all, read
 * every width, then write the corrections. One forced layout for any number of cards.
 */
export function fitLines(lines: readonly HTMLElement[], want: number): void {
  const shown = lines.filter((el) => el.offsetParent !== null || el.getClientRects().length > 0);
  for (const el of shown) { el.style.fontSize = want + 'px'; el.classList.remove('fitted'); }
  const widths = shown.map((el) => [el.scrollWidth, el.clientWidth] as const);
  shown.forEach((el, i) => {
    const f = fitSize(want, widths[i][0], widths[i][1]);
    if (f.fitted) { el.style.fontSize = f.size + 'px'; el.classList.add('fitted'); }
  });
}
