// The typing room: a passage shown in the chosen type font over a hidden text
// box. Every input event is measured at its own time stamp; key-down and key-up
// give the hold times. Only the best speed and the number of rounds are kept.
import { mergeObject, optional, pageStorage, readJson } from '../practice/helpers';
import type { PimTypeFontsApi } from '../typefonts/types';
import {
  LONG, SHORT, TYPING_KEY, type Result, type Round,
  chart, finish, flags, gapsLine, keyShades, newRound, onInput, onKeyDown, onKeyUp, pairs, pickPassage, readStored, rightChars, wpm, accuracy,
} from './measure';

export const HINT_START = 'Tap here and start typing. The clock starts with your first key.';
export const HINT_GOING = 'Keep going. Mistakes count, but you can fix them.';
export const HINT_DONE = 'Done. Your results are below.';
export const NO_PAIRS = 'Type a longer passage to see your pairs.';

const doc = document;
const win = window as Window & { PimTypeFonts?: PimTypeFontsApi };
const $ = <T extends HTMLElement = HTMLElement>(id: string): T => doc.getElementById(id) as T;

const stage = $('tyStage');
const passageEl = $('tyPassage');
const textEl = $('tyText');
const box = $<HTMLInputElement>('tyBox');
const hint = $('tyHint');
const figWpm = $('tyWpm');
const figAcc = $('tyAcc');
const figTime = $('tyTime');
const results = $('tyResults');
const again = $<HTMLButtonElement>('tyAgain');
const fresh = $<HTMLButtonElement>('tyNew');
const fontBtn = $<HTMLButtonElement>('tyFont');
const lengthBtns = [...doc.querySelectorAll<HTMLButtonElement>('[data-length]')];

let long = false;
let round: Round = newRound(SHORT[0]);
let last: string | null = null;
let frame = 0;
let sheetTimer = 0;

const fonts = (): PimTypeFontsApi | undefined => win.PimTypeFonts;

/** One character's markup: in the type font, or plain with the markup characters left out. */
function charHtml(ch: string): string {
  const tf = fonts();
  if (tf) return tf.html(ch);
  return ch === ' ' ? '&nbsp;' : ch.replace(/[<&]/g, '');
}

function classOf(i: number): string {
  const typed = Array.from(round.typed);
  const want = Array.from(round.passage);
  if (i < typed.length) return typed[i] === want[i] ? 'ok' : 'no';
  return i === typed.length ? 'cur' : '';
}

/** Each character's markup parsed once; painting clones it. */
const parsed = new Map<string, DocumentFragment>();
function nodesOf(html: string): Node {
  let frag = parsed.get(html);
  if (!frag) {
    const t = doc.createElement('template');
    t.innerHTML = html;
    frag = t.content;
    if (parsed.size > 2000) parsed.clear();
    parsed.set(html, frag);
  }
  return frag.cloneNode(true);
}

/** Paints the whole passage: each character a span, a break chance after every space. */
function paint(): void {
  const out = doc.createDocumentFragment();
  Array.from(round.passage).forEach((ch, i) => {
    const span = doc.createElement('span');
    const c = classOf(i);
    if (c) span.className = c;
    span.append(nodesOf(charHtml(ch)));
    out.append(span);
    if (ch === ' ') out.append(doc.createElement('wbr'));
  });
  passageEl.replaceChildren(out);
  textEl.textContent = round.passage;
  const tf = fonts();
  if (tf) tf.apply(passageEl);
}

/** Repaints the marks of the characters from one position to another. */
function mark(from: number, to: number): void {
  const spans = passageEl.querySelectorAll<HTMLSpanElement>(':scope > span');
  for (let i = Math.max(0, from); i <= to && i < spans.length; i++) {
    const c = classOf(i);
    if (spans[i].className !== c) spans[i].className = c;
  }
}

function figures(now: number): void {
  const ms = round.t0 === null ? 0 : Math.max(0, now - round.t0);
  figWpm.textContent = String(wpm(rightChars(round), ms));
  figAcc.textContent = accuracy(round.entries) + '%';
  figTime.textContent = (ms / 1000).toFixed(1) + ' s';
}

function live(): void {
  figures(performance.now());
  frame = requestAnimationFrame(live);
}

function start(passage: string): void {
  cancelAnimationFrame(frame);
  clearTimeout(sheetTimer);
  optional('PimSheet', 'close');
  round = newRound(passage);
  last = passage;
  box.value = '';
  results.hidden = true;
  again.hidden = true;
  stage.classList.remove('done');
  paint();
  figWpm.textContent = '0';
  figAcc.textContent = '100%';
  figTime.textContent = '0.0 s';
  hint.textContent = HINT_START;
  box.focus({ preventScroll: true });
}

const newPassage = (): void => start(pickPassage(long ? LONG : SHORT, last));

