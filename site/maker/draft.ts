// The motion maker's data: the draft item and its rules, Mine, storage that
// sets unreadable values aside, undo, the shadow's stored and written forms,
// and the lines that put a motion on a page. No page needed.
import type { Recipe, RecipeKey, Shadow, ShadowInput } from '../recipes/types';
import type { Draft, KeyStore, MakerFont, Mine } from './types';

export const PREFIX = 'kernwell:';
export const DRAFT_KEY = 'kernwell:motion-draft';
export const MINE_KEY = 'kernwell:motion-mine';
export const STUDIO_KEY = 'kernwell:v1';
export const MINE_MAX = 50;
export const WORD_MAX = 24;
export const RULES_MAX = 400;
export const NAME_MAX = 32;
export const UNDO_MAX = 60;
export const BACKUP_CHARS = 20000;
export const FONTS: readonly MakerFont[] = ['display', 'nib', 'textura', 'mine'];

const KEY_RE = /^m-[a-z0-9]{3,16}$/;
const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** A fresh item key: "m-" and ten base-36 characters from the time and a random part. */
export function newKey(now = Date.now(), random = Math.random()): string {
  const time = Math.max(0, Math.floor(now)).toString(36).slice(-8);
  const rand = Math.floor(random * 36 * 36).toString(36).padStart(2, '0');
  return `m-${time}${rand}`.slice(0, 12);
}

export const validKey = (key: unknown): key is string => typeof key === 'string' && KEY_RE.test(key);

/** The id that follows a name: lower case, other characters as dashes, starting with a letter. */
export function slug(name: string): string {
  let s = String(name).toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  if (s && !/^[a-z]/.test(s)) s = `my-${s}`;
  s = s.slice(0, 32).replace(/-+$/, '');
  return s.length < 3 ? 'my-motion' : s;
}

