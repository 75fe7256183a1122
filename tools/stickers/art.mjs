// The sticker drawings: one SVG for each of the 213 stickers, 200 by 200 units.
// Each is a die-cut shape of its family with a white edge and a soft shadow, a
// ground of the family's colours, a motif written with the house fonts' own
// strokes (through the motion engine) or the belt and seal art of the ranks,
// a small mark, and a finish by rarity: plain, a gloss, foil, a gold rim, and
// gold with sparkles. Every id inside a drawing carries the sticker's key, so
// that many drawings can sit inline on one page.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { runInThisContext } from 'node:vm';
import { fileURLToPath } from 'node:url';
import { loadTs } from './load-ts.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The house fonts' data scripts assign their globals, as they do on a page.
for (const f of ['shared/house/glyphs.js', 'shared/house/nib.js', 'shared/house/textura.js']) runInThisContext(readFileSync(resolve(ROOT, f), 'utf8'), { filename: f });

const { createMotion } = loadTs(resolve(ROOT, 'shared/motion/engine.ts'));
const { beltSvg, sealSvg } = loadTs(resolve(ROOT, 'shared/ranks/art.ts'));
const { LIST } = loadTs(resolve(ROOT, 'shared/stickers/list.ts'));

export { LIST };
export const SIZE = 200;

const motion = createMotion(globalThis);

// ---- families ----

const FAMILY_KEYS = {
  streaks: 't head tatami year days3 days7 days14 days30 days100 patience returning gamedays fontweek pullweek hotstreak marathon zen again',
  letters:
    'textura first alphabet kerned order pen anchor family italic accent ligature figures punct spaced signature hand curve stylus fingertip trackpad shapes cutout borrowed ' +
    'named designer upclose readsize undo fresh eraser brush twelve bezier overlap capitals halfway fifty letters100 proofed version backup second modes ' +
    'tracer steadyhand perfectcircle squared everylower capslock bythenumbers punctuated fromthejar motion wave minim',
  practice: 'keycap wpm rhythm master quickdraw flow homerow sharp longround rainy storm closecall sprinter blur noback memory echo3 climber summit pangram quickaz efficient onbeat combo arcade ownhand tourist gothic',
  games:
    'onboard topten podium numberone firstmatch rematch comeback photofinish teamwin mvp fullroom host passplay beatwhite beatgreen beatblack cheer survivor fairplay ' +
    'spotter sleuth serifsans pairing kerneye xheight overshoot contrast classics oldstyle transitional didone grotesque geometric humanist slabtype monospaced scripted decades ' +
    'guesser artist quickguess fullset replay fingerprint perfectround frontrunner nailbiter teamplayer',
};

const FAMILY_OF = new Map();
for (const [fam, keys] of Object.entries(FAMILY_KEYS)) for (const k of keys.split(' ')) FAMILY_OF.set(k, fam);

/** letters, streaks, practice, games, lessons or moments. */
export function familyOf(key) {
  if (key.startsWith('les-')) return 'lessons';
  return FAMILY_OF.get(key) ?? 'moments';
}

// Grounds of each family: [ground, deeper ground, ink of the motif].
const PALETTES = {
  letters: [['#f4ead8', '#e3d2b2', '#1d1b18'], ['#efe2f4', '#d6c0e2', '#2a1838'], ['#e3eef8', '#c3d8ec', '#14263a'], ['#f7e4dc', '#e9c4b4', '#3a1a10'], ['#e8f1e2', '#c9dcbc', '#1b2a14']],
  streaks: [['#ffb347', '#ff7a1a', '#3a1300'], ['#ff8a65', '#e8533a', '#2b0b04'], ['#ffd166', '#f4a300', '#3a2600'], ['#f97362', '#d8402f', '#fff6ee']],
  practice: [['#7fd1c7', '#3aa99b', '#06302b'], ['#94c9f2', '#4f94d4', '#0a2440'], ['#b8e0a0', '#79b85a', '#15300a'], ['#a7b7f7', '#6b80e0', '#10184a']],
  games: [['#b59cf0', '#8a6ad8', '#fffaf0'], ['#f59ac8', '#d9619e', '#fffaf0'], ['#6fd3f2', '#2aa4cf', '#062b38'], ['#f2c94c', '#d4a017', '#2b1f00'], ['#8fe3a3', '#3fbf66', '#07301a']],
  lessons: [['#cfe8d5', '#8fc8a0', '#12301c'], ['#d6e4f5', '#9dbde2', '#10233c'], ['#f3e0c2', '#dcb577', '#33230a']],
  moments: [['#ffe08a', '#f2b705', '#2a1f00'], ['#ffc8d8', '#f08cab', '#3a0d1c'], ['#c8f0ff', '#78cde8', '#07303d'], ['#e6dcff', '#b5a1f2', '#1f1440'], ['#ffd9b8', '#f5a66b', '#3a1a04']],
};

