// Wordfall: falling blocks with a letter on every block. Pieces come in the
// seven classic shapes, each carrying four letters of a real word; turning a
// piece turns its letters. A full row clears, and every real word in it, read
// left to right, scores: the longer, the more. Played by keys or by the pad.
import type { EventsOf, GameStatsDeclaration, PictureSize } from '../../types/game-stats';
import type { GameApi, GameDefinition, PimArcadeApi } from './types';

export type Cell = [x: number, y: number];
export type ShapeKey = 'I' | 'O' | 'T' | 'L' | 'J' | 'S' | 'Z';

export const SHAPES: Readonly<Record<ShapeKey, readonly Cell[]>> = Object.freeze({
  I: [[0, 0], [1, 0], [2, 0], [3, 0]],
  O: [[0, 0], [1, 0], [0, 1], [1, 1]],
  T: [[0, 0], [1, 0], [2, 0], [1, 1]],
  L: [[0, 0], [0, 1], [0, 2], [1, 2]],
  J: [[1, 0], [1, 1], [1, 2], [0, 2]],
  S: [[1, 0], [2, 0], [0, 1], [1, 1]],
  Z: [[0, 0], [1, 0], [1, 1], [2, 1]],
});
export const SHAPE_KEYS = Object.keys(SHAPES) as ShapeKey[];
export const COLS = 8;
export const KICKS = [0, -1, 1, -2, 2];

/** A piece: its shape, its cells (relative), each cell's letter, and where it is. */
export interface Piece {
  k: ShapeKey;
  cells: Cell[];
  letters: string[];
  x: number;
  y: number;
}

/** The board: rows from the top, each a list of letters ('' for empty). */
export type Board = string[][];

export const emptyBoard = (rows: number): Board => Array.from({ length: rows }, () => Array<string>(COLS).fill(''));

/** Cells ordered by row, then column. */
const byRow = (cells: readonly Cell[]): Cell[] => [...cells].sort((a, b) => a[1] - b[1] || a[0] - b[0]);

/** The dictionary: the words of a space-separated string, in lower case; empty when it is missing. */
export function dictionary(src: unknown): Set<string> {
  if (typeof src !== 'string') return new Set();
  return new Set(src.toLowerCase().split(/\s+/).filter((w) => /^[a-z]{3,}$/.test(w)));
}

/** A new piece: a shape and four consecutive letters of a word of four letters or more, at the top. */
export function newPiece(k: ShapeKey, word: string, start: number): Piece {
  const cells = byRow(SHAPES[k]).map((c) => [c[0], c[1]] as Cell);
  const letters = Array.from(word.slice(start, start + 4));
  return { k, cells, letters, x: k === 'O' ? 3 : 2, y: 0 };
}

export function randomPiece(words: readonly string[], rnd: () => number = Math.random): Piece {
  const k = SHAPE_KEYS[Math.floor(rnd() * SHAPE_KEYS.length)];
  const w = words.length ? words[Math.floor(rnd() * words.length)] : 'type';
  return newPiece(k, w, Math.floor(rnd() * (w.length - 3)));
}

/** Whether cells at a place fit: within the columns, above the floor, on empty cells (above the board is allowed). */
export function fits(board: Board, cells: readonly Cell[], x: number, y: number): boolean {
  for (const [cx, cy] of cells) {
    const bx = x + cx, by = y + cy;
    if (bx < 0 || bx >= COLS || by >= board.length) return false;
    if (by >= 0 && board[by][bx]) return false;
  }
  return true;
}

/** A quarter turn: (x, y) to (-y, x), shifted so the smallest x and y are 0; the letters stay on their cells. */
export function turned(cells: readonly Cell[]): Cell[] {
  const r = cells.map(([x, y]) => [-y, x] as Cell);
  const mx = Math.min(...r.map((c) => c[0])), my = Math.min(...r.map((c) => c[1]));
  return r.map(([x, y]) => [x - mx, y - my] as Cell);
}

/** Turns a piece when it can (never the O), trying the kicks in order; answers whether it turned. */
export function turn(board: Board, p: Piece): boolean {
  if (p.k === 'O') return false;
  const cells = turned(p.cells);
  for (const dx of KICKS) {
    if (fits(board, cells, p.x + dx, p.y)) {
      p.cells = cells;
      p.x += dx;
      return true;
    }
  }
  return false;
}

