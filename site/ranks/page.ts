// The ranks page: lays out every ladder, seal list, honesty list and "where you
// stand" on the page from PimRanks, again whenever the record or the days
// practised change on another page. The belts tie on one after another as the
// ladder scrolls into view, unless the person asks for less motion.
import { DAYS_KEY, PRACTICE_KEY, summary } from '../../shared/days/days';
import { RANK_KEY, sealCounts } from '../../shared/ranks/record';
import { pageStorage } from '../../shared/store-kit/storage';
import { honest, ladder, myRank, seals } from './layout';

const doc = document;
const win = window;

const reduced = (): boolean => {
  try {
    return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
};

function draw(): void {
  const ranks = win.PimRanks;
  if (!ranks) return;
  const record = ranks.local;
  for (const host of doc.querySelectorAll<HTMLElement>('[data-rank-ladder]')) ladder(host, ranks, record);
  for (const host of doc.querySelectorAll<HTMLElement>('[data-seals]')) seals(host, ranks, sealCounts(record));
  for (const host of doc.querySelectorAll<HTMLElement>('[data-honest]')) honest(host, ranks);
  const desktop = doc.documentElement.getAttribute('data-shell') === 'desktop';
  const days = summary(pageStorage()).count;
  for (const host of doc.querySelectorAll<HTMLElement>('[data-my-rank]')) myRank(host, ranks, { record, days, desktop });
}

/** Belts tie on as each ladder first comes into view. */
function tieOn(): void {
  if (reduced() || typeof IntersectionObserver !== 'function') return;
  const io = new IntersectionObserver((entries) => {
    for (const e of entries) {
      if (!e.isIntersecting) continue;
      io.unobserve(e.target);
      e.target.classList.remove('untied');
      e.target.classList.add('tie');
    }
  }, { threshold: 0.15 });
  for (const host of doc.querySelectorAll<HTMLElement>('[data-rank-ladder]')) {
    host.classList.add('untied');
    io.observe(host);
  }
}

draw();
tieOn();
win.addEventListener('storage', (e) => {
  if (e.key === null || e.key === RANK_KEY || e.key === PRACTICE_KEY || e.key === DAYS_KEY) draw();
});
