// The daily edition: the sample edition carried in the page (the application
// never asks the accounts service), each post reacted to by drawing its shape
// on a small pad, or with a button. Reactions stay on this computer for the day.
import { judge as judgeShape, recognize, NAMES, type P, type Shape } from './recognize';
import {
  AWAY_KEY,
  CTA,
  FEED_KEY,
  REACTS_KEY,
  REST_KEY,
  TAGS,
  GLYPHS,
  dayOf,
  miss,
  readCount,
  readDay,
  readPosts,
  readRest,
  restSay,
  restState,
  sentences,
  type FeedDay,
  type Post,
  type Rest,
} from './day';
import type { PimMotionApi } from '../../shared/motion/types';
// The house fonts a post's visual may ask for, on the page before any post is drawn.
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';

const doc = document;
const win = window as Window & { PimFeedRecognize?: typeof recognize; PimFeedJudge?: typeof judgeShape; PimMotion?: PimMotionApi };
win.PimFeedRecognize = recognize;
win.PimFeedJudge = judgeShape;

const NS = 'http://www.w3.org/2000/svg';
const JUDGE_MS = 560;
const TIP_MS = 4200;

const reduced = (): boolean => {
  try {
    return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
};

function get(key: string): string | null {
  try {
    return win.localStorage.getItem(key);
  } catch {
    return null;
  }
}
function set(key: string, value: string): void {
  try {
    win.localStorage.setItem(key, value);
  } catch {
    /* storage may be off: the reaction shows for now */
  }
}

const today = (): string => dayOf(new Date());
let day: FeedDay = readDay(get(FEED_KEY), today());
function saveDay(): void {
  set(FEED_KEY, JSON.stringify(day));
}
function rests(): Record<string, unknown> {
  try {
    const v = JSON.parse(get(REST_KEY) ?? '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch {
    return {};
  }
}
const restOf = (id: string): Rest | null => {
  const v = rests()[id];
  return v ? readRest(v) : null;
};
function saveRest(id: string, r: Rest | null): void {
  const all = rests();
  if (r) all[id] = r;
  else delete all[id];
  set(REST_KEY, JSON.stringify(all));
}
const away = (): number => readCount(get(AWAY_KEY));
const reacts = (): number => readCount(get(REACTS_KEY));

function h<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function s(name: string, attrs: Record<string, string | number>): SVGElement {
  const e = doc.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

/** The shapes as the ink lands them, in pad units. */
const SHAPE_D: Record<Shape, string> = {
  heart: 'M50 86 C20 66 10 50 12 36 C14 20 34 12 50 30 C66 12 86 20 88 36 C90 50 80 66 50 86 Z',
  circle: 'M50 12 A38 38 0 1 1 49.9 12',
  check: 'M14 50 L38 78 L90 16',
  underline: 'M8 54 L92 54',
};

const GLYPH_D: Record<string, string> = {
  ...SHAPE_D,
  star: 'M50 8 L61 38 L93 38 L67 57 L77 89 L50 70 L23 89 L33 57 L7 38 L39 38 Z',
};

function glyphSvg(g: string): SVGElement {
  const svg = s('svg', { viewBox: '0 0 100 100', class: 'fd-g', 'aria-hidden': 'true' });
  svg.append(s('path', { d: GLYPH_D[g] ?? '' }));
  return svg;
}

/** Puts a line's answer after it. */
function answer(line: HTMLElement, g: string): void {
  const old = line.nextElementSibling;
  if (old?.classList.contains('fd-answer')) old.remove();
  const mark = h('span', 'fd-answer');
  mark.dataset.glyph = g;
  mark.setAttribute('role', 'img');
  mark.setAttribute('aria-label', g);
  mark.append(glyphSvg(g));
  line.after(mark);
}

// ---- the glyph pop-up over a line ----

let pop: HTMLElement | null = null;
let popLine: HTMLElement | null = null;
function closePop(refocus: boolean): void {
  if (!pop) return;
  pop.remove();
  pop = null;
  if (refocus) popLine?.focus();
  popLine = null;
}
function openPop(line: HTMLElement, postId: string): void {
  closePop(false);
  popLine = line;
  pop = h('div', 'fd-pop');
  pop.setAttribute('role', 'toolbar');
  pop.setAttribute('aria-label', 'Answer this line');
  for (const g of GLYPHS) {
    const b = h('button', 'fd-pop-b');
    b.type = 'button';
    b.setAttribute('aria-label', g);
    b.dataset.glyph = g;
    b.append(glyphSvg(g));
    b.addEventListener('click', () => {
      day = readDay(get(FEED_KEY), today());
      day.lines[`${postId}:${line.dataset.line}`] = g;
      saveDay();
      answer(line, g);
      closePop(true);
    });
    pop.append(b);
  }
  pop.addEventListener('keydown', (e) => {
    const bs = [...pop!.querySelectorAll<HTMLButtonElement>('button')];
    const i = bs.indexOf(doc.activeElement as HTMLButtonElement);
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      bs[(i + (e.key === 'ArrowRight' ? 1 : bs.length - 1)) % bs.length].focus();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      closePop(true);
    }
  });
  doc.body.append(pop);
  const r = line.getBoundingClientRect();
  const w = pop.offsetWidth;
  pop.style.left = `${Math.max(8, Math.min(win.innerWidth - w - 8, r.left + win.scrollX))}px`;
  pop.style.top = `${Math.max(8, r.top + win.scrollY - pop.offsetHeight - 6)}px`;
  pop.querySelector('button')?.focus();
}
doc.addEventListener('pointerdown', (e) => {
  if (pop && !pop.contains(e.target as Node)) closePop(true);
});

function lineEvents(line: HTMLElement, postId: string): void {
  line.tabIndex = 0;
  line.setAttribute('role', 'button');
  line.setAttribute('aria-haspopup', 'true');
  let hold = 0;
  const stop = (): void => win.clearTimeout(hold);
  line.addEventListener('pointerdown', () => {
    stop();
    hold = win.setTimeout(() => openPop(line, postId), 480);
  });
  line.addEventListener('pointerup', stop);
  line.addEventListener('pointerleave', stop);
  line.addEventListener('pointercancel', stop);
  line.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      openPop(line, postId);
    }
  });
}