/** How far down a piece can go. */
export function dropDistance(board: Board, p: Piece): number {
  let d = 0;
  while (fits(board, p.cells, p.x, p.y + d + 1)) d++;
  return d;
}

/** Writes a piece's letters into the board. */
export function lock(board: Board, p: Piece): void {
  p.cells.forEach(([cx, cy], i) => {
    const by = p.y + cy;
    if (by >= 0 && by < board.length) board[by][p.x + cx] = p.letters[i] ?? '';
  });
}

export const fullRows = (board: Board): number[] => board.map((r, i) => (r.every(Boolean) ? i : -1)).filter((i) => i >= 0);

export interface FoundWord {
  w: string;
  at: number;
}

/** The words of a row: every run of three letters or more that is a word; the longest kept where they overlap, the leftmost on a tie. */
export function rowWords(row: string, dict: ReadonlySet<string>): FoundWord[] {
  const s = row.toLowerCase();
  const all: FoundWord[] = [];
  for (let i = 0; i < s.length; i++) for (let j = i + 3; j <= s.length; j++) if (dict.has(s.slice(i, j))) all.push({ w: s.slice(i, j), at: i });
  all.sort((a, b) => b.w.length - a.w.length || a.at - b.at);
  const kept: FoundWord[] = [];
  for (const c of all) if (kept.every((k) => c.at + c.w.length <= k.at || k.at + k.w.length <= c.at)) kept.push(c);
  return kept.sort((a, b) => a.at - b.at);
}

/** A word's points: its length squared, doubled for five letters or more. */
export const wordPoints = (w: string): number => w.length * w.length * (w.length >= 5 ? 2 : 1);

/** Rows cleared at once: their words and the points, 10 × rows² on top. */
export function scoreRows(rows: readonly string[], dict: ReadonlySet<string>): { words: string[]; points: number } {
  const words = rows.flatMap((r) => rowWords(r, dict).map((f) => f.w));
  const points = words.reduce((s, w) => s + wordPoints(w), 0) + (rows.length ? 10 * rows.length * rows.length : 0);
  return { words, points };
}

/** The call line after rows clear. */
export function callLine(words: readonly string[], rows: number, points: number): string {
  if (words.length) return words.join(' · ') + '  +' + points;
  return rows > 1 ? rows + ' rows  +' + points : '+' + points;
}

export const gravityMs = (level: number): number => Math.max(140, 820 - 75 * (level - 1));
export const levelOf = (rowsCleared: number): number => 1 + Math.floor(rowsCleared / 6);
export const boardRows = (viewportWidth: number): number => (viewportWidth <= 640 ? 12 : 14);
export const sidePanel = (viewportWidth: number): number => (viewportWidth > 640 ? 126 : 80);
/** The cell size for a play area. */
export function cellSize(w: number, h: number, rows: number, side: number): number {
  return Math.max(8, Math.floor(Math.min((w - 16 - side) / COLS, (h - 16) / rows)));
}

export function endLabel(rows: number, words: number, longest: string): string {
  return rows + ' rows, ' + words + ' words' + (longest ? ', longest ' + longest.toUpperCase() : '') + '.';
}

// ---- statistics ----

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const escXml = (s: string): string => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

export const WORDFALL_STATS: GameStatsDeclaration = {
  name: 'Wordfall',
  tiles: [
    { key: 'rows', label: 'Rows cleared' },
    { key: 'words', label: 'Words found' },
    { key: 'longest', label: 'Longest word', unit: 'letters' },
    { key: 'turns', label: 'Turns' },
  ],
  measures(_run, _score, of) {
    const words = of('word').map((e) => String(e.w ?? '')).filter((w) => /^[a-z]+$/.test(w));
    return {
      rows: of('row').length,
      words: words.length,
      longest: words.reduce((m, w) => Math.max(m, w.length), 0),
      turns: of('turn').length,
      list: words.join(' '),
    };
  },
  picture(m, _of: EventsOf, V: PictureSize) {
    const words = String(m.list ?? '').split(' ').filter(Boolean).slice(0, 18);
    if (!words.length) {
      return `<text class="rp-letter" x="${V.W / 2}" y="90" text-anchor="middle">No words yet</text>` +
        `<text class="rp-axis" x="${V.W / 2}" y="116" text-anchor="middle">Fill a row: its words score their length squared, doubled from five letters.</text>`;
    }
    let x = 30, y = 14, out = '';
    for (const w of words) {
      const wd = 14 * w.length + 20;
      if (x + wd > V.W - 20 && x > 30) {
        x = 30;
        y += 40;
      }
      const big = w.length >= 5;
      out += `<rect class="${big ? 'rp-bar' : 'rp-hollow'}" x="${x}" y="${y}" width="${wd}" height="30" rx="8"/>` +
        `<text class="rp-num" x="${x + wd / 2}" y="${y + 20}" text-anchor="middle"${big ? ' style="fill:var(--paper,#fff)"' : ''}>${escXml(w)}</text>`;
      x += wd + 8;
    }
    return out;
  },
  caption: 'Every word you cleared, in order. Five letters and up count double.',
};

