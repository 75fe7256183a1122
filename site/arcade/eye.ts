// The arcade's two eye games, played by tapping: Spot the Font (ten quick
// questions: name the font, serif or sans, which runs taller) and Pair Up
// (five short stories: pick a headline font and a body font that work
// together). Both take their families from the site's catalogue and load them
// from the site's own files through `PimOpenFonts`, once per family. A family
// counts as loaded only when a face of it in the page's fonts has loaded: a
// question or story set in a fallback face would score answers nobody could
// know, so one whose families did not load is planned again with others.
import { isRecord, mergeObject, optional, pageStorage, readJson } from '../practice/helpers';
import type { OpenFontRecord, PimOpenFontsApi } from '../../shared/openfonts/types';
import type { GameStatsDeclaration, PictureSize } from '../../types/game-stats';
import type { GameApi, GameDefinition, PimArcadeApi } from './types';

export const SPOT_KEY = 'kernwell:spot';
export const XH_KEY = 'kernwell:xh-run';
const FLAGS_KEY = 'kernwell:flags';
export const WAIT_MS = 2500;
export const MOMENT = 'A moment, the fonts are on their way.';
export const FONTS_FAILED = 'Some fonts could not be read, so this round stops here.';
export const NO_CATALOGUE = 'The font list did not load, so this game cannot start. Reload the page to try again.';
/** How many times a question or story is planned again when its families did not load. */
export const REPLANS = 2;

// ---- roles ----

export const mainKind = (style: string): string => style.split(' ')[0];
export const isDisplay = (style: string): boolean => style.includes(' display');
export const isText = (style: string): boolean => style === 'sans' || style === 'serif' || style === 'slab';
export const isLoud = (style: string): boolean => isDisplay(style) || ['script', 'hand', 'blackletter'].includes(mainKind(style));

export const CLASSES: ReadonlyArray<{ key: string; families: readonly string[]; note: string }> = [
  { key: 'oldstyle', families: ['EB Garamond', 'Cormorant Garamond', 'Crimson Pro'], note: 'Old style: round letters lean back, as if written with a tilted pen.' },
  { key: 'transitional', families: ['Libre Baskerville', 'Source Serif 4'], note: 'Transitional: the lean straightens up and the hairlines sharpen.' },
  { key: 'didone', families: ['Abril Fatface'], note: 'Didone: hairlines right beside heavy strokes, made for big sizes.' },
  { key: 'grotesque', families: ['Work Sans', 'Inter', 'Archivo Black', 'Bricolage Grotesque', 'Space Grotesk'], note: 'Grotesque: the early sans serifs, plain and sturdy.' },
  { key: 'geometric', families: ['Comfortaa', 'Poppins', 'Jost'], note: 'Geometric: built from circles and straight lines.' },
  { key: 'humanist', families: ['Open Sans', 'Fira Sans'], note: 'Humanist: a sans that still shows the pen, with open, friendly shapes.' },
  { key: 'slabtype', families: ['Roboto Slab', 'Alfa Slab One'], note: 'Slab serif: serifs as thick as the strokes, born for posters.' },
  { key: 'monospaced', families: ['Space Mono', 'Courier Prime'], note: 'Monospaced: every letter the same width, like a typewriter.' },
  { key: 'scripted', families: ['Pacifico', 'Great Vibes'], note: 'Script: letters that join, like handwriting.' },
];
export const classOf = (family: string) => CLASSES.find((c) => c.families.includes(family)) ?? null;

/** The catalogue's families that take part (never the blackletter), from the page's global; empty when it is missing. */
export function catalogue(src: unknown): OpenFontRecord[] {
  if (!Array.isArray(src)) return [];
  return src.filter((r): r is OpenFontRecord => isRecord(r) && typeof r.family === 'string' && typeof r.style === 'string' && r.style !== 'blackletter');
}

// ---- loading ----