// The die-cut outline of each family, in the 200 box.
function scallop(n, r0, r1) {
  let d = '';
  for (let i = 0; i <= n * 2; i++) {
    const a = (Math.PI * i) / n - Math.PI / 2;
    const r = i % 2 ? r1 : r0;
    const x = 100 + r * Math.cos(a);
    const y = 100 + r * Math.sin(a);
    d += (i ? (i % 2 ? 'Q' : ' ') : 'M') + x.toFixed(1) + ' ' + y.toFixed(1);
  }
  return d + 'Z';
}
function roundedPolygon(n, r, round, turn = 0) {
  const pts = [];
  for (let i = 0; i < n; i++) {
    const a = (2 * Math.PI * i) / n + turn;
    pts.push([100 + r * Math.cos(a), 100 + r * Math.sin(a)]);
  }
  let d = '';
  for (let i = 0; i < n; i++) {
    const p = pts[i];
    const prev = pts[(i + n - 1) % n];
    const next = pts[(i + 1) % n];
    const a = [p[0] + (prev[0] - p[0]) * round, p[1] + (prev[1] - p[1]) * round];
    const b = [p[0] + (next[0] - p[0]) * round, p[1] + (next[1] - p[1]) * round];
    d += (i ? 'L' : 'M') + a[0].toFixed(1) + ' ' + a[1].toFixed(1) + 'Q' + p[0].toFixed(1) + ' ' + p[1].toFixed(1) + ' ' + b[0].toFixed(1) + ' ' + b[1].toFixed(1);
  }
  return d + 'Z';
}
const SHAPES = {
  // a card with rounded corners, like a drawing sheet
  letters: 'M44 24H156Q176 24 176 44V156Q176 176 156 176H44Q24 176 24 156V44Q24 24 44 24Z',
  // a badge with a scalloped edge, like a rosette
  streaks: scallop(14, 78, 88),
  // a hexagon with soft corners
  practice: roundedPolygon(6, 84, 0.18, Math.PI / 6),
  // a shield
  games: 'M100 18Q138 34 172 34Q176 104 154 140Q134 170 100 184Q66 170 46 140Q24 104 28 34Q62 34 100 18Z',
  // a bookmark tab with a notch
  lessons: 'M46 18H154Q164 18 164 28V180L100 146L36 180V28Q36 18 46 18Z',
  // a circle
  moments: 'M100 16A84 84 0 1 1 99.9 16Z',
};

/** The die-cut outline of a family, as a path in the 200 box. */
export const shapeOf = (family) => SHAPES[family];

// ---- motifs: what each sticker shows ----