// ---- the game ----

const PAD: Array<[string, string, string, boolean]> = [
  ['left', 'Move left', '←', true],
  ['turn', 'Turn', '⟳', false],
  ['right', 'Move right', '→', true],
  ['down', 'Drop faster', '↓', true],
  ['drop', 'Drop all the way', '⤓', false],
];

export function wordfall(a: GameApi): void {
  const win = a.play.ownerDocument.defaultView ?? window;
  const doc = a.play.ownerDocument;
  const dict = dictionary((win as Window & { PIM_WORDS?: unknown }).PIM_WORDS);
  const source = [...dict].filter((w) => w.length >= 4);
  if (!source.length) {
    a.card('Wordfall', 'The word list did not load, so Wordfall cannot start. Reload the page to try again.', 'Try again');
    return;
  }
  const vw = win.innerWidth;
  const rows = boardRows(vw);
  const side = sidePanel(vw);
  const board = emptyBoard(rows);
  let piece = randomPiece(source);
  let next = randomPiece(source);
  let score = 0, cleared = 0, level = 1, wordsFound = 0, longest = '';
  const recent: string[] = [];
  let fallAt = a.now() + gravityMs(1);
  let glowing = false;

  // The stage.
  const wrap = doc.createElement('div');
  wrap.className = 'wf';
  const grid = doc.createElement('div');
  grid.className = 'wf-board';
  grid.setAttribute('role', 'img');
  grid.setAttribute('aria-label', 'The board');
  const panel = doc.createElement('div');
  panel.className = 'wf-side';
  panel.style.width = side + 'px';
  panel.innerHTML = '<p class="wf-h">Next</p><div class="wf-next"></div><p class="wf-h">Words</p><ol class="wf-words"></ol>';
  const call = doc.createElement('p');
  call.className = 'wf-call';
  call.setAttribute('aria-live', 'polite');
  const pad = doc.createElement('div');
  pad.className = 'wf-pad';
  pad.setAttribute('role', 'group');
  pad.setAttribute('aria-label', 'Controls');
  wrap.append(grid, panel);
  a.play.append(wrap, call);
  panel.append(pad);
  const nextEl = panel.querySelector<HTMLElement>('.wf-next')!;
  const wordsEl = panel.querySelector<HTMLElement>('.wf-words')!;

  let cell = 24;
  function size(): void {
    cell = cellSize(a.play.clientWidth, a.play.clientHeight, rows, side);
    grid.style.setProperty('--c', cell + 'px');
    nextEl.style.setProperty('--c', Math.min(cell, Math.floor((side - 8) / 4)) + 'px');
  }

  function cellsHtml(p: Piece, cls: string, dy = 0): string {
    return p.cells.map(([cx, cy], i) => {
      const x = p.x + cx, y = p.y + cy + dy;
      return y < 0 ? '' : `<i class="wf-c ${cls}" style="--x:${x};--y:${y}">${cls === 'ghost' ? '' : a.W(p.letters[i] ?? '')}</i>`;
    }).join('');
  }

  function draw(glow: readonly number[] = []): void {
    let html = '';
    board.forEach((r, y) => r.forEach((c, x) => {
      if (c) html += `<i class="wf-c on${glow.includes(y) ? ' glow' : ''}" style="--x:${x};--y:${y}">${a.W(c)}</i>`;
    }));
    if (!glowing) html += cellsHtml(piece, 'ghost', dropDistance(board, piece)) + cellsHtml(piece, 'cur');
    grid.innerHTML = html;
    grid.style.width = COLS * cell + 'px';
    grid.style.height = rows * cell + 'px';
    nextEl.innerHTML = cellsHtml({ ...next, x: 0, y: 0 }, 'cur');
  }

  function spawn(): void {
    piece = next;
    next = randomPiece(source);
    if (!fits(board, piece.cells, piece.x, piece.y)) {
      draw();
      a.over(score, endLabel(cleared, wordsFound, longest));
      return;
    }
    fallAt = a.now() + gravityMs(level);
    draw();
  }

  function settle(): void {
    lock(board, piece);
    a.rec('lock', { k: piece.k });
    const full = fullRows(board);
    if (!full.length) {
      spawn();
      return;
    }
    const { words, points } = scoreRows(full.map((y) => board[y].join('')), dict);
    for (const y of full) a.rec('row', { words: rowWords(board[y].join(''), dict).length });
    for (const w of words) {
      a.rec('word', { w, len: w.length });
      wordsFound++;
      if (w.length > longest.length) longest = w;
      recent.unshift(w);
    }
    recent.length = Math.min(recent.length, 8);
    wordsEl.replaceChildren(...recent.map((w) => {
      const li = doc.createElement('li');
      li.innerHTML = a.W(w);
      return li;
    }));
    score += points;
    cleared += full.length;
    level = levelOf(cleared);
    a.setScore(score);
    a.setV3(level);
    call.innerHTML = a.W(callLine(words, full.length, points));
    glowing = true;
    draw(full);
    a.timer(win.setTimeout(() => {
      glowing = false;
      for (const y of full) board.splice(y, 1);
      for (let i = 0; i < full.length; i++) board.unshift(Array<string>(COLS).fill(''));
      spawn();
    }, a.still?.matches ? 60 : 420));
  }

  const act: Record<string, () => void> = {
    left: () => { if (fits(board, piece.cells, piece.x - 1, piece.y)) piece.x--; },
    right: () => { if (fits(board, piece.cells, piece.x + 1, piece.y)) piece.x++; },
    turn: () => { if (turn(board, piece)) a.rec('turn'); },
    down: () => {
      if (fits(board, piece.cells, piece.x, piece.y + 1)) {
        piece.y++;
        fallAt = a.now() + gravityMs(level);
      } else settle();
    },
    drop: () => {
      const d = dropDistance(board, piece);
      piece.y += d;
      score += d;
      a.setScore(score);
      settle();
    },
  };
  function doAct(name: string): void {
    if (!a.live() || glowing) return;
    act[name]();
    if (a.live() && !glowing) draw();
  }

  // The pad: holding a move repeats it every 70 ms after the first 220.
  let hold = 0;
  const release = (): void => {
    win.clearTimeout(hold);
    win.clearInterval(hold);
    hold = 0;
  };
  for (const [name, label, sign, repeats] of PAD) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'btn wf-b';
    b.dataset.act = name;
    b.setAttribute('aria-label', label);
    b.title = label;
    b.textContent = sign;
    let pressed = false;
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      release();
      pressed = true;
      doAct(name);
      if (repeats) hold = a.timer(win.setTimeout(() => { hold = a.timer(win.setInterval(() => doAct(name), 70)); }, 220));
    });
    for (const ev of ['pointerup', 'pointerleave', 'pointercancel']) b.addEventListener(ev, release);
    // A click that no press came before (the keyboard on a focused button, or assistive tools) acts once.
    b.addEventListener('click', () => {
      if (!pressed) doAct(name);
      pressed = false;
    });
    pad.append(b);
  }

  const KEYS: Record<string, string> = { ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'turn', x: 'turn', X: 'turn', ArrowDown: 'down', ' ': 'drop' };

  function step(): void {
    if (!a.live()) return;
    if (!glowing && a.now() >= fallAt) {
      act.down();
      if (!a.live()) return;
      if (!glowing) draw();
    }
    a.frame(step);
  }

  a.set({
    input: () => { a.box.value = ''; },
    key: (e) => {
      const name = KEYS[e.key];
      if (!name) return false;
      doAct(name);
      return true;
    },
    redraw: () => draw(),
    stop: () => { release(); },
  });
  a.setV3(1);
  size();
  draw();
  a.frame(step);
}

export const WORDFALL: GameDefinition = {
  meta: { t: 'Wordfall', how: 'Fill a row to clear it. Real words in the row score: the longer, the more.', k3: 'Level', v3: 1 },
  start: wordfall,
  pointer: true,
};

export function installWordfall(win: Window = window): void {
  const w = win as Window & { PimArcade?: PimArcadeApi; PimGameStats?: { define(k: string, d: GameStatsDeclaration): void } };
  w.PimGameStats?.define('wordfall', WORDFALL_STATS);
  w.PimArcade?.register('wordfall', WORDFALL);
}