// ---- a post's visual ----

function visual(post: Post): Element | null {
  const M = win.PimMotion;
  if (post.visual.type === 'none' || !M) return null;
  try {
    // A font missing from the page leaves the word out rather than setting it in another face.
    const source = M.houseSource(post.visual.font);
    if (!source) return null;
    const layout = M.layout(post.visual.word, source);
    const moving = post.visual.type === 'animation' && !reduced();
    const text = moving ? M.svg(layout, { preset: 'write', loop: true }).html : M.still(layout);
    const svg = new DOMParser().parseFromString(text, 'text/html').body.querySelector('svg');
    if (!svg || svg.querySelector('script, foreignObject')) return null;
    const box = h('div', 'fd-visual');
    box.append(doc.importNode(svg, true));
    box.setAttribute('role', 'img');
    box.setAttribute('aria-label', post.visual.word);
    return box;
  } catch {
    return null;
  }
}

// ---- the pad ----

function pad(post: Post, article: HTMLElement, onReact: () => void): HTMLElement {
  const wrap = h('div', 'fd-pad-wrap');
  const svg = s('svg', { viewBox: '0 0 100 100', class: 'fd-pad', role: 'img', 'aria-label': `Draw ${NAMES[post.shape]} to react` }) as SVGSVGElement;
  svg.append(s('path', { d: SHAPE_D[post.shape], class: 'fd-ghost' }));
  const ink = s('g', { class: 'fd-ink' });
  svg.append(ink);
  const say = h('p', 'fd-tip');
  say.setAttribute('aria-live', 'polite');
  const button = h('button', 'btn ghost fd-button', 'React with a button instead');
  button.type = 'button';
  wrap.append(svg, say, button);

  let strokes: P[][] = [];
  let startedAt = 0;
  let timer = 0;
  let tipTimer = 0;
  let tick = 0;
  let active: number | null = null;
  let line: SVGElement | null = null;

  const state = () => restState(restOf(post.id), Date.now(), away(), reacts());
  function showRest(): boolean {
    const st = state();
    wrap.classList.toggle('resting', st.kind !== 'open');
    if (st.kind === 'open') {
      if (say.dataset.rest) {
        say.textContent = '';
        delete say.dataset.rest;
      }
      win.clearInterval(tick);
      tick = 0;
      return false;
    }
    say.textContent = restSay(st);
    say.dataset.rest = st.kind;
    if (st.kind === 'rest' && !tick) tick = win.setInterval(showRest, 1000);
    return true;
  }
  showRest();
  doc.addEventListener('visibilitychange', showRest);
  win.addEventListener('storage', showRest);

  const at = (e: PointerEvent): P => {
    const m = svg.getScreenCTM();
    if (!m) return { x: 0, y: 0 };
    const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(m.inverse());
    return { x: Math.min(100, Math.max(0, p.x)), y: Math.min(100, Math.max(0, p.y)) };
  };
  const pts = (st: P[]): string => st.map((p) => `${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(' ');

  // One pointer draws at a time: a second finger on the pad adds nothing to the stroke under way.
  svg.addEventListener('pointerdown', (e) => {
    if (active !== null || article.classList.contains('reacted') || showRest()) return;
    e.preventDefault();
    win.clearTimeout(timer);
    active = e.pointerId;
    try {
      svg.setPointerCapture(e.pointerId);
    } catch {
      /* the pointer is gone already */
    }
    if (!strokes.length) startedAt = performance.now();
    strokes.push([at(e)]);
    line = s('polyline', { points: pts(strokes[strokes.length - 1]) });
    ink.append(line);
  });
  svg.addEventListener('pointermove', (e) => {
    if (e.pointerId !== active) return;
    const st = strokes[strokes.length - 1];
    const p = at(e);
    const last = st[st.length - 1];
    if (Math.abs(p.x - last.x) + Math.abs(p.y - last.y) > 1.2) {
      st.push(p);
      line?.setAttribute('points', pts(st));
    }
  });
  const release = (e: PointerEvent): void => {
    if (e.pointerId !== active) return;
    active = null;
    timer = win.setTimeout(judgeNow, JUDGE_MS);
  };
  svg.addEventListener('pointerup', release);
  // A stroke the system took away (a scroll, a gesture, a lost pointer) was not drawn to the end:
  // it is dropped, never judged, and what was drawn before it is judged as usual.
  svg.addEventListener('pointercancel', (e) => {
    if (e.pointerId !== active) return;
    active = null;
    strokes.pop();
    line?.remove();
    line = null;
    if (strokes.length) timer = win.setTimeout(judgeNow, JUDGE_MS);
  });

  function judgeNow(): void {
    const took = performance.now() - startedAt;
    const r = judgeShape(strokes, post.shape, took);
    strokes = [];
    ink.replaceChildren();
    if (r.ok) {
      react();
      return;
    }
    const rest = miss(restOf(post.id), Date.now(), away(), reacts());
    saveRest(post.id, rest);
    if (showRest()) return;
    say.textContent = r.tip;
    win.clearTimeout(tipTimer);
    tipTimer = win.setTimeout(() => {
      if (!say.dataset.rest) say.textContent = '';
    }, TIP_MS);
    if (!reduced()) svg.animate?.([{ transform: 'translateX(0)' }, { transform: 'translateX(-6px)' }, { transform: 'translateX(6px)' }, { transform: 'translateX(0)' }], { duration: 320 });
  }

  function react(): void {
    saveRest(post.id, null);
    day = readDay(get(FEED_KEY), today());
    day.r[post.id] = post.shape;
    saveDay();
    set(REACTS_KEY, String(reacts() + 1));
    onReact();
  }
  button.addEventListener('click', () => {
    if (!article.classList.contains('reacted')) react();
  });
  return wrap;
}

function landed(article: HTMLElement, shape: Shape): void {
  article.classList.add('reacted');
  const svg = article.querySelector('.fd-pad');
  if (svg) {
    svg.querySelector('.fd-landed')?.remove();
    const p = s('path', { d: SHAPE_D[shape], class: 'fd-landed' });
    svg.append(p);
    if (!reduced()) p.animate?.([{ opacity: 0, transform: 'scale(1.25)' }, { opacity: 1, transform: 'scale(1)' }], { duration: 420, easing: 'ease-out' });
  }
  const note = article.querySelector<HTMLElement>('.fd-reacted');
  if (note) note.hidden = false;
  const comments = article.querySelector<HTMLElement>('.fd-comments');
  if (comments) comments.hidden = false;
  const button = article.querySelector<HTMLButtonElement>('.fd-button');
  if (button) button.hidden = true;
}

// ---- the reference card ----

let refCard: { el: HTMLElement; opener: HTMLButtonElement } | null = null;
function closeRefs(refocus: boolean): void {
  if (!refCard) return;
  const { el, opener } = refCard;
  refCard = null;
  el.remove();
  opener.setAttribute('aria-expanded', 'false');
  if (refocus) opener.focus();
}
function openRefs(opener: HTMLButtonElement, post: Post): void {
  closeRefs(false);
  const card = h('div', 'fd-ref-card');
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-label', 'Reference bank');
  card.tabIndex = -1;
  const head = h('div', 'fd-ref-head');
  const x = h('button', 'fd-ref-x', 'Close');
  x.type = 'button';
  x.addEventListener('click', () => closeRefs(true));
  head.append(h('strong', '', 'Reference bank'), x);
  card.append(head, h('p', 'muted', 'The rest of the story, from the sources.'));
  const ul = h('ul', '');
  for (const r of post.refs) {
    const li = h('li', '');
    const link = h('a', '', r.title || r.url);
    link.href = r.url;
    if (r.url !== '#') link.rel = 'noopener noreferrer';
    li.append(link, ` · ${[r.publisher, r.year].filter(Boolean).join(', ')}`);
    ul.append(li);
  }
  card.append(ul);
  card.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      closeRefs(true);
    }
  });
  doc.body.append(card);
  refCard = { el: card, opener };
  opener.setAttribute('aria-expanded', 'true');
  // Below the button when it fits in the window, else above; never past either side.
  const r = opener.getBoundingClientRect();
  const w = card.offsetWidth;
  const ch = card.offsetHeight;
  const gap = 6;
  const below = r.bottom + gap + ch <= win.innerHeight || r.top - gap - ch < 0;
  card.dataset.side = below ? 'below' : 'above';
  card.style.left = `${Math.max(8, Math.min(win.innerWidth - w - 8, r.left)) + win.scrollX}px`;
  card.style.top = `${(below ? r.bottom + gap : r.top - gap - ch) + win.scrollY}px`;
  card.focus();
}
doc.addEventListener('pointerdown', (e) => {
  const t = e.target as Node;
  if (refCard && !refCard.el.contains(t) && !refCard.opener.contains(t)) closeRefs(false);
});
win.addEventListener('resize', () => closeRefs(false));

// ---- a post ----

function postEl(post: Post): HTMLElement {
  const a = h('article', 'card fd-post' + (post.spine ? ' spine' : ''));
  a.dataset.post = post.id;
  const top = h('p', 'fd-tags');
  if (post.spine) top.append(h('span', 'chip fd-kata', "Today's kata"));
  const tagName = TAGS[post.tag];
  if (tagName) top.append(h('span', 'chip', tagName));
  if (post.difficulty) top.append(h('span', 'chip fd-level', post.difficulty));
  a.append(top, h('h2', 'fd-hook', post.hook));

  const lines = sentences(post.body);
  const text = post.quoted ? h('blockquote', 'fd-quote') : h('div', 'fd-body');
  const para = h('p', '');
  lines.forEach((l, i) => {
    const span = h('span', 'fd-line', l);
    span.dataset.line = String(i);
    lineEvents(span, post.id);
    para.append(span, ' ');
    const g = day.lines[`${post.id}:${i}`];
    if (g) answer(span, g);
  });
  text.append(para);
  if (post.quoted && post.attribution) text.append(h('footer', 'fd-attr', post.attribution));
  a.append(text);

  const vis = visual(post);
  if (vis) a.append(vis);
  if (post.pim_line) {
    const pim = h('p', 'fd-pim');
    pim.append(h('span', 'fd-pim-name', 'Pim'), ' ', h('span', '', post.pim_line));
    a.append(pim);
  }

  const foot = h('div', 'fd-foot');
  if (post.cta) {
    const link = h('a', 'btn', post.cta.label);
    link.href = CTA[post.cta.type] ?? '#';
    foot.append(link);
  }
  if (post.refs.length) {
    const open = h('button', 'btn ghost fd-refs', 'Sources');
    open.type = 'button';
    open.setAttribute('aria-haspopup', 'dialog');
    open.setAttribute('aria-expanded', 'false');
    open.addEventListener('click', () => (refCard?.opener === open ? closeRefs(true) : openRefs(open, post)));
    foot.append(open);
  }
  a.append(foot);

  const react = h('section', 'fd-react');
  react.setAttribute('aria-label', 'React');
  const ask = h('p', 'fd-ask', `Draw ${NAMES[post.shape]} to react.`);
  const done = h('p', 'fd-reacted', 'You reacted. Comments are open.');
  done.hidden = true;
  const comments = h('div', 'fd-comments');
  comments.hidden = true;
  comments.append(h('h3', '', 'Comments'), h('p', 'muted', 'Comments open once the feed is on accounts.'));
  react.append(ask, pad(post, a, () => landed(a, post.shape)), done, comments);
  a.append(react);
  const mine = day.r[post.id] ?? post.mine;
  if (mine) landed(a, mine);
  return a;
}

// ---- the edition ----

function show(): void {
  const posts = readPosts(doc.getElementById('feedSample')?.textContent);
  const list = doc.getElementById('fdPosts')!;
  list.replaceChildren(...posts.map(postEl));
  doc.getElementById('fdCount')!.textContent = `${posts.length} posts today`;
}

doc.getElementById('fdDate')!.textContent = new Date().toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric' });
// No accounts address in this build: nothing is asked of the service, the sample shows at once.
show();

// The post nearest 45% of the window's height at full strength, the rest dimmed.
function dim(): void {
  if (reduced()) return;
  const mid = win.innerHeight * 0.45;
  let best: Element | null = null;
  let bestD = Infinity;
  const posts = doc.querySelectorAll('.fd-post');
  for (const p of posts) {
    const r = p.getBoundingClientRect();
    const d = mid < r.top ? r.top - mid : mid > r.bottom ? mid - r.bottom : 0;
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  for (const p of posts) p.classList.toggle('dim', p !== best);
}
let frame = 0;
win.addEventListener('scroll', () => {
  if (!frame) frame = win.requestAnimationFrame(() => ((frame = 0), dim()));
}, { passive: true });
dim();
doc.documentElement.dataset.feedReady = '1';
