// The licences page: each use's prices, from the price guide's rows at the
// guide's starting base price, so the page and the guide never disagree. The
// "Licenses, plainly" lesson runs here (?tour=licenses), on the page's anchors.
import '../../shared/tour/index';
import { PRICE_ROWS, price } from '../../shared/behave/price';

/** The base price the pricing page's guide starts at. */
export const EXAMPLE_BASE = 40;

const times = (t: number): string => (t === 1 ? 'the base price' : `${t} × the base`);

export function fillPrices(doc: Document, base: number = EXAMPLE_BASE): void {
  doc.querySelectorAll<HTMLElement>('[data-lc-base]').forEach((el) => {
    el.textContent = `a base of ${price(base)}`;
  });
  doc.querySelectorAll<HTMLElement>('[data-price-of]').forEach((list) => {
    const use = list.dataset.priceOf;
    list.replaceChildren(...PRICE_ROWS.filter((r) => r.use === use).map((r) => {
      const li = doc.createElement('li');
      const scope = doc.createElement('span');
      scope.textContent = r.scope;
      const amount = doc.createElement('span');
      amount.className = 'lc-amount';
      amount.textContent = `${r.before ?? ''}${price(r.times * base)} (${times(r.times)})`;
      li.append(scope, amount);
      return li;
    }));
  });
}

fillPrices(document);
