// The profile page: the name and handle edited in place, the face in type with
// its maker, the belt and seals, the practice calendar, the sticker book and the
// lessons ledger (painted by the stickers' own script), the invite, and a
// picture of the profile saved through the Save dialog. Every helper it uses is
// looked up when needed; a missing one leaves its part of the page quiet.
import '../../shared/house/glyphs.js';
import { pageStorage, readText } from '../../shared/store-kit/storage';
import { sealCounts } from '../../shared/ranks/record';
import { NAME_MAX, PROFILE_KEY, cleanHandle, cleanName, readProfile, writeProfile } from './record';
import { profileCardSvg, CARD_W, CARD_H, cardName } from './card';

const doc = document;
const win = window;
const $ = <T extends HTMLElement = HTMLElement>(id: string): T => doc.getElementById(id) as T;
const AVATAR_KEY = 'kernwell:avatar';

const nameField = $<HTMLInputElement>('pfName');
const handleField = $<HTMLInputElement>('pfHandle');
const says = $('pfSays');

const say = (text: string, bad = false): void => {
  says.textContent = text;
  says.classList.toggle('bad', bad && !!text);
  says.hidden = !text;
};
say('');

// ---- the name and handle ----

function showProfile(force = false): void {
  const p = readProfile(pageStorage());
  if (force || doc.activeElement !== nameField) nameField.value = p.name;
  if (force || doc.activeElement !== handleField) handleField.value = p.handle;
}

/** The last write was refused: the fields keep what was typed until one goes through. */
let refused = false;

function keep(which: 'name' | 'handle'): void {
  const field = which === 'name' ? nameField : handleField;
  const typed = field.value;
  const clean = which === 'name' ? cleanName(typed) : cleanHandle(typed);
  const kept = writeProfile(pageStorage(), { [which]: clean });
  refused = !kept;
  if (!kept) {
    say('This could not be kept on this computer: its storage is full or switched off. What you typed is still here.', true);
    return;
  }
  let note = '';
  if (which === 'name') {
    if (cleanName(typed, Infinity) !== clean) {
      note = `A name holds at most ${NAME_MAX} characters.`;
      field.value = clean;
    }
  } else {
    const bare = typed.trim().replace(/^@+/, '');
    if (bare !== clean) {
      note = bare.replace(/[^A-Za-z0-9_.-]/g, '').length > clean.length
        ? 'A handle holds at most 24 characters.'
        : 'A handle holds letters, digits, _ . and - only, with no spaces.';
      field.value = clean;
    }
  }
  say(note, !!note);
}

nameField.addEventListener('input', () => keep('name'));
handleField.addEventListener('input', () => keep('handle'));
for (const f of [nameField, handleField]) {
  f.addEventListener('change', () => {
    if (!refused) showProfile(true);
  });
  f.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') f.blur();
  });
}
showProfile(true);

// ---- the face ----

let faceText: string | null | undefined;

function showFace(): void {
  const text = readText(pageStorage(), AVATAR_KEY);
  if (text === faceText) return;
  faceText = text;
  const box = $('pfFace');
  const A = win.PimAvatar;
  box.replaceChildren();
  if (!A || typeof A.el !== 'function') {
    box.classList.add('none');
    return;
  }
  try {
    const mine = A.mine();
    box.classList.toggle('none', !mine);
    box.append(A.el(mine ?? { v: 4 }, 200, { label: mine ? 'Your face, drawn in type' : 'A face drawn in type, until you make your own' }));
  } catch {
    box.classList.add('none');
  }
  const make = $<HTMLButtonElement>('pfMake');
  make.textContent = text ? 'Change your face' : 'Make your face';
}

function maker(): (() => void) | null {
  const A = win.PimAvatar;
  return A && typeof A.open === 'function' ? () => A.open!() : null;
}

function showMaker(): void {
  $('pfMake').hidden = !maker();
}

$('pfMake').addEventListener('click', () => {
  const open = maker();
  if (!open) {
    showMaker();
    return;
  }
  try {
    open();
  } catch {
    say('The face maker did not open. Try again in a moment.', true);
  }
});

// The maker keeps the face in storage: look again when it closes or the page comes back.
doc.addEventListener('close', showFace, true);
doc.addEventListener('kernwell:avatar', showFace);
win.addEventListener('focus', showFace);
doc.addEventListener('visibilitychange', () => {
  if (doc.visibilityState === 'visible') showFace();
});

// ---- the belt and the seals ----

function svgNode(markup: string): Element | null {
  if (!markup) return null;
  const tpl = doc.createElement('template');
  tpl.innerHTML = markup;
  const svg = tpl.content.firstElementChild;
  return svg && svg.tagName.toLowerCase() === 'svg' ? svg : null;
}

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