// key → [text, house font] for the stickers whose motif is a word, a number or a letter.
const WORDS = {
  t: ['t', 'textura'], head: ['3', 'display'], tatami: ['10', 'display'], year: ['365', 'display'], days3: ['3', 'nib'], days7: ['7', 'nib'], days14: ['14', 'nib'],
  days30: ['30', 'nib'], days100: ['100', 'nib'], patience: ['20', 'nib'], returning: ['hi', 'nib'], gamedays: ['5', 'nib'], fontweek: ['7wk', 'nib'],
  pullweek: ['7', 'display'], hotstreak: ['5', 'display'], marathon: ['15', 'display'], zen: ['o', 'nib'], again: ['oo', 'nib'],
  textura: ['a', 'textura'], first: ['a', 'display'], alphabet: ['Aa', 'display'], kerned: ['AV', 'display'], order: ['abc', 'textura'], pen: ['p', 'display'], anchor: ['s', 'display'],
  family: ['aa', 'nib'], italic: ['it', 'nib'], accent: ['e’', 'display'], ligature: ['fi', 'nib'], figures: ['09', 'display'], punct: ['!?', 'display'], spaced: ['a b', 'display'],
  signature: ['me', 'nib'], hand: ['az', 'nib'], curve: ['c', 'display'], stylus: ['/', 'display'], fingertip: ['tap', 'nib'], trackpad: ['pad', 'display'], shapes: ['o', 'display'],
  cutout: ['o/', 'display'], borrowed: ['b', 'nib'], named: ['N', 'textura'], designer: ['D', 'nib'], upclose: ['e', 'display'], readsize: ['9pt', 'display'], undo: ['25', 'display'],
  fresh: ['f', 'textura'], eraser: ['x', 'display'], brush: ['w', 'nib'], twelve: ['12', 'nib'], bezier: ['bz', 'display'], overlap: ['()', 'display'], capitals: ['AZ', 'display'],
  halfway: ['13', 'display'], fifty: ['50', 'display'], letters100: ['c', 'textura'], proofed: ['pf', 'display'], version: ['v2', 'display'], backup: ['B', 'textura'],
  second: ['2', 'nib'], modes: ['4', 'display'], tracer: ['T', 'display'], steadyhand: ['95', 'display'], perfectcircle: ['O', 'nib'], squared: ['H', 'display'],
  everylower: ['a-z', 'display'], capslock: ['A-Z', 'textura'], bythenumbers: ['0-9', 'nib'], punctuated: [';', 'display'], fromthejar: ['j', 'nib'], motion: ['m', 'display'],
  wave: ['ww', 'display'], minim: ['m', 'textura'],
  keycap: ['k', 'display'], wpm: ['60', 'display'], rhythm: ['3', 'display'], master: ['M', 'textura'], quickdraw: ['q', 'nib'], flow: ['90', 'nib'], homerow: ['asdf', 'display'],
  sharp: ['100', 'nib'], longround: ['long', 'nib'], rainy: ['25', 'nib'], storm: ['200', 'display'], closecall: ['9', 'display'], sprinter: ['40', 'nib'], blur: ['wpm', 'nib'],
  noback: ['x', 'nib'], memory: ['mem', 'display'], echo3: ['echo', 'textura'], climber: ['8', 'display'], summit: ['12', 'display'], pangram: ['az', 'display'], quickaz: ['15', 'nib'],
  efficient: ['eff', 'nib'], onbeat: ['8', 'nib'], combo: ['16', 'display'], arcade: ['6', 'display'], ownhand: ['y', 'nib'], tourist: ['10', 'nib'], gothic: ['g', 'textura'],
  onboard: ['%', 'display'], topten: ['top', 'textura'], podium: ['123', 'display'], numberone: ['no1', 'display'], firstmatch: ['go', 'display'], rematch: ['2x', 'display'],
  comeback: ['up', 'nib'], photofinish: ['.5', 'display'], teamwin: ['we', 'display'], mvp: ['1', 'nib'], fullroom: ['12', 'nib'], host: ['h', 'display'], passplay: ['2', 'display'],
  beatwhite: ['W', 'display'], beatgreen: ['G', 'display'], beatblack: ['K', 'textura'], cheer: ['yay', 'nib'], survivor: ['1', 'display'], fairplay: ['ok', 'nib'],
  spotter: ['?', 'display'], sleuth: ['25', 'nib'], serifsans: ['Ss', 'nib'], pairing: ['Aa', 'textura'], kerneye: ['To', 'display'], xheight: ['x', 'display'],
  overshoot: ['o', 'textura'], contrast: ['Oo', 'nib'], classics: ['C', 'textura'], oldstyle: ['e', 'nib'], transitional: ['r', 'nib'], didone: ['d', 'textura'], grotesque: ['R', 'display'],
  geometric: ['G', 'nib'], humanist: ['h', 'nib'], slabtype: ['E', 'display'], monospaced: ['i', 'display'], scripted: ['l', 'nib'], decades: ['5', 'nib'],
  guesser: ['?', 'nib'], artist: ['a', 'nib'], quickguess: ['!', 'display'], fullset: ['26', 'display'], replay: ['re', 'display'], fingerprint: ['f', 'display'],
  perfectround: ['10', 'display'], frontrunner: ['1st', 'display'], nailbiter: ['n', 'nib'], teamplayer: ['us', 'nib'],
  pim: ['?', 'textura'], rubric: ['R', 'textura'], shared: ['s', 'textura'], invite: ['hey', 'textura'], published: ['P', 'textura'], comment: ['...', 'display'], entry: ['E', 'textura'],
  champion: ['1', 'display'], finalist: ['F', 'textura'], founding: ['F', 'display'], night: ['zz', 'nib'], dawn: ['7', 'display'], welcome: ['W', 'nib'], handle: ['me', 'display'],
  verified: ['v', 'textura'], tour: ['t', 'nib'], tipster: ['10', 'display'], sharer: ['/', 'nib'], picture: ['p', 'nib'], inviter: ['x2', 'display'], invited: ['yo', 'textura'],
  homescreen: ['h', 'textura'], lessons: ['5', 'display'], shortcut: ['z', 'display'], explorer: ['7', 'nib'], collector: ['25', 'display'], halfbook: ['50', 'nib'],
  askfive: ['5?', 'display'], looks: ['3', 'nib'], firstpull: ['1', 'nib'], tenkept: ['10', 'nib'], notakebacks: ['k', 'textura'], picturebook: ['pb', 'display'],
  rarepull: ['R', 'nib'], seal: [null, 'display'], belt: [null, 'display'], black: [null, 'display'],
};

