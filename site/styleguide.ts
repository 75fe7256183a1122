// The design-system page: every token and component, in the three lights.
import '../shared/tips/tip';
import '../shared/tips/sheet';
import '../shared/tips/share';
import type { PimShareApi, PimSheetApi, PimTipApi } from '../shared/tips/types';

const w = window as unknown as { PimTip?: PimTipApi; PimSheet?: PimSheetApi; PimShare?: PimShareApi };
const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => document.getElementById(id) as T | null;

document.documentElement.dataset.page = 'styleguide';

const el = (tag: string, cls?: string, text?: string): HTMLElement => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

const COLOURS = ['paper', 'paper-2', 'paper-3', 'card', 'ink', 'ink-2', 'ink-3', 'line', 'line-2', 'accent', 'accent-soft', 'blue', 'good', 'warn', 'bad', 'focus'];
const swatches = $('swatches');
if (swatches) {
  for (const name of COLOURS) {
    const sw = el('div', 'sg-sw');
    const chip = el('i');
    chip.style.background = `var(--${name})`;
    sw.append(chip, el('span', '', '--' + name));
    swatches.append(sw);
  }
}

const SCALE: Array<[string, string]> = [['--fs-3xl', 'Draw one letter.'], ['--fs-2xl', 'Type with it.'], ['--fs-xl', 'Make something with it.'], ['--fs-l', 'Spacing and kerning'], ['--fs-m', 'The quick brown fox jumps over the lazy dog'], ['--fs-s', 'Saved 400 ms after every stroke'], ['--fs-xs', 'VERSION 0.4.1']];
const scale = $('scale');
if (scale) {
  for (const [token, text] of SCALE) {
    const li = el('li');
    const sample = el('span', '', text);
    sample.style.fontSize = `var(${token})`;
    if (token === '--fs-3xl' || token === '--fs-2xl' || token === '--fs-xl') {
      sample.style.fontFamily = 'var(--font-display)';
      sample.style.fontWeight = '700';
      sample.style.letterSpacing = '-0.02em';
      sample.style.fontVariationSettings = "'CASL' 1";
    }
    li.append(el('code', '', token), sample);
    scale.append(li);
  }
}

const space = $('space-steps');
if (space) {
  for (let i = 1; i <= 8; i++) {
    const row = el('div');
    const bar = el('b');
    bar.style.width = `var(--s${i})`;
    row.append(el('span', '', `--s${i}`), bar, el('span', '', getComputedStyle(document.documentElement).getPropertyValue(`--s${i}`).trim()));
    space.append(row);
  }
}

// A tour of the page: three steps with a spotlight each.
$('tourBtn')?.addEventListener('click', () => {
  w.PimTip?.tour([
    { id: 'sg-lights', anchor: '#lights h2', title: 'Three lights.', body: 'Paper and ink, ink turned down, and graphite. Pick yours with the sticker in the corner.' },
    { id: 'sg-buttons', anchor: '#buttons .btn.ink', title: 'One main action.', body: 'Each place has one ink button: the thing you most likely came to do.' },
    { id: 'sg-sheet', anchor: '#sheetBtn', title: 'Look without leaving.', body: 'The sheet shows a part of the page and hands it back when you close it.' },
  ], (skipped) => {
    const says = $('formSays');
    if (says) says.textContent = skipped ? 'Tour skipped.' : 'Tour done.';
  });
});

$('tipBtn')?.addEventListener('click', (e) => {
  w.PimTip?.show({ anchor: e.currentTarget as Element, once: false, title: 'Tips point at things.', body: 'Tap anywhere, press Escape, or do what it says, and it goes.' });
});
$('toastBtn')?.addEventListener('click', () => {
  w.PimTip?.toast({ title: 'Marigold is saved.', body: 'Every stroke is kept on this computer.', ms: 8000, action: { label: 'Open it', run: () => {} } });
});
$('sheetBtn')?.addEventListener('click', () => {
  const node = $('sheetNode');
  if (node) w.PimSheet?.open({ title: 'Marigold, in detail', node });
});
$('dlgBtn')?.addEventListener('click', () => $<HTMLDialogElement>('demoDlg')?.showModal());
$('copyBtn')?.addEventListener('click', () => {
  void w.PimShare?.send({ text: 'The kernwell design system', url: location.origin + '/styleguide.html' });
});

// A destructive button asks for a second tap within a few seconds.
const del = $('delBtn');
let armed: ReturnType<typeof setTimeout> | undefined;
del?.addEventListener('click', () => {
  if (del.classList.contains('armed')) {
    clearTimeout(armed);
    del.classList.remove('armed');
    del.textContent = 'Delete';
    w.PimTip?.toast('Nothing was deleted: this is the style guide.');
    return;
  }
  del.classList.add('armed');
  del.textContent = 'Tap again to delete';
  armed = setTimeout(() => { del.classList.remove('armed'); del.textContent = 'Delete'; }, 3000);
});

$('nameForm')?.addEventListener('submit', (e) => {
  e.preventDefault();
  const name = $<HTMLInputElement>('fontName');
  const says = $('formSays');
  if (!name) return;
  if (!name.value.trim()) {
    w.PimTip?.warn(name, 'A name, first.', 'Any name will do; you can change it later.');
    return;
  }
  if (says) says.textContent = 'Saved.';
});