function showRank(): void {
  const box = $('pfRank');
  const R = win.PimRanks;
  box.replaceChildren();
  if (!R) {
    box.append(el('p', 'muted', 'Your belt shows here once the ranks are at hand.'));
    return;
  }
  const record = R.local;
  const rank = R.current(record);
  const next = R.next(record);
  const belt = el('div', 'pf-belt');
  const art = svgNode(R.belt(rank));
  if (art) belt.append(art);
  const words = el('div', 'pf-belt-words');
  words.append(el('p', 'pf-belt-name', rank.name), el('p', 'muted', rank.short));
  if (next) words.append(el('p', 'pf-belt-next', 'Next: ' + next.name));
  const top = el('div', 'pf-belt-row');
  top.append(belt, words);
  const counts = sealCounts(record);
  const seals = el('ul', 'pf-seals');
  seals.setAttribute('aria-label', 'Seals');
  for (const s of R.SEALS) {
    const n = counts[s.id] ?? 0;
    const tier = s.tiers.filter((t) => n >= t).length;
    const li = el('li', 'pf-seal' + (tier ? ' earned' : ''));
    li.dataset.seal = s.id;
    const pic = svgNode(R.sealArt(s, { earned: tier > 0, tier: Math.max(1, tier) }));
    if (pic) li.append(pic);
    li.append(el('span', 'pf-seal-name', s.name), el('span', 'pf-seal-n muted', tier ? `${n}` : 'Not yet'));
    seals.append(li);
  }
  box.append(top, seals);
}

// ---- the practice ----

function showPractice(): void {
  const P = win.PimPractice;
  const stats = $('pfStats');
  const cal = $('pfCal');
  stats.replaceChildren();
  if (!P) {
    cal.replaceChildren(el('p', 'muted', 'Your practice calendar shows here once it is at hand.'));
    return;
  }
  const s = P.stats();
  const rows: [string, string][] = [
    ['Days', String(s.days)],
    ['This year', String(s.year)],
    ['Minutes', String(s.minutes)],
    ['Current run', s.current + (s.current === 1 ? ' day' : ' days')],
    ['Longest run', s.longest + (s.longest === 1 ? ' day' : ' days')],
  ];
  for (const [k, v] of rows) {
    const d = el('div', 'pf-stat');
    d.append(el('dt', '', k), el('dd', '', v));
    stats.append(d);
  }
  if (!cal.firstChild || !calendar) calendar = P.calendar(cal, s.days ? {} : { hint: 'No practice yet. A day of the daily practice or the studio makes the first square.' });
  else calendar.redraw();
}
let calendar: { redraw(): void } | null = null;

// ---- the picture ----

const shareSays = $('pfShareSays');
shareSays.hidden = true;
const shareSay = (text: string, bad = false): void => {
  shareSays.textContent = text;
  shareSays.classList.toggle('bad', bad);
  shareSays.hidden = !text;
};

async function savePicture(btn: HTMLButtonElement): Promise<void> {
  const C = win.PimCard;
  if (!C) {
    shareSay('Pictures cannot be made on this page right now.', true);
    return;
  }
  btn.disabled = true;
  shareSay('Drawing your picture…');
  try {
    const p = readProfile(pageStorage());
    const R = win.PimRanks;
    const belt = R ? R.current(R.local).name : '';
    const days = win.PimPractice ? win.PimPractice.stats().days : 0;
    const earned = win.PimStickers ? Object.keys(win.PimStickers.earned).length : 0;
    const svg = profileCardSvg(C, { name: p.name, handle: p.handle, belt, days, stickers: earned });
    const blob = await C.png(svg, CARD_W, CARD_H);
    const how = await C.save(blob, cardName(p));
    if (how === 'saved') shareSay('Your picture is saved.');
    else if (how === 'declined') shareSay('');
    else shareSay('That picture was not saved. Try again.', true);
  } catch {
    shareSay('That picture could not be drawn. Try again in a moment.', true);
  } finally {
    btn.disabled = false;
  }
}
$<HTMLButtonElement>('pfPicture').addEventListener('click', (e) => void savePicture(e.currentTarget as HTMLButtonElement));

// ---- start, and following other pages ----

function showAll(): void {
  showFace();
  showMaker();
  showRank();
  showPractice();
}

win.addEventListener('storage', (e) => {
  if (e.key === null || e.key === PROFILE_KEY) showProfile();
  if (e.key === null || e.key === AVATAR_KEY) showFace();
  if (e.key === null || e.key === 'kernwell:rank') showRank();
  if (e.key === null || e.key === 'kernwell:practice' || e.key === 'kernwell:days') showPractice();
});

showAll();
// The maker may join the face's interface after this script; ?face=1 opens it once the page is in.
const opened = (): void => {
  showMaker();
  if (new URLSearchParams(location.search).get('face') !== '1') return;
  const open = maker();
  if (!open) return;
  try {
    open();
  } catch {
    say('The face maker did not open. Try again in a moment.', true);
  }
};
if (doc.readyState === 'complete') opened();
else win.addEventListener('load', opened, { once: true });