// Small marks drawn beside a motif, each a path in a 24 box.
const MARKS = {
  flame: 'M12 2C14 7 19 9 19 15A7 7 0 0 1 5 15C5 11 8 10 8 6C10 8 11 9 11 11C13 9 13 6 12 2Z',
  star: 'M12 2L14.6 9H22L16 13.4L18.3 21L12 16.4L5.7 21L8 13.4L2 9H9.4Z',
  key: 'M4 6Q4 4 6 4H18Q20 4 20 6V16Q20 18 18 18H6Q4 18 4 16ZM7 20H17',
  moon: 'M16 3A9 9 0 1 0 21 16A7 7 0 0 1 16 3Z',
  sun: 'M12 7A5 5 0 1 1 11.9 7ZM12 1V4M12 20V23M1 12H4M20 12H23M4 4L6 6M18 18L20 20M4 20L6 18M18 6L20 4',
  bubble: 'M4 5H20V15H11L6 19V15H4Z',
  arrow: 'M3 12H19M13 6L19 12L13 18',
  heart: 'M12 20C4 14 3 10 5 7C7 4 11 5 12 8C13 5 17 4 19 7C21 10 20 14 12 20Z',
  crown: 'M3 18L5 7L10 12L12 5L14 12L19 7L21 18Z',
  drop: 'M12 3C15 8 18 11 18 15A6 6 0 0 1 6 15C6 11 9 8 12 3Z',
  eye: 'M2 12C6 5 18 5 22 12C18 19 6 19 2 12ZM12 9A3 3 0 1 1 11.9 9Z',
  book: 'M3 5Q8 3 12 6Q16 3 21 5V19Q16 17 12 20Q8 17 3 19ZM12 6V20',
};
const MARK_OF = {
  streaks: 'flame', practice: 'key', games: 'crown', lessons: 'book', letters: null, moments: 'star',
};
const MARK_BY_KEY = {
  night: 'moon', dawn: 'sun', pim: 'bubble', askfive: 'bubble', comment: 'bubble', sharer: 'arrow', shared: 'arrow', invite: 'heart', inviter: 'heart', invited: 'heart',
  rainy: 'drop', storm: 'drop', spotter: 'eye', sleuth: 'eye', kerneye: 'eye', upclose: 'eye', zen: 'drop', again: 'drop', minim: 'drop', numberone: 'crown', champion: 'crown',
  picturebook: 'book', halfbook: 'book', collector: 'book', lessons: 'book', tour: 'arrow', explorer: 'arrow', firstmatch: 'arrow', comeback: 'arrow',
};

