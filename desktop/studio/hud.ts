// What the layer shows over the drawing step: the heads-up above the toolbar,
// the flags over the frame, and the keys card.
import { el } from '../../studio/toolbar/dom';
import { keys } from '../../shared/ui/keys';

export const HEADSUP_MS = 1100;

export const keycap = (text: string): HTMLElement => el('kbd', 'desk-kbd', text);

export const KEYS_CARD_ROWS: [string, string[][]][] = [
  ['Previous letter, next letter', [['A', 'D'], ['Left', 'Right']]],
  ['Pen down, on a trackpad', [['hold Space']]],
  ['Brush larger, smaller', [['W', 'S'], ['Up', 'Down']]],
  ['Turn the flat nib', [['Q', 'E'], ['[', ']']]],
  ['Smoothing, one step more', [['F'], [';']]],
  ['Pen, brush, nib, shapes, eraser', [['1 to 5'], ['6 to 0']]],
  ['Take back the last stroke', [['Z'], ['Delete']]],
  ['Put it back', [['Shift Z'], ['.']]],
  ['Hold the whole letter', [[keys('Mod A')]]],
  ['Clear this letter', [['X'], ['-']]],
  ['Move strokes, not draw', [['Esc']]],
  ['Leave full screen', [['Esc Esc']]],
  ['Hide all but the letter', [['Tab'], ['\\']]],
  ['Guides and the faint letter', [['G'], ["'"]]],
  ['Type with your letters', [['T'], ['/']]],
  ['The stroke-order lesson', [['L']]],
  ['This list', [['?']]],
];

export interface Hud {
  say(text: string): void;
  /** shows or hides a flag: "move", "hold" or "pen" */
  flag(name: 'move' | 'hold' | 'pen', on: boolean): void;
  openCard(): void;
  closeCard(): void;
  cardOpen(): boolean;
  /** the elements the layer made (presses on them are the layer's own) */
  owns(t: Node | null): boolean;
}

export function makeHud(stage: HTMLElement): Hud {
  const doc = document;
  const heads = el('div', 'desk-headsup');
  heads.id = 'deskHeadsup';
  heads.setAttribute('role', 'status');
  heads.setAttribute('aria-live', 'polite');
  heads.hidden = true;
  doc.body.append(heads);
  let headsTimer: ReturnType<typeof setTimeout> | null = null;

  const flags = el('div', 'desk-flags');
  flags.id = 'deskFlags';
  const mk = (name: string, parts: (string | HTMLElement)[]): HTMLElement => {
    const f = el('p', 'desk-flag');
    f.dataset.flag = name;
    f.hidden = true;
    f.append(...parts);
    flags.append(f);
    return f;
  };
  const flagEls = {
    move: mk('move', ['Moving. Drag a stroke, or use the arrows. ', keycap('Esc'), ' draws again.']),
    hold: mk('hold', ['The whole letter is held. ', keycap('Delete'), ' clears it.']),
    pen: mk('pen', ['Pen down. Click to lift it, or press ', keycap('Esc')]),
  };
  stage.append(flags);

  const card = el('div', 'desk-card');
  card.id = 'deskCard';
  card.hidden = true;
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-label', 'Keys');
  const inner = el('div', 'desk-card-in card');
  inner.append(el('h2', 'desk-card-h', 'one hand draws. the other has the keys.'));
  inner.append(el('p', 'muted desk-card-p', 'Both sets always work. With the whole letter held, Delete clears it. ' + keys('Mod Z') + ' and ' + keys('Mod Y') + ' undo and redo as usual.'));
  const list = el('dl', 'desk-card-list');
  for (const [what, sets] of KEYS_CARD_ROWS) {
    const row = el('div', 'desk-card-row');
    const dd = el('dd');
    sets.forEach((caps, i) => {
      const col = el('span', 'desk-card-col' + (i ? ' right' : ''));
      col.append(...caps.map(keycap));
      dd.append(col);
    });
    row.append(el('dt', '', what), dd);
    list.append(row);
  }
  inner.append(list);
  card.append(inner);
  doc.body.append(card);

  function placeHeads(): void {
    const pill = doc.getElementById('dPill');
    const r = pill?.getBoundingClientRect();
    if (r && r.width) {
      heads.style.left = Math.round(r.left + r.width / 2) + 'px';
      heads.style.top = Math.max(8, Math.round(r.top - 12)) + 'px';
    } else {
      heads.style.left = '50%';
      heads.style.top = '72px';
    }
  }

  return {
    say(text) {
      heads.textContent = text;
      placeHeads();
      heads.hidden = false;
      heads.classList.remove('on');
      void heads.offsetWidth;
      heads.classList.add('on');
      if (headsTimer) clearTimeout(headsTimer);
      headsTimer = setTimeout(() => {
        headsTimer = null;
        heads.classList.remove('on');
        heads.hidden = true;
      }, HEADSUP_MS);
    },
    flag(name, on) {
      flagEls[name].hidden = !on;
    },
    openCard() {
      card.hidden = false;
    },
    closeCard() {
      card.hidden = true;
    },
    cardOpen: () => !card.hidden,
    owns: (t) => !!t && (card.contains(t) || heads.contains(t) || flags.contains(t)),
  };
}