/** Whether a face of the family in the page's fonts has loaded (`check()` answers true for a family never declared). */
export function familyLoaded(doc: Document, family: string): boolean {
  let ok = false;
  doc.fonts.forEach((f) => {
    if (f.status === 'loaded' && f.family.replace(/^["']|["']$/g, '') === family) ok = true;
  });
  return ok;
}

/** Loads families once each, waiting at most 2.5 s; answers those that did not load. */
export function fontLoader(win: Window) {
  const asked = new Map<string, Promise<boolean>>();
  return async (families: readonly string[]): Promise<string[]> => {
    const of = (win as Window & { PimOpenFonts?: PimOpenFontsApi }).PimOpenFonts;
    await Promise.all(families.map((f) => {
      let p = asked.get(f);
      if (!p) {
        const load = of && typeof of.load === 'function' ? of.load(f, 400).catch(() => false) : Promise.resolve(false);
        p = Promise.race([load, new Promise<boolean>((r) => win.setTimeout(() => r(false), WAIT_MS))]);
        asked.set(f, p);
      }
      return p;
    }));
    return families.filter((f) => !familyLoaded(win.document, f));
  };
}

function flagSticker(name: string): void {
  mergeObject(FLAGS_KEY, (o) => {
    if (o[name] === undefined || o[name] === null) o[name] = Date.now();
  });
  optional('PimStickers', 'check');
}

const shuffle = <T>(list: T[], rnd: () => number = Math.random): T[] => {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
};
const pick = <T>(list: readonly T[], n: number, rnd: () => number = Math.random): T[] => shuffle([...list], rnd).slice(0, n);
const stack = (family: string): string => `"${family}", system-ui, sans-serif`;

// ---- Spot the Font ----

export const SPECIMENS = ['Handgloves', 'Quiet ink', 'Glyphs & type', 'Rhythm', 'Big jaws'];
export const SPOT_TEXT = 'HandglovesQuietinkGlyphs&typeRhythmBigjawsHgxaR0123';

export type SpotKind = 'name' | 'serif' | 'xh';
export interface SpotQuestion {
  /** 1 to 10 */
  n: number;
  kind: SpotKind;
  /** the family asked about (name, serif) or the first of the two (x-height) */
  f: string;
  /** the choices: families for name and x-height, "Serif" and "Sans" for serif or sans */
  choices: string[];
  answer: string;
  /** every family the question shows */
  families: string[];
}

export const kindOf = (n: number): SpotKind => (n === 3 || n === 7 ? 'serif' : n === 5 || n === 9 ? 'xh' : 'name');
export const spotPoints = (ms: number): number => 10 + Math.max(0, Math.round((12000 - ms) / 1000));
export const spotLimit = (kind: SpotKind): number => (kind === 'serif' ? 6000 : 12000);
const serifLike = (s: string): boolean => s.startsWith('serif') || s.startsWith('slab');

export function nameQuestion(n: number, pool: readonly OpenFontRecord[], rnd: () => number = Math.random, asked?: OpenFontRecord): SpotQuestion | null {
  if (pool.length < 4) return null;
  const a = asked ?? pool[Math.floor(rnd() * pool.length)];
  const others = pool.filter((r) => r.family !== a.family);
  const same = others.filter((r) => mainKind(r.style) === mainKind(a.style));
  const from = n >= 6 && same.length >= 3 ? same : others;
  const choices = shuffle([a.family, ...pick(from, 3, rnd).map((r) => r.family)], rnd);
  return { n, kind: 'name', f: a.family, choices, answer: a.family, families: choices };
}

/** Plans a question from the families not excluded. */
export function planSpot(n: number, all: readonly OpenFontRecord[], exclude: ReadonlySet<string>, rnd: () => number = Math.random): SpotQuestion | null {
  const pool = all.filter((r) => !exclude.has(r.family));
  const kind = kindOf(n);
  if (kind === 'serif') {
    const sorts = pool.filter((r) => serifLike(r.style) || r.style.startsWith('sans'));
    if (!sorts.length) return null;
    const r = sorts[Math.floor(rnd() * sorts.length)];
    return { n, kind, f: r.family, choices: ['Serif', 'Sans'], answer: serifLike(r.style) ? 'Serif' : 'Sans', families: [r.family] };
  }
  if (kind === 'xh') {
    const texty = pool.filter((r) => ['sans', 'serif', 'slab'].includes(mainKind(r.style)));
    if (texty.length < 2) return nameQuestion(n, pool, rnd);
    const [a, b] = pick(texty, 2, rnd);
    return { n, kind, f: a.family, choices: [a.family, b.family], answer: '', families: [a.family, b.family] };
  }
  return nameQuestion(n, pool, rnd);
}

/** The x-height question's answer from the two measures, or null when it is to be asked as a name question. */
export function tallerOf(a: number | null, b: number | null): 0 | 1 | null {
  if (!(a && b) || !Number.isFinite(a) || !Number.isFinite(b)) return null;
  const hi = Math.max(a, b);
  if (Math.abs(a - b) < 0.06 * hi) return null;
  return a > b ? 0 : 1;
}

/** A family's x-height: the height of "x" above the baseline at 200 px, over 200; null when it cannot be measured. */
export function xHeight(doc: Document, family: string): number | null {
  try {
    const c = doc.createElement('canvas').getContext('2d');
    if (!c) return null;
    c.font = `400 200px ${stack(family)}`;
    const h = c.measureText('x').actualBoundingBoxAscent;
    return Number.isFinite(h) && h > 0 ? h / 200 : null;
  } catch {
    return null;
  }
}

export function spotLesson(q: SpotQuestion, rec: OpenFontRecord | undefined): string {
  if (q.kind === 'serif') return q.f + ' is ' + (q.answer === 'Serif' ? 'a serif: the small feet at the ends of strokes.' : 'a sans: no feet at the ends of strokes.');
  if (q.kind === 'xh') return q.answer + ' has the taller x-height. A tall x-height reads larger at small sizes.';
  const cls = classOf(q.f);
  return q.f + ', ' + (rec?.about ?? '').toLowerCase() + ' by ' + (rec?.designer ?? 'its designer') + '.' + (cls ? ' ' + cls.note : '');
}

export function spotLine(streak: number, ok: boolean | null): string {
  if (ok === null) return 'Time.';
  if (!ok) return 'Not quite.';
  return streak >= 3 ? streak + ' in a row.' : 'Yes.';
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export const SPOT_STATS: GameStatsDeclaration = {
  name: 'Spot the Font',
  tiles: [
    { key: 'right', label: 'Right', unit: 'of 10' },
    { key: 'names', label: 'Fonts named' },
    { key: 'secs', label: 'Average answer', unit: 's', lower: true },
    { key: 'streak', label: 'Best streak' },
  ],
  measures(_run, _score, of) {
    const qs = of('q');
    let run = 0, streak = 0;
    for (const q of qs) {
      run = q.ok ? run + 1 : 0;
      streak = Math.max(streak, run);
    }
    return {
      right: qs.filter((q) => q.ok).length,
      names: qs.filter((q) => q.ok && q.kind === 'name').length,
      secs: qs.length ? Math.round(qs.reduce((s, q) => s + num(q.ms), 0) / qs.length / 100) / 10 : null,
      streak,
    };
  },
  picture(_m, of, V: PictureSize) {
    const qs = of('q');
    const count = Math.max(10, qs.length);
    const w = (V.W - 50) / count;
    let out = `<line class="rp-floor" x1="30" y1="166" x2="${V.W - 20}" y2="166"/>`;
    qs.forEach((q, i) => {
      const h = Math.max(2, Math.min(1, num(q.ms) / 12000) * 140);
      const x = 30 + i * w + w * 0.15;
      out += `<rect class="${q.ok ? 'rp-bar' : 'rp-hollow'}" x="${x.toFixed(1)}" y="${(166 - h).toFixed(1)}" width="${(w * 0.7).toFixed(1)}" height="${h.toFixed(1)}"/>` +
        `<text class="rp-axis" x="${(x + w * 0.35).toFixed(1)}" y="184" text-anchor="middle">${q.kind === 'name' ? 'font' : q.kind === 'serif' ? 'serif?' : 'x'}</text>`;
    });
    return out;
  },
  caption: 'Each question, as tall as it took you. Solid ones you got right.',
  unit: (m) => 'points, ' + num(m.right) + ' of 10 right',
};

function readSpot(): { names: number; sorts: number; cls: Record<string, 1> } {
  const o = readJson(pageStorage(), SPOT_KEY);
  const cls: Record<string, 1> = {};
  if (isRecord(o) && isRecord(o.cls)) for (const k of Object.keys(o.cls)) if (CLASSES.some((c) => c.key === k)) cls[k] = 1;
  return { names: isRecord(o) ? num(o.names) : 0, sorts: isRecord(o) ? num(o.sorts) : 0, cls };
}

const el = <K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls: string, parent?: HTMLElement, text?: string): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  e.className = cls;
  if (text !== undefined) e.textContent = text;
  parent?.append(e);
  return e;
};

/** Plans a question or story, loads its families, and plans again (at most twice) without the ones that did not load. */
async function planLoaded<T extends { families: string[] }>(plan: (exclude: Set<string>) => T | null, load: (f: string[]) => Promise<string[]>, bad: Set<string>): Promise<T | null> {
  for (let i = 0; i <= REPLANS; i++) {
    const p = plan(bad);
    if (!p) return null;
    const failed = await load(p.families);
    if (!failed.length) return p;
    for (const f of failed) bad.add(f);
  }
  return null;
}

export function spot(a: GameApi): void {
  const doc = a.play.ownerDocument;
  const win = doc.defaultView ?? window;
  const all = catalogue((win as Window & { PIM_OPEN_FONTS?: unknown }).PIM_OPEN_FONTS);
  if (all.length < 4) {
    a.card('Spot the Font', NO_CATALOGUE, 'Start');
    return;
  }
  const byName = new Map(all.map((r) => [r.family, r]));
  const load = fontLoader(win);
  const bad = new Set<string>();
  let score = 0, right = 0, streak = 0, best = 0;
  let n = 0;
  let shownAt = 0;
  let answered = true;
  let current: SpotQuestion | null = null;
  let nextPlan: Promise<SpotQuestion | null> | null = null;

  const box = el(doc, 'div', 'ey', a.play);
  const wait = el(doc, 'p', 'ey-wait', box, MOMENT);
  const bar = el(doc, 'div', 'ey-bar', box);
  const barFill = el(doc, 'i', '', bar);
  const ask = el(doc, 'p', 'ey-ask', box);
  const spec = el(doc, 'div', 'ey-spec', box);
  const choicesEl = el(doc, 'div', 'ey-choices', box);
  const line = el(doc, 'p', 'ey-line', box);
  line.setAttribute('aria-live', 'polite');
  const nextBtn = el(doc, 'button', 'btn ink ey-next', box);
  nextBtn.type = 'button';
  nextBtn.hidden = true;
  nextBtn.addEventListener('click', () => void advance());

  const planFor = (k: number): Promise<SpotQuestion | null> => planLoaded((ex) => planSpot(k, all, ex), load, bad);

  async function advance(): Promise<void> {
    if (!a.live() || !answered) return;
    if (n >= 10) {
      a.over(score, `${right} of 10 right, best streak ${best}.`);
      return;
    }
    n++;
    answered = false;
    a.setV3(n + ' of 10');
    nextBtn.hidden = true;
    wait.hidden = false;
    spec.hidden = true;
    choicesEl.replaceChildren();
    line.textContent = '';
    ask.textContent = '';
    bar.hidden = true;
    let q = await (nextPlan ?? planFor(n));
    nextPlan = null;
    if (!a.live()) return;
    if (!q) {
      a.card('Spot the Font', FONTS_FAILED, 'Start');
      return;
    }
    if (q.kind === 'xh') {
      const t = tallerOf(xHeight(doc, q.choices[0]), xHeight(doc, q.choices[1]));
      if (t !== null) q.answer = q.choices[t];
      else {
        // Too close to call (or not measurable): asked as a name question of the first family.
        q = nameQuestion(q.n, all.filter((r) => !bad.has(r.family)), Math.random, byName.get(q.f));
        if (!q) {
          a.card('Spot the Font', FONTS_FAILED, 'Start');
          return;
        }
        const failed = await load(q.families);
        if (!a.live()) return;
        if (failed.length) {
          a.card('Spot the Font', FONTS_FAILED, 'Start');
          return;
        }
      }
    }
    current = q;
    show(q);
    // The next question is planned, and its fonts start loading, while this one shows.
    if (n < 10) nextPlan = planFor(n + 1);
  }

  function show(q: SpotQuestion): void {
    wait.hidden = true;
    spec.hidden = false;
    spec.replaceChildren();
    spec.dataset.family = q.f;
    ask.textContent = q.kind === 'serif' ? 'Serif or sans?' : q.kind === 'xh' ? 'Which has the taller x-height?' : 'Which font is this?';
    if (q.kind === 'xh') {
      for (const f of q.choices) {
        const s = el(doc, 'span', 'ey-xa', spec, 'xa');
        s.style.fontFamily = stack(f);
        s.dataset.family = f;
      }
    } else {
      const s = el(doc, 'span', q.kind === 'serif' ? 'ey-r' : 'ey-word', spec, q.kind === 'serif' ? 'R' : SPECIMENS[q.n % 5]);
      s.style.fontFamily = stack(q.f);
      s.dataset.family = q.f;
    }
    q.choices.forEach((c, i) => {
      const b = el(doc, 'button', 'btn ey-c', choicesEl);
      b.type = 'button';
      b.dataset.choice = c;
      el(doc, 'span', 'ey-k', b, String(i + 1));
      el(doc, 'span', 'ey-name', b, c);
      if (q.kind !== 'serif') {
        const hg = el(doc, 'span', 'ey-hg', b, 'Hg');
        hg.style.fontFamily = stack(c);
        hg.dataset.family = c;
      }
      b.addEventListener('click', () => answer(c));
    });
    bar.hidden = false;
    const limit = spotLimit(q.kind);
    barFill.getAnimations?.().forEach((x) => x.cancel());
    if (typeof barFill.animate === 'function') barFill.animate([{ transform: 'scaleX(1)' }, { transform: 'scaleX(0)' }], { duration: limit, fill: 'forwards' });
    shownAt = a.now();
    const asked = n;
    a.timer(win.setTimeout(() => { if (n === asked && !answered) answer(null); }, limit));
  }

  function answer(choice: string | null): void {
    const q = current;
    if (!q || answered || !a.live()) return;
    answered = true;
    const ms = Math.round(a.now() - shownAt);
    const ok = choice !== null && choice === q.answer;
    barFill.getAnimations?.().forEach((x) => x.pause());
    if (ok) {
      score += spotPoints(ms);
      right++;
      streak++;
      best = Math.max(best, streak);
      a.setScore(score);
    } else streak = 0;
    for (const b of choicesEl.querySelectorAll<HTMLButtonElement>('.ey-c')) {
      const c = b.dataset.choice;
      b.classList.add(c === q.answer ? 'right' : c === choice ? 'wrong' : 'dim');
      b.disabled = true;
    }
    a.rec('q', { kind: q.kind, ok, ms, f: q.f });
    keep(q, ok);
    line.textContent = spotLine(streak, choice === null ? null : ok) + ' ' + spotLesson(q, byName.get(q.f));
    nextBtn.textContent = n >= 10 ? 'See your round' : 'Next';
    nextBtn.hidden = false;
  }

  function keep(q: SpotQuestion, ok: boolean): void {
    if (q.kind === 'xh') {
      let runXh = 0;
      try {
        runXh = Math.max(0, Number(pageStorage()?.getItem(XH_KEY)) || 0);
      } catch { /* none */ }
      runXh = ok ? runXh + 1 : 0;
      try {
        pageStorage()?.setItem(XH_KEY, JSON.stringify(runXh));
      } catch { /* storage failures are ignored */ }
      if (runXh >= 5) flagSticker('xheight');
      return;
    }
    if (!ok) return;
    const s = readSpot();
    if (q.kind === 'serif') s.sorts++;
    else {
      s.names++;
      const cls = classOf(q.f);
      if (cls) {
        s.cls[cls.key] = 1;
        flagSticker(cls.key);
      }
    }
    mergeObject(SPOT_KEY, (o) => {
      o.names = s.names;
      o.sorts = s.sorts;
      o.cls = s.cls;
    });
    if (s.names >= 10) flagSticker('spotter');
    if (s.names >= 25) flagSticker('sleuth');
    if (s.sorts >= 20) flagSticker('serifsans');
    if (Object.keys(s.cls).length >= 5) flagSticker('decades');
  }

  a.set({
    input: () => { a.box.value = ''; },
    key(e) {
      if (!current || answered) return false;
      const i = Number(e.key) - 1;
      if (Number.isInteger(i) && i >= 0 && i < current.choices.length) {
        answer(current.choices[i]);
        return true;
      }
      return false;
    },
    enter: () => { if (answered && !nextBtn.hidden) void advance(); },
  });
  void advance();
}

// ---- Pair Up ----

export const STORIES: ReadonlyArray<readonly [string, string, string]> = [
  ['The Sunday Paper', 'The last letterpress on Bell Street', 'For forty years the shop has set wedding cards and gig posters by hand, one metal letter at a time. This spring its owner is teaching the neighborhood how.'],
  ['Field Notes', 'A garden that grows in the dark', 'Under the old rail yard, mushrooms crop up in rows of straw. The farmers pick at night and sell by sunrise, two blocks from where they grow.'],
  ['Menu', 'Soup, bread, and a long table', 'Tonight: leek and potato, rye from the corner bakery, and pears baked in honey. Sit anywhere. Stay as long as you like.'],
  ['Club News', 'The chess club needs a bigger room', "Thirty-one players came on Tuesday, up from nine in June. Bring a board if you have one, and a friend if you don't."],
  ['Museum', 'Letters cut in stone', 'Two thousand years old and still crisp, the capitals on the column were painted first, then carved. Look for the brush in the curves.'],
];

type Face = Pick<OpenFontRecord, 'family' | 'style'>;

/** A pairing's score within 18 to 97, and the first two reasons that applied. */
export function pairScore(h: Face, b: Face): { score: number; reason: string } {
  let s = 60;
  const reasons: string[] = [];
  const hk = mainKind(h.style), bk = mainKind(b.style);
  const bodyText = isText(b.style);
  if (h.family === b.family) {
    s += 4;
    reasons.push('One family for both is safe, but gives the headline little to stand on.');
  }
  if (!bodyText) {
    s -= 34;
    reasons.push(b.family + ' is made for big sizes; long reading in it tires the eye.');
  } else s += 14;
  if (isLoud(h.style)) {
    s += 12;
    reasons.push(h.family + ' has a voice made for a headline.');
  }
  if (hk !== bk && bodyText) {
    s += 12;
    reasons.push('A ' + hk + ' over a ' + bk + ': different shapes, so each does one job.');
  }
  if (hk === bk && !isDisplay(h.style) && bodyText) {
    s -= 8;
    reasons.push('Both are ' + hk + ' text faces, so the headline hardly stands apart.');
  }
  if (isLoud(h.style) && isLoud(b.style)) {
    s -= 16;
    reasons.push('Two loud fonts fight for attention. Let one lead.');
  }
  if (bk === 'mono') {
    s -= 10;
    reasons.push('Monospaced body text reads like code; lovely for a recipe card, slow for a story.');
  }
  return { score: Math.max(18, Math.min(97, s)), reason: reasons.slice(0, 2).join(' ') };
}

export const verdict = (s: number): string => (s >= 85 ? 'A good pairing.' : s >= 65 ? 'It works.' : 'They fight.');

export interface PairPlan {
  heads: string[];
  bodies: string[];
  families: string[];
}

export function planPair(all: readonly OpenFontRecord[], exclude: ReadonlySet<string>, rnd: () => number = Math.random): PairPlan | null {
  const pool = all.filter((r) => !exclude.has(r.family) && r.style !== 'blackletter');
  const loud = pool.filter((r) => isLoud(r.style)), quiet = pool.filter((r) => !isLoud(r.style));
  const text = pool.filter((r) => isText(r.style)), notText = pool.filter((r) => !isText(r.style));
  if (loud.length < 2 || quiet.length < 2 || text.length < 3 || notText.length < 1) return null;
  const heads = shuffle([...pick(loud, 2, rnd), ...pick(quiet, 2, rnd)].map((r) => r.family), rnd);
  const bodies = shuffle([...pick(text, 3, rnd), ...pick(notText, 1, rnd)].map((r) => r.family), rnd);
  return { heads, bodies, families: [...new Set([...heads, ...bodies])] };
}

export const PAIR_STATS: GameStatsDeclaration = {
  name: 'Pair Up',
  tiles: [
    { key: 'score', label: 'Points' },
    { key: 'best', label: 'Best pair' },
    { key: 'good', label: 'Good pairings', unit: 'of 5' },
    { key: 'avg', label: 'Average' },
  ],
  measures(_run, _score, of) {
    const ps = of('pair').map((p) => num(p.s));
    return {
      best: ps.length ? Math.max(...ps) : null,
      good: ps.filter((s) => s >= 85).length,
      avg: ps.length ? Math.round(ps.reduce((a, b) => a + b, 0) / ps.length) : null,
    };
  },
  picture(_m, of, V: PictureSize) {
    const escXml = (s: string): string => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
    let out = '';
    of('pair').forEach((p, i) => {
      const y = 8 + i * 36;
      const s = num(p.s);
      const w = (s / 100) * (V.W - 230);
      out += `<text class="rp-axis" x="194" y="${y + 19}" text-anchor="end">${escXml(String(p.h) + ' + ' + String(p.b))}</text>` +
        `<rect class="${s >= 85 ? 'rp-bar' : 'rp-hollow'}" x="200" y="${y}" width="${w.toFixed(1)}" height="30"/>` +
        `<text class="rp-num" x="${(206 + w).toFixed(1)}" y="${y + 20}">${s}</text>`;
    });
    return out;
  },
  caption: 'Each pairing you locked in, scored.',
};

export function pair(a: GameApi): void {
  const doc = a.play.ownerDocument;
  const win = doc.defaultView ?? window;
  const all = catalogue((win as Window & { PIM_OPEN_FONTS?: unknown }).PIM_OPEN_FONTS);
  if (all.length < 8) {
    a.card('Pair Up', NO_CATALOGUE, 'Start');
    return;
  }
  const byName = new Map(all.map((r) => [r.family, r]));
  const load = fontLoader(win);
  const bad = new Set<string>();
  let total = 0, bestPair = 0, story = 0;
  let head = '', body = '';
  let locked = true;

  const box = el(doc, 'div', 'pu', a.play);
  const wait = el(doc, 'p', 'ey-wait', box, MOMENT);
  const sides = el(doc, 'div', 'pu-sides', box);
  const heads = el(doc, 'div', 'pu-pick', sides);
  el(doc, 'p', 'pu-h', heads, 'Headline');
  const headList = el(doc, 'div', 'pu-list', heads);
  const bodies = el(doc, 'div', 'pu-pick', sides);
  el(doc, 'p', 'pu-h', bodies, 'Body');
  const bodyList = el(doc, 'div', 'pu-list', bodies);
  const pageEl = el(doc, 'article', 'pu-page', box);
  const kicker = el(doc, 'p', 'pu-kicker', pageEl);
  const headline = el(doc, 'h3', 'pu-headline', pageEl);
  const bodyText = el(doc, 'p', 'pu-body', pageEl);
  const result = el(doc, 'div', 'pu-result', box);
  const go = el(doc, 'button', 'btn ink pu-go', box, 'Lock it in');
  go.type = 'button';
  go.addEventListener('click', () => (locked ? void nextStory() : lockIn()));

  function choices(list: HTMLElement, fams: readonly string[], role: 'h' | 'b'): void {
    list.replaceChildren();
    for (const f of fams) {
      const b = el(doc, 'button', 'btn pu-c', list, f);
      b.type = 'button';
      b.style.fontFamily = stack(f);
      b.dataset.family = f;
      b.addEventListener('click', () => choose(role, f));
    }
  }
  function choose(role: 'h' | 'b', f: string): void {
    if (locked) return;
    if (role === 'h') head = f;
    else body = f;
    for (const b of headList.querySelectorAll<HTMLElement>('.pu-c')) b.setAttribute('aria-pressed', String(b.dataset.family === head));
    for (const b of bodyList.querySelectorAll<HTMLElement>('.pu-c')) b.setAttribute('aria-pressed', String(b.dataset.family === body));
    headline.style.fontFamily = stack(head);
    headline.dataset.family = head;
    bodyText.style.fontFamily = stack(body);
    bodyText.dataset.family = body;
    if (!a.still?.matches && typeof pageEl.animate === 'function') pageEl.animate([{ opacity: 0.4 }, { opacity: 1 }], { duration: 180 });
  }

  async function nextStory(): Promise<void> {
    if (!a.live()) return;
    if (story >= 5) {
      a.over(total, `Five pairings, ${total} points. Best pair ${bestPair}.`);
      return;
    }
    story++;
    a.setV3(story + ' of 5');
    wait.hidden = false;
    sides.hidden = pageEl.hidden = go.hidden = true;
    result.replaceChildren();
    const plan = await planLoaded((ex) => planPair(all, ex), load, bad);
    if (!a.live()) return;
    if (!plan) {
      a.card('Pair Up', FONTS_FAILED, 'Start');
      return;
    }
    wait.hidden = true;
    sides.hidden = pageEl.hidden = go.hidden = false;
    locked = false;
    go.textContent = 'Lock it in';
    const [k, h, b] = STORIES[story - 1];
    kicker.textContent = k;
    headline.textContent = h;
    bodyText.textContent = b;
    choices(headList, plan.heads, 'h');
    choices(bodyList, plan.bodies, 'b');
    head = plan.heads[0];
    body = plan.bodies[0];
    choose('h', head);
    choose('b', body);
  }

  function lockIn(): void {
    if (locked || !a.live()) return;
    locked = true;
    const hr = byName.get(head)!, br = byName.get(body)!;
    const { score, reason } = pairScore(hr, br);
    total += score;
    bestPair = Math.max(bestPair, score);
    a.setScore(total);
    a.rec('pair', { s: score, h: head, b: body });
    if (score >= 85) flagSticker('pairing');
    const C = 2 * Math.PI * 26;
    result.innerHTML = `<svg class="pu-dial" viewBox="0 0 64 64" width="64" height="64" aria-hidden="true"><circle cx="32" cy="32" r="26" class="pu-ring"/>` +
      `<circle cx="32" cy="32" r="26" class="pu-fill" stroke-dasharray="${((score / 100) * C).toFixed(2)} ${C.toFixed(2)}" transform="rotate(-90 32 32)"/></svg>`;
    const words = el(doc, 'div', 'pu-words', result);
    el(doc, 'p', 'pu-score', words, String(score));
    el(doc, 'p', 'pu-verdict', words, verdict(score));
    el(doc, 'p', 'pu-reason', words, reason);
    go.textContent = story >= 5 ? 'See your round' : 'Next story';
  }

  a.set({
    input: () => { a.box.value = ''; },
    enter: () => (locked ? void nextStory() : lockIn()),
  });
  void nextStory();
}

export const SPOT: GameDefinition = {
  meta: { t: 'Spot the Font', how: 'Ten quick questions: name the font, serif or sans, and which runs taller.', k3: 'Question', v3: '1 of 10' },
  start: spot,
  pointer: true,
};
export const PAIR: GameDefinition = {
  meta: { t: 'Pair Up', how: 'Five short stories. Pick a headline font and a body font that work together.', k3: 'Story', v3: '1 of 5' },
  start: pair,
  pointer: true,
};

export function installEyeGames(win: Window = window): void {
  const w = win as Window & { PimArcade?: PimArcadeApi; PimGameStats?: { define(k: string, d: GameStatsDeclaration): void } };
  w.PimGameStats?.define('spot', SPOT_STATS);
  w.PimGameStats?.define('pair', PAIR_STATS);
  w.PimArcade?.register('spot', SPOT);
  w.PimArcade?.register('pair', PAIR);
}