const fmt = (n) => String(Math.round(n * 100) / 100);
const safeId = (key) => 's' + key.replace(/[^a-z0-9]/gi, '');
const hash = (s) => {
  let h = 2166136261;
  for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619);
  return h >>> 0;
};

/** The motion engine's still drawing of a word, placed in a box (centre cx, cy; at most w by h); null when the font has none of it. */
function word(text, font, cx, cy, w, h, ink) {
  const source = motion.houseSource(font);
  const layout = motion.layout(text, source);
  if (!layout.letters.length || layout.missing.length) return null;
  const still = motion.still(layout);
  const vb = /viewBox="([^"]+)"/.exec(still)[1].split(/\s+/).map(Number);
  const inner = still.slice(still.indexOf('<g fill="none"'), still.lastIndexOf('</svg>'));
  const k = Math.min(w / vb[2], h / vb[3]);
  const ww = vb[2] * k;
  const hh = vb[3] * k;
  return `<svg x="${fmt(cx - ww / 2)}" y="${fmt(cy - hh / 2)}" width="${fmt(ww)}" height="${fmt(hh)}" viewBox="${vb.join(' ')}" overflow="visible" style="color:${ink}">${inner}</svg>`;
}

/** Another drawing nested in a box, its ids made the sticker's own. */
function nest(svg, id, x, y, w, h, color) {
  const vb = /viewBox="([^"]+)"/.exec(svg)[1];
  const body = svg.replace(/^<svg[^>]*>/, '').replace(/<\/svg>$/, '').replace(/<title>[^<]*<\/title>/, '');
  const own = body.replace(/\brk([0-9a-z]+)/g, `${id}r$1`);
  return `<svg x="${x}" y="${y}" width="${w}" height="${h}" viewBox="${vb}" style="color:${color}">${own}</svg>`;
}

