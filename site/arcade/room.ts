// Race rooms on this device: codes, seeds, the messages' shapes and limits,
// and a room over a BroadcastChannel. Every message a peer sends is checked
// here before anything uses it; what passes is plain data (numbers, booleans
// and cleaned text), never markup.
import { fnv1a, mulberry32 } from '../practice/helpers';
import { BELT_ORDER, isBelt, type BeltKey } from './cpu';

export const CODE_WORDS = ['INK', 'NIB', 'PEN', 'SERIF', 'KERN', 'GLYPH', 'STEM', 'BOWL', 'LOOP', 'CAP', 'TAIL', 'DOT'] as const;
export const CHANNEL_PREFIX = 'kernwell-room-';
export const SEED_LIMIT = 1e9;
export const MAX_PEOPLE = 8;
export const MAX_CPUS = 4;
/** people heard at once before further strangers are ignored */
export const MAX_KNOWN = 24;
export const HELLO_MS = 1500;
export const SILENCE_MS = 6000;
export const DEFAULT_BEST = 35;

/** A new room's code: a word, a space and a number from 10 to 99. */
export function makeCode(rnd: () => number = Math.random): string {
  return CODE_WORDS[Math.floor(rnd() * CODE_WORDS.length)] + ' ' + (10 + Math.floor(rnd() * 90));
}

/**
 * A typed code as a room's: upper case, one space between a word and its
 * digits, letters, digits and that one space only, 4 to 10 characters.
 * Answers null for anything else.
 */
export function normCode(input: unknown): string | null {
  if (typeof input !== 'string' || input.length > 40) return null;
  let s = input.trim().toUpperCase().replace(/\s+/g, ' ');
  const m = /^([A-Z]+) ?([0-9]+)$/.exec(s);
  if (m) s = m[1] + ' ' + m[2];
  if (!/^[A-Z0-9]+( [A-Z0-9]+)?$/.test(s)) return null;
  if (s.length < 4 || s.length > 10) return null;
  return s;
}

/** The code as the address carries it, without its space. */
export const codeParam = (code: string): string => code.replace(/ /g, '');

/** A race's base seed: the time's low 24 bits XOR this player's id hash, unsigned, below 10^9. */
export function raceSeed(now: number, id: string): number {
  return (((Math.floor(now) & 0xffffff) ^ fnv1a(id)) >>> 0) % SEED_LIMIT;
}

/** Computer k of n from a base seed: its belt cycles from the chosen one; its seed below 10^9. */
export function cpuSeat(s0: number, k: number, chosen: BeltKey): { id: string; belt: BeltKey; seed: number } {
  const belt = BELT_ORDER[(BELT_ORDER.indexOf(chosen) + k) % BELT_ORDER.length];
  const seed = (s0 + 977 * k + Math.floor(97 * mulberry32(s0 + 101 * k)())) % SEED_LIMIT;
  return { id: 'c' + k, belt, seed };
}

/** A best below 1 reads as the default, so that fair racing never divides by 0. */
export const bestOf = (b: number): number => (b >= 1 ? b : DEFAULT_BEST);

// ---- message shapes ----

export interface Person {
  id: string;
  name: string;
  host: boolean;
  best: number;
  av?: unknown;
}
export interface CpuSeat {
  id: string;
  belt: BeltKey;
  wpm: number;
  seed: number;
}
export type RoomKind = 'people' | 'both';
export type Message =
  | { type: 'hello'; from: string; id: string; name: string; host: boolean; kind: RoomKind; best: number; av?: unknown }
  | { type: 'bye'; from: string; id: string }
  | { type: 'start'; from: string; seed: number; people: Person[]; cpus: CpuSeat[]; kind: RoomKind; fair: boolean }
  | { type: 'prog'; from: string; id: string; c: number; w: number; t: number; final: boolean }
  | { type: 'again'; from: string; id: string }
  | { type: 'cheer'; from: string; to: string; name: string };

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
export const validId = (v: unknown): v is string => typeof v === 'string' && /^[A-Za-z0-9]{1,16}$/.test(v);
const num = (v: unknown, lo: number, hi: number): number => {
  const n = typeof v === 'number' ? v : NaN;
  return Number.isFinite(n) ? Math.min(hi, Math.max(lo, n)) : lo;
};
const int = (v: unknown, lo: number, hi: number): number => Math.floor(num(v, lo, hi));

/** A name without control characters, cut to 32, or "Someone". */
export function cleanName(v: unknown): string {
  if (typeof v !== 'string') return 'Someone';
  const s = Array.from(v.slice(0, 256).replace(/[\p{Cc}\p{Cf}\u2028\u2029]/gu, '')).slice(0, 32).join('').trim();
  return s || 'Someone';
}

/** A face kept only once the avatar helper's normaliser has accepted it. */
export type FaceNorm = ((face: unknown) => unknown) | null;
function face(v: unknown, norm: FaceNorm): unknown {
  if (v === undefined || v === null || !norm) return undefined;
  try {
    const f = norm(v);
    return f === null || f === undefined ? undefined : f;
  } catch {
    return undefined;
  }
}

const kindOf = (v: unknown): RoomKind => (v === 'both' ? 'both' : 'people');