function showResults(res: Result): void {
  const set = (id: string, text: string): void => { $(id).textContent = text; };
  set('tyRWpm', String(res.wpm));
  set('tyRAcc', res.acc + '%');
  set('tyRSteady', res.rhythm.steady);
  set('tyRBest', res.best + ' wpm');
  set('tyVerdict', res.verdict);
  $('tyChart').innerHTML = chart(res.rhythm.gaps, res.rhythm.mean);
  set('tyGaps', gapsLine(res.rhythm.mean, res.holdMean));
  const kb = $('tyKeys');
  kb.replaceChildren();
  keyShades(round.counts, round.misses).forEach((row, r) => {
    const line = doc.createElement('div');
    line.className = 'ty-row';
    line.style.paddingLeft = [0, 11, 22][r] + 'px';
    for (const k of row) {
      const key = doc.createElement('span');
      key.className = 'ty-key' + (k.miss ? ' miss' : '') + (Number(k.v) >= 0.6 ? ' deep' : '');
      key.dataset.v = k.v;
      key.style.background = `color-mix(in srgb, var(--ink) ${Math.round(Number(k.v) * 8500) / 100}%, transparent)`;
      key.title = k.title;
      key.textContent = k.c;
      line.append(key);
    }
    kb.append(line);
  });
  const list = $('tyPairs');
  list.replaceChildren();
  const ps = pairs(round.entries);
  if (!ps.length) {
    const li = doc.createElement('li');
    li.className = 'none';
    li.textContent = NO_PAIRS;
    list.append(li);
  }
  for (const p of ps) {
    const li = doc.createElement('li');
    li.className = p.fast ? 'fast' : 'slow';
    const a = doc.createElement('b');
    a.textContent = p.pair;
    const b = doc.createElement('span');
    b.textContent = Math.round(p.ms) + ' ms';
    li.append(a, b);
    list.append(li);
  }
}

function finishRound(tEnd: number): void {
  cancelAnimationFrame(frame);
  figures(tEnd);
  stage.classList.add('done');
  box.blur();
  const store = pageStorage();
  // Read again just before writing: another frame may have finished a round.
  const res = finish(round, readStored(readJson(store, TYPING_KEY)), tEnd);
  mergeObject(TYPING_KEY, (o) => {
    const now = readStored(o);
    o.rounds = now.rounds + 1;
    o.best = res.newBest && res.wpm > now.best ? res.wpm : now.best;
  }, store);
  showResults(res);
  results.hidden = false;
  again.hidden = false;
  hint.textContent = HINT_DONE;
  for (const f of flags(res, long)) {
    if (f.value === undefined) optional('PimStickers', 'flag', f.name);
    else optional('PimStickers', 'flag', f.name, f.value);
  }
  optional('PimStickers', 'check');
  sheetTimer = window.setTimeout(() => {
    if (win.PimSheet && typeof win.PimSheet.open === 'function') {
      try {
        win.PimSheet.open({ title: 'Your round', node: results });
        return;
      } catch { /* fall through to scrolling */ }
    }
    results.scrollIntoView({ block: 'start' });
  }, 250);
}

box.addEventListener('input', (e) => {
  const before = Array.from(round.typed).length;
  const what = onInput(round, box.value, e.timeStamp);
  if (what === 'refused') {
    box.value = round.typed;
    return;
  }
  if (box.value !== round.typed) box.value = round.typed;
  if (round.t0 !== null && hint.textContent === HINT_START) {
    hint.textContent = HINT_GOING;
    frame = requestAnimationFrame(live);
  }
  const after = Array.from(round.typed).length;
  mark(Math.min(before, after) - 1, Math.max(before, after) + 1);
  if (what === 'finished') finishRound(e.timeStamp);
});
box.addEventListener('keydown', (e) => {
  if (!round.done) onKeyDown(round, e.key, e.code, e.timeStamp);
});
box.addEventListener('keyup', (e) => onKeyUp(round, e.key, e.code, e.timeStamp));
passageEl.addEventListener('click', () => box.focus({ preventScroll: true }));
stage.addEventListener('click', () => box.focus({ preventScroll: true }));

for (const b of lengthBtns) {
  b.addEventListener('click', () => {
    long = b.dataset.length === 'long';
    for (const x of lengthBtns) x.setAttribute('aria-checked', String(x === b));
    newPassage();
  });
}
fresh.addEventListener('click', newPassage);
again.addEventListener('click', () => start(round.passage));
fontBtn.addEventListener('click', () => fonts()?.open());

function showFontName(): void {
  const tf = fonts();
  const name = fontBtn.querySelector('.tf-name');
  if (tf && name) name.textContent = tf.current.name;
  fontBtn.hidden = !tf;
}

const tf = fonts();
if (tf) {
  tf.onchange(() => {
    showFontName();
    paint();
  });
  void tf.ready.then(() => {
    showFontName();
    paint();
  });
}
showFontName();
newPassage();
doc.documentElement.dataset.ready = '1';