/** The drawing of one sticker as standalone SVG text. */
export function drawing(sticker, index) {
  const key = sticker.key;
  const fam = familyOf(key);
  const id = safeId(key);
  const pal = PALETTES[fam];
  const h = hash(key);
  const [ground, deep, ink] = pal[(index + (h % 3)) % pal.length];
  const shape = SHAPES[fam];
  const rare = Math.max(1, Math.min(5, sticker.rare | 0));
  const defs = [];
  const body = [];
  defs.push(`<clipPath id="${id}c"><path d="${shape}"/></clipPath>`);
  defs.push(`<linearGradient id="${id}g" x1="0" y1="0" x2="0.4" y2="1"><stop offset="0" stop-color="${ground}"/><stop offset="1" stop-color="${deep}"/></linearGradient>`);
  defs.push(`<filter id="${id}s" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="3.2"/></filter>`);

  // Shadow, white die-cut edge, ground.
  body.push(`<path d="${shape}" transform="translate(0 4)" fill="#000" opacity="0.22" filter="url(#${id}s)"/>`);
  body.push(`<path d="${shape}" fill="#fff" stroke="#fff" stroke-width="14" stroke-linejoin="round"/>`);
  body.push(`<path d="${shape}" fill="url(#${id}g)"/>`);

  // A pattern of the family behind the motif, turned by the key, so neighbours differ.
  const turn = (h % 90) - 45;
  const lines = [];
  const gap = 14 + (h % 4) * 3;
  for (let x = -120; x <= 320; x += gap) lines.push(`M${x} -60V260`);
  body.push(`<g clip-path="url(#${id}c)"><path d="${lines.join('')}" transform="rotate(${turn} 100 100)" stroke="${ink}" stroke-opacity="0.07" stroke-width="${2 + (h % 3)}"/></g>`);

  // The motif.
  const [text, font] = WORDS[key] ?? [key.startsWith('les-') ? String(LIST.filter((s) => s.key.startsWith('les-')).findIndex((s) => s.key === key) + 1) : sticker.title.slice(0, 1), key.startsWith('les-') ? 'nib' : 'display'];
  if (key === 'belt' || key === 'black') {
    body.push(nest(beltSvg(key === 'belt' ? 'white' : 'black1'), id, 22, 62, 156, 76, ink));
  } else if (key === 'seal' || key === 'master') {
    body.push(nest(sealSvg(key === 'seal' ? 'steady' : 'master', { earned: true, tier: key === 'seal' ? 2 : 3 }, globalThis.PIM_GLYPHS), id, 46, 40, 108, 108, ink));
  } else {
    const box = fam === 'lessons' ? [100, 86, 96, 80] : [100, 100, text.length > 2 ? 124 : 104, text.length > 2 ? 84 : 100];
    const w = word(text, font, box[0], box[1], box[2], box[3], ink);
    if (!w) throw new Error(`no motif for ${key}: ${text} in ${font}`);
    body.push(w);
  }

  // The mark.
  const mark = MARK_BY_KEY[key] ?? MARK_OF[fam];
  if (mark) {
    const spot = fam === 'lessons' ? [126, 26] : fam === 'games' ? [88, 146] : [130, 134];
    const filled = mark !== 'sun' && mark !== 'arrow' && mark !== 'key';
    body.push(`<path d="${MARKS[mark]}" transform="translate(${spot[0]} ${spot[1]}) scale(1.1)" fill="${filled ? ink : 'none'}" fill-opacity="${filled ? 0.85 : 0}" stroke="${ink}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>`);
  }

  // The finish.
  if (rare >= 2) {
    body.push(`<g clip-path="url(#${id}c)"><ellipse cx="66" cy="44" rx="60" ry="26" transform="rotate(-24 66 44)" fill="#fff" opacity="${rare >= 3 ? 0.22 : 0.3}"/></g>`);
  }
  if (rare >= 3) {
    defs.push(`<linearGradient id="${id}f" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#ff6ec7"/><stop offset="0.25" stop-color="#ffe66e"/><stop offset="0.5" stop-color="#6effb0"/><stop offset="0.75" stop-color="#6ec8ff"/><stop offset="1" stop-color="#c86eff"/></linearGradient>`);
    body.push(`<path d="${shape}" fill="url(#${id}f)" opacity="${rare >= 5 ? 0.3 : 0.2}"/>`);
  }
  if (rare >= 4) {
    defs.push(`<linearGradient id="${id}o" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#fff3b0"/><stop offset="0.45" stop-color="#d4a017"/><stop offset="0.7" stop-color="#fff0a0"/><stop offset="1" stop-color="#a87800"/></linearGradient>`);
    body.push(`<path d="${shape}" fill="none" stroke="url(#${id}o)" stroke-width="5" stroke-linejoin="round"/>`);
  }
  if (rare >= 5) {
    const sparks = [[40, 60, 1], [156, 52, 0.7], [150, 150, 0.9], [52, 146, 0.6]];
    for (const [x, y, s] of sparks) body.push(`<path d="M0 -9L2 -2L9 0L2 2L0 9L-2 2L-9 0L-2 -2Z" transform="translate(${x} ${y}) scale(${s})" fill="#fff" opacity="0.9"/>`);
  }

  const label = sticker.title.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${SIZE} ${SIZE}" width="${SIZE}" height="${SIZE}" role="img" aria-label="${label}" data-family="${fam}" data-rare="${rare}">` +
    `<defs>${defs.join('')}</defs>${body.join('')}</svg>`;
}