/** A message in its expected shape and limits, or null (dropped). */
export function checkMessage(raw: unknown, norm: FaceNorm = null): Message | null {
  if (!isObj(raw)) return null;
  const from = raw.from;
  if (!validId(from)) return null;
  switch (raw.type) {
    case 'hello':
      if (raw.id !== from) return null;
      return { type: 'hello', from, id: from, name: cleanName(raw.name), host: raw.host === true, kind: kindOf(raw.kind), best: bestOf(num(raw.best, 0, 300)), av: face(raw.av, norm) };
    case 'bye':
    case 'again':
      if (raw.id !== from) return null;
      return { type: raw.type, from, id: from };
    case 'prog':
      if (raw.id !== from) return null;
      return { type: 'prog', from, id: from, c: int(raw.c, 0, 100000), w: int(raw.w, 0, 10000), t: int(raw.t, 0, 3600000), final: raw.final === true };
    case 'cheer':
      if (!validId(raw.to)) return null;
      return { type: 'cheer', from, to: raw.to, name: cleanName(raw.name) };
    case 'start': {
      if (!Array.isArray(raw.people) || !Array.isArray(raw.cpus)) return null;
      const people: Person[] = [];
      const seen = new Set<string>();
      for (const p of raw.people.slice(0, MAX_PEOPLE)) {
        if (!isObj(p) || !validId(p.id) || seen.has(p.id)) continue;
        seen.add(p.id);
        people.push({ id: p.id, name: cleanName(p.name), host: p.host === true, best: bestOf(num(p.best, 0, 300)), av: face(p.av, norm) });
      }
      const cpus: CpuSeat[] = [];
      for (const c of raw.cpus.slice(0, MAX_CPUS)) {
        if (!isObj(c) || typeof c.id !== 'string' || !/^c[0-9]$/.test(c.id) || seen.has(c.id) || !isBelt(c.belt)) continue;
        seen.add(c.id);
        cpus.push({ id: c.id, belt: c.belt, wpm: num(c.wpm, 0, 300), seed: int(c.seed, 0, SEED_LIMIT) });
      }
      if (!people.some((p) => p.id === from)) return null;
      return { type: 'start', from, seed: int(raw.seed, 0, SEED_LIMIT), people, cpus, kind: kindOf(raw.kind), fair: raw.fair === true };
    }
    default:
      return null;
  }
}

// ---- the room ----

export interface Peer extends Person {
  kind: RoomKind;
  heard: number;
}

export interface RoomDeps {
  code: string;
  /** this screen's player id */
  id: string;
  me: () => Person;
  kind: () => RoomKind;
  now: () => number;
  norm: () => FaceNorm;
  /** a message that passed the checks, from another screen */
  onMessage: (m: Message) => void;
  /** the people changed (joined, left or went silent) */
  onPeople: () => void;
  setInterval: (fn: () => void, ms: number) => number;
  clearInterval: (id: number) => void;
  channel?: (name: string) => BroadcastChannel;
}

export class Room {
  readonly code: string;
  /** other screens heard, in the order first heard */
  readonly peers = new Map<string, Peer>();
  /** the host this screen knows: itself when it made the room, else the first that said so */
  hostId: string | null = null;
  private ch: BroadcastChannel | null;
  private beat = 0;
  constructor(private d: RoomDeps, host: boolean) {
    this.code = d.code;
    if (host) this.hostId = d.id;
    this.ch = (d.channel ?? ((n) => new BroadcastChannel(n)))(CHANNEL_PREFIX + d.code);
    this.ch.onmessage = (e) => this.receive(e.data);
    this.hello();
    this.beat = d.setInterval(() => {
      this.hello();
      this.sweep();
    }, HELLO_MS);
  }
  get isHost(): boolean {
    return this.hostId === this.d.id;
  }
  send(m: Record<string, unknown>): void {
    try {
      this.ch?.postMessage({ ...m, from: this.d.id });
    } catch { /* a closed channel */ }
  }
  hello(): void {
    const me = this.d.me();
    this.send({ type: 'hello', id: me.id, name: me.name, host: this.isHost, kind: this.d.kind(), best: me.best, ...(me.av !== undefined ? { av: me.av } : {}) });
  }
  /** forgets people not heard from for 6 seconds */
  sweep(): void {
    const t = this.d.now();
    let changed = false;
    for (const [id, p] of this.peers) {
      if (t - p.heard > SILENCE_MS) {
        this.peers.delete(id);
        if (this.hostId === id) this.hostId = null;
        changed = true;
      }
    }
    if (changed) this.d.onPeople();
  }
  private receive(raw: unknown): void {
    const m = checkMessage(raw, this.d.norm());
    if (!m || m.from === this.d.id) return;
    const known = this.peers.get(m.from);
    if (m.type === 'hello') {
      if (!known && this.peers.size >= MAX_KNOWN) return;
      if (m.host && !this.hostId) this.hostId = m.from;
      const p: Peer = { id: m.id, name: m.name, host: m.from === this.hostId, best: m.best, av: m.av, kind: m.kind, heard: this.d.now() };
      this.peers.set(m.from, p);
      if (!known) this.hello(); // so that a newcomer learns of this screen at once
      if (!known || known.name !== p.name || known.host !== p.host || known.best !== p.best) this.d.onPeople();
      return;
    }
    if (m.type === 'bye') {
      if (known) {
        this.peers.delete(m.from);
        if (this.hostId === m.from) this.hostId = null;
        this.d.onPeople();
      }
      return;
    }
    // Everything else only from someone known.
    if (!known) return;
    known.heard = this.d.now();
    if (m.type === 'start' && m.from !== this.hostId) return;
    this.d.onMessage(m);
  }
  /** says bye and closes the channel */
  leave(): void {
    if (!this.ch) return;
    this.send({ type: 'bye', id: this.d.id });
    this.d.clearInterval(this.beat);
    try {
      this.ch.close();
    } catch { /* closed */ }
    this.ch = null;
    this.peers.clear();
  }
  get open(): boolean {
    return !!this.ch;
  }
}