/** A name as typed, without markup characters, at most 32 characters. */
export const cleanName = (text: string): string => String(text).replace(/[<>&"`]/g, '').slice(0, NAME_MAX);

/** A word as typed: spaces collapsed, at most 24 characters; an empty one keeps the last. */
export function cleanWord(text: string, last: string): string {
  const w = Array.from(String(text).replace(/\s+/g, ' ').trim()).slice(0, WORD_MAX).join('').trim();
  return w || last;
}

/** An id as typed in the send form: lower-case letters, digits and dashes, at most 32. */
export const cleanId = (text: string): string => String(text).toLowerCase().replace(/[^a-z0-9-]/g, '').slice(0, 32);

export const fontOf = (font: unknown, hasMine: boolean): MakerFont =>
  font === 'mine' ? (hasMine ? 'mine' : 'display') : FONTS.includes(font as MakerFont) ? (font as MakerFont) : 'display';

/** The blank start. */
export function blankRecipe(): Recipe {
  return {
    id: 'my-motion',
    name: 'My motion',
    kind: 'motion',
    on: 'view',
    duration: 1200,
    stagger: 90,
    ease: 'smooth',
    order: 'forward',
    keys: [{ t: 0, y: 0.4, rx: -30, o: 0.4 }, { t: 0.6, y: -0.04 }, { t: 1 }],
  };
}

export function freshDraft(font: MakerFont = 'display', now = Date.now()): Draft {
  return { key: newKey(now), recipe: blankRecipe(), word: 'hello', font, saved: 0 };
}

/** Keys that are objects with a time, their channels finite numbers; null when fewer than 2 or more than 12. */
function readKeys(keys: unknown): RecipeKey[] | null {
  if (!Array.isArray(keys) || keys.length < 2 || keys.length > 12) return null;
  const out: RecipeKey[] = [];
  for (const k of keys) {
    if (!isObj(k) || !isNum(k.t)) return null;
    const key: Record<string, number> = {};
    for (const [c, v] of Object.entries(k)) if (isNum(v)) key[c] = v;
    out.push(key as unknown as RecipeKey);
  }
  return out;
}

/** A stored item with only the item's fields, or null when its recipe has fewer than 2 usable keys. */
export function readItem(raw: unknown, hasMine: boolean, now = Date.now()): Draft | null {
  if (!isObj(raw) || !isObj(raw.recipe)) return null;
  const keys = readKeys(raw.recipe.keys);
  if (!keys) return null;
  const recipe = { ...(raw.recipe as unknown as Recipe), keys };
  if (typeof recipe.id !== 'string') recipe.id = 'my-motion';
  if (typeof recipe.name !== 'string') recipe.name = 'My motion';
  const item: Draft = {
    key: validKey(raw.key) ? raw.key : newKey(now),
    recipe,
    word: typeof raw.word === 'string' ? cleanWord(raw.word, 'hello') : 'hello',
    font: fontOf(raw.font, hasMine),
    saved: isNum(raw.saved) && raw.saved > 0 ? raw.saved : 0,
  };
  if (isNum(raw.sent) && raw.sent > 0) item.sent = raw.sent;
  if (typeof raw.rules === 'string' && raw.rules.trim()) item.rules = raw.rules.slice(0, RULES_MAX);
  return item;
}

/**
 * A stored JSON value, or null. A value that cannot be read as JSON is set
 * aside under "kernwell:backup:" and the key without its prefix, then removed
 * (kept where it is when the backup cannot be written).
 */
export function readStored(store: KeyStore | null, key: string): unknown {
  let raw: string | null = null;
  try {
    raw = store ? store.getItem(key) : null;
  } catch {
    return null;
  }
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch {
    try {
      store!.setItem(`${PREFIX}backup:${key.startsWith(PREFIX) ? key.slice(PREFIX.length) : key}`, raw.slice(0, BACKUP_CHARS));
      store!.removeItem(key);
    } catch {
      // Out of room for the backup: the value stays where it is.
    }
    return null;
  }
}

export function writeStored(store: KeyStore | null, key: string, value: unknown): boolean {
  try {
    if (!store) return false;
    store.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** Mine as stored: {v: 1, items}, newest first; any other shape reads as empty. */
export function readMine(store: KeyStore | null, hasMine: boolean): Mine {
  const v = readStored(store, MINE_KEY);
  const mine: Mine = { v: 1, items: [] };
  if (!isObj(v) || v.v !== 1 || !Array.isArray(v.items)) return mine;
  const seen = new Set<string>();
  for (const raw of v.items) {
    const item = readItem(raw, hasMine);
    if (!item || seen.has(item.key)) continue;
    seen.add(item.key);
    mine.items.push(item);
    if (mine.items.length >= MINE_MAX) break;
  }
  return mine;
}

/** Mine with the draft first (replacing any item with its key), or "full" when it would hold more than 50. */
export function putInMine(mine: Mine, draft: Draft): Mine | 'full' {
  const others = mine.items.filter((i) => i.key !== draft.key);
  if (others.length >= MINE_MAX) return 'full';
  return { v: 1, items: [draft, ...others] };
}

/** The draft without when it was saved or sent: what "changed since you saved" compares. */
export const body = (d: Draft): string => JSON.stringify([d.recipe, d.word, d.font, d.rules ?? '']);

// ---- undo ----

/** Whole-draft undo: one entry per change, one per gesture or slider run. */
export class History<T> {
  private undos: T[] = [];
  private redos: T[] = [];
  private run: string | null = null;
  constructor(private readonly max = UNDO_MAX) {}

  /** Records the state before a change; a change within the same run (a gesture's token) adds nothing. */
  record(before: T, run: string | null = null): void {
    if (run !== null && run === this.run) return;
    this.run = run;
    this.undos.push(before);
    if (this.undos.length > this.max) this.undos.shift();
    this.redos = [];
  }

  /** Ends the current gesture or slider run. */
  end(): void {
    this.run = null;
  }

  undo(current: T): T | null {
    this.run = null;
    const prev = this.undos.pop();
    if (prev === undefined) return null;
    this.redos.push(current);
    return prev;
  }

  redo(current: T): T | null {
    this.run = null;
    const next = this.redos.pop();
    if (next === undefined) return null;
    this.undos.push(current);
    return next;
  }

  get canUndo(): boolean {
    return this.undos.length > 0;
  }

  get canRedo(): boolean {
    return this.redos.length > 0;
  }
}

// ---- the shadow ----

/** A shadow as stored on a recipe: only the fields that differ from the defaults, and always its font. */
export function storedShadow(s: Shadow, defaults: Readonly<Shadow>): ShadowInput {
  const out: ShadowInput = { font: s.font };
  if (s.x !== defaults.x) out.x = s.x;
  if (s.y !== defaults.y) out.y = s.y;
  if (s.z !== defaults.z) out.z = s.z;
  if (s.shade !== defaults.shade) out.shade = s.shade;
  if (s.moves !== defaults.moves) out.moves = s.moves;
  if (s.moves === 'later' && s.lag !== defaults.lag) out.lag = s.lag;
  return out;
}

/** A shadow in its text form, as "nib 0.08em 0.06em depth -0.3 light lag 280". */
export function shadowText(s: Shadow): string {
  const parts = [s.font, `${s.x}em`, `${s.y}em`];
  if (s.z) parts.push('depth', String(s.z));
  if (s.shade !== 'mid') parts.push(s.shade);
  if (s.moves === 'later') parts.push('lag', String(s.lag));
  else if (s.moves === 'still') parts.push('still');
  return parts.join(' ');
}

// ---- using it on a page ----

/** Text for an attribute in single quotes. */
export const escAttr = (s: string): string => s.replace(/&/g, '&amp;').replace(/'/g, '&#39;');
/** Text for an element's content. */
export const escText = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export interface UseOptions {
  mode: 'now' | 'market';
  site: string;
  /** The shadow's text form, for the market line. */
  shadow: string | null;
}

/** The lines that put the motion on a page: the library's script, a blank line, and the heading. */
export function useLines(d: Draft, o: UseOptions): string {
  const attrs: string[] = [];
  if (o.mode === 'now') {
    const { by: _by, ...recipe } = d.recipe;
    attrs.push(`data-pim-recipe='${escAttr(JSON.stringify(recipe))}'`);
  } else {
    attrs.push(`data-pim='${escAttr(d.recipe.id)}'`);
    if (o.shadow) attrs.push(`data-pim-shadow='${escAttr(o.shadow)}'`);
  }
  if (d.font !== 'display') attrs.push(`data-pim-font='${escAttr(d.font === 'mine' ? '/your-font.json' : d.font)}'`);
  if (d.rules) attrs.push(`data-pim-on='${escAttr(d.rules)}'`);
  return `<script src="${o.site}/kernwell.js" defer></script>\n\n<h1 ${attrs.join(' ')}>${escText(d.word)}</h1>`;
}

/** How alike two recipes are, from their distance: max(0, 1 − distance), as a whole percentage. */
export const alike = (distance: number): number => Math.round(Math.max(0, 1 - distance) * 100);
