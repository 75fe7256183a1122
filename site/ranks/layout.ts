// The ranks page laid out from PimRanks: the ladder, the seals, the honesty
// list and where the person stands. Every text goes in as text; only the belts'
// and seals' own markup (made by PimRanks from fixed tables) is parsed.
import type { PimRanksApi, Rank, RankRecord, Seal } from '../../shared/ranks/types';

export interface Standing {
  record: RankRecord;
  /** days with practice on this device */
  days: number;
  /** in the application, where accounts are closed */
  desktop: boolean;
}

const el = <K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

/** SVG markup made by PimRanks, as a node. */
function art(doc: Document, markup: string): Element | null {
  if (!markup) return null;
  const tpl = doc.createElement('template');
  tpl.innerHTML = markup;
  const svg = tpl.content.firstElementChild;
  return svg && svg.tagName.toLowerCase() === 'svg' ? svg : null;
}

/** What a rank takes, as one sentence: each item without its final full stop, joined by ". ", then ".". */
export function takesLine(rank: Rank): string {
  return rank.takes.map((t) => t.replace(/\.$/, '')).join('. ') + '.';
}

/** The ladder's rungs; "compact" shows only the ranks without a degree and the first and fifth degrees. */
export function ladder(host: HTMLElement, ranks: PimRanksApi, record: RankRecord): void {
  const doc = host.ownerDocument;
  const compact = host.getAttribute('data-rank-ladder') === 'compact';
  const now = ranks.current(record);
  const at = ranks.RANKS.indexOf(now);
  const rungs: HTMLElement[] = [];
  ranks.RANKS.forEach((rank, i) => {
    if (compact && rank.degree && rank.degree !== 1 && rank.degree !== 5) return;
    const state = i < at ? 'done' : i === at ? 'now' : i === at + 1 ? 'next' : 'later';
    const li = el(doc, 'li', `rk-rung ${state}`);
    li.dataset.rank = rank.id;
    li.style.setProperty('--i', String(rungs.length));
    const belt = el(doc, 'div', 'rk-rung-belt');
    const svg = art(doc, ranks.belt(rank));
    if (svg) belt.append(svg);
    const words = el(doc, 'div', 'rk-rung-words');
    const head = el(doc, 'p', 'rk-rung-head');
    head.append(el(doc, 'strong', 'rk-rung-name', rank.name));
    const tag = state === 'now' ? 'Your rank' : state === 'next' ? 'Next' : state === 'done' ? 'Earned' : '';
    if (tag) head.append(el(doc, 'span', `rk-tag ${state}`, tag));
    words.append(head, el(doc, 'p', 'rk-rung-short', rank.short));
    if (!compact) {
      const takes = el(doc, 'ul', 'rk-takes');
      for (const t of rank.takes) takes.append(el(doc, 'li', '', t));
      words.append(takes);
    }
    li.append(belt, words);
    rungs.push(li);
  });
  host.replaceChildren(...rungs);
}

/** The seals in two groups, each with its art at the tier reached, its rule and its tier counts. */
export function seals(host: HTMLElement, ranks: PimRanksApi, counts: Record<string, number>): void {
  const doc = host.ownerDocument;
  const groups: Array<[Seal['by'], string]> = [['craft', 'from your craft'], ['people', 'from other people']];
  const out: HTMLElement[] = [];
  for (const [by, title] of groups) {
    const group = el(doc, 'section', 'rk-seal-group');
    group.dataset.by = by;
    group.append(el(doc, 'h3', 'rk-seal-group-title', title));
    const list = el(doc, 'ul', 'rk-seal-list');
    for (const seal of ranks.SEALS.filter((s) => s.by === by)) {
      const n = counts[seal.id] ?? 0;
      const reached = seal.tiers.filter((t) => n >= t).length;
      const li = el(doc, 'li', 'rk-seal-item' + (reached ? ' earned' : ''));
      li.dataset.seal = seal.id;
      const svg = art(doc, ranks.sealArt(seal, { earned: reached > 0, tier: Math.max(1, reached) }));
      if (svg) li.append(svg);
      const words = el(doc, 'div', 'rk-seal-words');
      words.append(el(doc, 'strong', 'rk-seal-name', seal.name), el(doc, 'p', 'rk-seal-rule', seal.rule));
      const tiers = el(doc, 'ol', 'rk-tiers');
      tiers.setAttribute('aria-label', 'Tiers');
      seal.tiers.forEach((t, i) => {
        const item = el(doc, 'li', i < reached ? 'reached' : '', t.toLocaleString('en-US'));
        if (i < reached) item.setAttribute('aria-label', `${t.toLocaleString('en-US')}, reached`);
        tiers.append(item);
      });
      words.append(tiers);
      li.append(words);
      list.append(li);
    }
    group.append(list);
    out.push(group);
  }
  host.replaceChildren(...out);
}

export function honest(host: HTMLElement, ranks: PimRanksApi): void {
  const doc = host.ownerDocument;
  host.replaceChildren(...ranks.HONEST.map((t) => el(doc, 'li', '', t)));
}

/** The line under the rank's name: Initiate's welcome, or where the rank is kept. */
export function standLine(rank: Rank, desktop: boolean): string {
  if (rank.id === 'initiate') return 'Everyone begins here. Finish one font of any kind, a five-minute Sketch included, and your white belt follows.';
  return desktop ? 'On this device.' : 'On this device. Sign in and the practa confirms it, then keeps it with your account.';
}

export function daysLine(days: number): string {
  return `${days} ${days === 1 ? 'day' : 'days'} of practice on this device`;
}

/** Where the person stands: the belt, the rank, what comes next and the days practised here. */
export function myRank(host: HTMLElement, ranks: PimRanksApi, s: Standing): void {
  const doc = host.ownerDocument;
  const rank = ranks.current(s.record);
  const next = ranks.next(s.record);
  const belt = el(doc, 'div', 'rk-me-belt');
  const svg = art(doc, ranks.belt(rank));
  if (svg) belt.append(svg);
  const words = el(doc, 'div', 'rk-me-words');
  words.append(el(doc, 'h2', 'rk-me-title', 'Where you stand'), el(doc, 'p', 'rk-me-rank', rank.name.toLowerCase() + '.'));
  words.append(el(doc, 'p', 'rk-me-line', standLine(rank, s.desktop)));
  if (next) {
    const p = el(doc, 'p', 'rk-me-next');
    p.append(el(doc, 'span', 'rk-me-next-label', 'Next: '), el(doc, 'strong', '', next.name), doc.createTextNode('. ' + takesLine(next)));
    words.append(p);
  }
  words.append(el(doc, 'p', 'rk-me-days', daysLine(s.days)));
  host.replaceChildren(belt, words);
}
