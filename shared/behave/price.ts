// The price guide: suggested licence prices from a base price, the price of a
// desktop licence for one or two computers.

export interface PriceRow {
  use: string;
  scope: string;
  /** the factor of the base price */
  times: number;
  /** written before the price ("Free, or ") */
  before?: string;
}

export const PRICE_ROWS: readonly PriceRow[] = [
  { use: 'Personal use', scope: 'One person', times: 0.4, before: 'Free, or ' },
  { use: 'Desktop commercial', scope: '1 to 2 computers', times: 1 },
  { use: 'Desktop commercial', scope: '3 to 5 computers', times: 2 },
  { use: 'Desktop commercial', scope: '6 to 10 computers', times: 4 },
  { use: 'Desktop commercial', scope: '11 to 25 computers', times: 8 },
  { use: 'Products for sale', scope: 'Up to 5,000 units', times: 2 },
  { use: 'Products for sale', scope: 'Unlimited units', times: 4 },
  { use: 'Logo and brand', scope: 'Per brand', times: 5 },
  { use: 'Web', scope: '10,000 page views a month', times: 1 },
  { use: 'Web', scope: '100,000 page views a month', times: 2.5 },
  { use: 'Web', scope: '1 million page views a month', times: 6.25 },
  { use: 'App and game', scope: 'Per title', times: 6 },
  { use: 'Broadcast and film', scope: 'Per production', times: 4 },
  { use: 'Digital publication', scope: 'Per title', times: 1.5 },
];

export const PRICE_FLOOR = 5;
const US = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

/** A base price as typed: empty, negative, not a number or not finite reads as 0. */
export function readBase(text: unknown): number {
  const t = String(text ?? '').trim();
  if (!t) return 0;
  const n = Number(t);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** "$" and the amount in whole dollars, at least 5, with US thousands separators. */
export function price(amount: number): string {
  const n = Number.isFinite(amount) ? Math.max(PRICE_FLOOR, Math.round(amount)) : PRICE_FLOOR;
  return '$' + US.format(n);
}

/** The table's rows for a base price: use, scope and the price text. */
export function priceRows(base: number): [string, string, string][] {
  const b = Number.isFinite(base) && base > 0 ? base : 0;
  return PRICE_ROWS.map((r) => [r.use, r.scope, (r.before ?? '') + price(r.times * b)]);
}
