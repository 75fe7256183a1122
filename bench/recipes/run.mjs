// Recipes benchmark: node bench/recipes/run.mjs
//
// 1. `value` over 10^6 samples of each curve, against bezier-easing (the peer).
// 2. `check` of one recipe against a library of 500, fingerprints cached,
//    against a bare typed-array loop over the same fingerprints (the floor:
//    the four comparisons' sums and nothing else).
// Each figure is the best of several rounds, ours and theirs taking turns;
// the ratio is ours over theirs.

import BezierEasing from 'bezier-easing';
import { loadHouse, loadRecipes } from '../../tools/recipes/load.mjs';

const R = await loadRecipes();
const { recipes: HOUSE } = loadHouse();

/** Best times of two functions over rounds that take turns, so a busy moment of the machine hits both alike. */
function duel(rounds, ours, theirs) {
  const best = [Infinity, Infinity];
  const out = [];
  for (let i = 0; i < rounds; i++) {
    [ours, theirs].forEach((fn, j) => {
      const t0 = performance.now();
      out[j] = fn();
      best[j] = Math.min(best[j], performance.now() - t0);
    });
  }
  return { ours: best[0], theirs: best[1], out };
}

const line = (what, ours, theirs, peer) =>
  console.log(`${what.padEnd(44)} ${ours.toFixed(1).padStart(8)} ms   ${peer} ${theirs.toFixed(1).padStart(8)} ms   ratio ${(ours / theirs).toFixed(2)}`);

// 1. Values over time.
const SAMPLES = 1_000_000;
const CURVES = { smooth: [0.2, 0.7, 0.2, 1], snappy: [0.6, 0, 0.1, 1], springy: [0.3, 1.55, 0.5, 1] };
let oursAll = 0;
let peerAll = 0;
for (const [ease, points] of Object.entries(CURVES)) {
  const recipe = { ...HOUSE[0], ease, keys: [{ t: 0 }, { t: 1, y: 1 }] };
  const peer = BezierEasing(...points);
  const d = duel(
    7,
    () => {
      let s = 0;
      for (let i = 0; i < SAMPLES; i++) s += R.value(recipe, i / SAMPLES, 'y');
      return s;
    },
    () => {
      let s = 0;
      for (let i = 0; i < SAMPLES; i++) s += peer(i / SAMPLES);
      return s;
    },
  );
  if (Math.abs(d.out[0] - d.out[1]) / SAMPLES > 1e-6) throw new Error(`${ease}: the sums differ (${d.out[0]} against ${d.out[1]})`);
  oursAll += d.ours;
  peerAll += d.theirs;
  line(`value, ${ease}, 10^6 samples`, d.ours, d.theirs, 'bezier-easing');
}
line('value, all three curves', oursAll, peerAll, 'bezier-easing');

// 2. The market's check against 500 recipes.
function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const rnd = mulberry32(500);
const pick = (list) => list[Math.floor(rnd() * list.length)];
const num = (lo, hi) => Math.round((lo + rnd() * (hi - lo)) * 100) / 100;
const library = [];
for (let n = 0; library.length < 500; n++) {
  const on = pick(['load', 'view']);
  const recipe = {
    id: `bench-${n}`,
    name: `Bench ${n}`,
    kind: 'motion',
    on,
    duration: 300 + Math.round(rnd() * 2000),
    stagger: Math.round(rnd() * 150),
    ease: pick(R.EASES),
    order: pick(R.ORDERS),
    keys: [
      { t: 0, x: num(-0.6, 0.6), y: num(-0.6, 0.6), r: num(-30, 30), o: num(0.3, 1) },
      { t: num(0.3, 0.7), s: num(0.6, 1.4), rx: num(-30, 30), w: num(0.8, 1.6) },
      { t: 1 },
    ],
  };
  if (!R.validate(recipe).length) library.push(recipe);
}
const mine = { ...HOUSE[0], id: 'mine', name: 'Mine', keys: [{ t: 0, x: 0.3, y: 0.2, o: 0 }, { t: 0.6, s: 1.1 }, { t: 1 }] };
R.check(mine, library); // fingerprints every entry once; the rounds below find them cached

// The floor: the same 500 fingerprints, each compared four times (plain, mirrored,
// reversed, both) by a flat loop that sums the two differences and does nothing else.
const prints = library.map((r) => R.fingerprint(r));
const own = R.fingerprint(mine);
const checked = duel(25, () => R.check(mine, library), () => {
  let total = 0;
  for (const fp of prints) {
    for (let pass = 0; pass < 4; pass++) {
      let plain = 0;
      let shape = 0;
      for (let i = 0; i < fp.length; i++) {
        plain += Math.abs(own[i] - fp[i]);
        shape += Math.abs(own[i] * 0.5 - fp[i] * 0.7);
      }
      total += plain + shape;
    }
  }
  return total;
});
if (checked.out[0].nearest.length !== 5) throw new Error('the check found no nearest recipes');
line('check against 500 recipes, cached', checked.ours, checked.theirs, 'bare loop');
