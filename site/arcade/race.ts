// Sprint raced: against computer players, or in a room of windows and frames
// on this device. It plays under the host's "sprint" key whenever the choice
// is not "Just me"; a solo Sprint stays the host's own. Computers are worked
// out once from the start's seeds, so every screen sees the same race; only
// people's progress travels between screens.
import { esc, isRecord, mulberry32, optional, pageStorage, readJson, writeJson } from '../practice/helpers';
import { readText, writeText } from '../../shared/store-kit/storage';
import { BELTS, BELT_ORDER, isBelt, plan, type BeltKey, type Plan } from './cpu';
import {
  bestOf, checkMessage, codeParam, cpuSeat, makeCode, MAX_PEOPLE, normCode, raceSeed, Room,
  type CpuSeat, type FaceNorm, type Message, type Person, type RoomKind,
} from './room';
import { fingerprint, placesChart } from './race-pictures';
import type { GameApi, PimArcadeApi } from './types';

export const RACE_KEY = 'kernwell:race';
export const ID_KEY = 'kernwell:race-id';
export const WINS_KEY = 'kernwell:race-wins';
export const RACE_MS = 30000;
export const BEAT_MS = 650;
export const WORD_COUNT = 90;

export type Count = 'one' | 'two' | 'room';
export type With = 'people' | 'computer' | 'both';
export interface Choice {
  count: Count;
  with: With;
  belt: BeltKey;
  fair: boolean;
}
export type Mode = 'solo' | 'cpu1' | 'cpu5' | 'people' | 'both';

export function readChoice(store = pageStorage()): Choice {
  const o = readJson(store, RACE_KEY);
  const c: Choice = { count: 'one', with: 'computer', belt: 'green', fair: false };
  if (isRecord(o)) {
    if (o.count === 'one' || o.count === 'two' || o.count === 'room') c.count = o.count;
    if (o.with === 'people' || o.with === 'computer' || o.with === 'both') c.with = o.with;
    if (isBelt(o.belt)) c.belt = o.belt;
    c.fair = o.fair === true;
  }
  return c;
}

/** The mode a choice races in. */
export function modeOf(c: Choice): Mode {
  if (c.count === 'one') return 'solo';
  if (c.count === 'two') return c.with === 'computer' ? 'cpu1' : 'people';
  if (c.with === 'computer') return 'cpu5';
  if (c.with === 'both') return 'both';
  return 'people';
}

/** This device's player id: 8 random base-36 characters, made once. */
export function raceId(store = pageStorage()): string {
  const had = readText(store, ID_KEY);
  if (typeof had === 'string' && /^[a-z0-9]{8}$/.test(had)) return had;
  let id = '';
  const bytes = new Uint8Array(8);
  crypto.getRandomValues(bytes);
  for (const b of bytes) id += (b % 36).toString(36);
  writeText(store, ID_KEY, id);
  return id;
}

/** Four random base-36 characters for this screen. */
function screenTag(): string {
  const b = new Uint8Array(4);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => (x % 36).toString(36)).join('');
}

/** 90 words drawn from the list by the race's seed. */
export function raceWords(seed: number, list: readonly string[]): string[] {
  const r = mulberry32(seed);
  const out: string[] = [];
  for (let i = 0; i < WORD_COUNT; i++) out.push(list[Math.floor(r() * list.length)]);
  return out;
}

export interface Racer {
  id: string;
  name: string;
  me: boolean;
  kind: 'person' | 'cpu';
  best: number;
  /** correct characters so far */
  c: number;
  w: number;
  av?: unknown;
  belt?: BeltKey;
  wpm?: number;
  seed?: number;
  plan?: Plan;
  /** place at each whole second */
  places: number[];
}

/** A racer's value: correct characters, or racing fair, those over what its best would have typed by now. */
export const valueOf = (r: Racer, ms: number, fair: boolean): number =>
  fair ? r.c / ((bestOf(r.best) * 5) / 60000 * Math.max(1, ms)) : r.c;

/** Standings: highest value first, ties by id. */
export function standings(racers: readonly Racer[], ms: number, fair: boolean): Racer[] {
  return racers.slice().sort((a, b) => valueOf(b, ms, fair) - valueOf(a, ms, fair) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** At most six rows, the person always among them (taking the sixth place when outside the top six). */
export function shownRows(order: readonly Racer[]): Racer[] {
  const top = order.slice(0, 6);
  if (top.some((r) => r.me)) return top;
  const me = order.find((r) => r.me);
  return me ? [...order.slice(0, 5), me] : top;
}

/** The run's label: the place, then the words and the speed. */
export function raceLabel(place: number, n: number, words: number, chars: number): string {
  const head = place === 1 && n > 1 ? 'First of ' + n + '. ' : n > 1 ? 'Place ' + place + ' of ' + n + '. ' : '';
  return head + words + ' words, ' + Math.round(chars / 5 / 0.5) + ' words a minute.';
}

interface Start {
  seed: number;
  people: Person[];
  cpus: CpuSeat[];
  kind: RoomKind;
  fair: boolean;
  host: string;
  got: number;
}

type Win = Window & {
  PimArcade?: PimArcadeApi;
  PimAvatar?: { norm?: (f: unknown) => unknown; mine?: () => unknown };
  PimGameStats?: { history?: (k: string) => Array<Record<string, unknown>>; tall?: (inner: string, size: { W: number; H: number }) => void };
};

const h = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, parent?: HTMLElement | null, text?: string): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  parent?.append(e);
  return e;
};

/** Builds the race into the arcade and registers it; answers its controls (for the page). */
export function installRace(win: Win, arcade: PimArcadeApi): { leave(): void; room(): Room | null } {
  const doc = win.document;
  const store = pageStorage();
  const api = arcade.api;
  let choice = readChoice(store);
  // Windows and frames of one device share its stored id; each screen adds its own four characters so that they can race each other.
  const myId = raceId(store) + screenTag();
  let room: Room | null = null;
  let lastStart: Start | null = null;
  let waiting = false;
  let racing = false;
  let guestAsked = false;
  const norm = (): FaceNorm => {
    const f = win.PimAvatar?.norm;
    return typeof f === 'function' ? (x) => f.call(win.PimAvatar, x) : null;
  };
  const myFace = (): unknown => {
    const n = norm();
    if (!n) return undefined;
    try {
      const f = win.PimAvatar?.mine?.();
      return f ? n(f) ?? undefined : undefined;
    } catch {
      return undefined;
    }
  };
  const myName = (): string => {
    const p = readJson(store, 'kernwell:profile');
    if (isRecord(p)) {
      const n = typeof p.name === 'string' ? p.name.trim() : '';
      const hd = typeof p.handle === 'string' ? p.handle.trim() : '';
      const s = n || (hd ? '@' + hd : '');
      if (s) return Array.from(s).slice(0, 18).join('');
    }
    return 'You';
  };
  const myBest = (): number => {
    let best = 0;
    try {
      for (const r of win.PimGameStats?.history?.('sprint') ?? []) if (typeof r.wpm === 'number' && Number.isFinite(r.wpm)) best = Math.max(best, r.wpm);
    } catch { /* none */ }
    return best >= 1 ? Math.min(300, best) : 35;
  };
  const me = (): Person => ({ id: myId, name: myName(), host: !!room?.isHost, best: myBest(), av: myFace() });
  const save = (): void => {
    writeJson(store, RACE_KEY, choice);
  };

  // ---- Who: above the stage while Sprint is chosen ----
  const who = h('section', 'rc-who', null);
  who.setAttribute('aria-label', 'Who races');
  who.hidden = true;
  api.stage.before(who);
  const note = h('div', 'rc-note', null);
  note.setAttribute('role', 'status');
  note.hidden = true;
  who.after(note);
  const resEl = h('section', 'card rc-res', null);
  resEl.setAttribute('aria-label', 'The race');
  resEl.hidden = true;
  api.typed.after(resEl);
  let noteTimer = 0;
  function say(title: string, body: string, ms: number): void {
    note.replaceChildren();
    h('strong', '', note, title);
    h('span', '', note, ' ' + body);
    note.hidden = false;
    win.clearTimeout(noteTimer);
    noteTimer = win.setTimeout(() => {
      note.hidden = true;
    }, ms);
  }

  const seg = (parent: HTMLElement, label: string, opts: Array<[string, string]>, cur: string, pick: (v: string) => void): void => {
    const row = h('div', 'rc-row', parent);
    h('span', 'rc-label', row, label);
    const g = h('div', 'rc-seg', row);
    g.setAttribute('role', 'group');
    g.setAttribute('aria-label', label);
    for (const [v, text] of opts) {
      const b = h('button', 'chip', g, text);
      b.type = 'button';
      b.dataset.v = v;
      b.setAttribute('aria-pressed', String(v === cur));
      b.addEventListener('click', () => pick(v));
    }
  };
  const withPeople = (): boolean => { const m = modeOf(choice); return m === 'people' || m === 'both'; };
  const withCpu = (): boolean => { const m = modeOf(choice); return m === 'cpu1' || m === 'cpu5' || m === 'both'; };

  function choose(change: Partial<Choice>): void {
    choice = { ...choice, ...change };
    save();
    if (!withPeople()) leaveRoom();
    drawWho();
  }

  function drawWho(): void {
    const shown = arcade.current === 'sprint';
    who.hidden = !shown;
    if (!shown) return;
    who.replaceChildren();
    seg(who, 'Playing', [['one', 'Just me'], ['two', 'Two of us'], ['room', 'A room']], choice.count, (v) => choose({ count: v as Count }));
    if (choice.count === 'two') seg(who, 'With', [['people', 'A person'], ['computer', 'The computer']], choice.with === 'computer' ? 'computer' : 'people', (v) => choose({ with: v as With }));
    if (choice.count === 'room') seg(who, 'With', [['people', 'People only'], ['computer', 'Computers'], ['both', 'People and computers']], choice.with, (v) => choose({ with: v as With }));
    if (withCpu()) seg(who, 'Computer', BELT_ORDER.map((b) => [b, b[0].toUpperCase() + b.slice(1) + ' belt'] as [string, string]), choice.belt, (v) => choose({ belt: v as BeltKey }));
    if (!withPeople()) return;
    const box = h('div', 'rc-room', who);
    if (!room) {
      const make = h('button', 'btn sm', box, 'Make a room');
      make.type = 'button';
      make.addEventListener('click', () => joinRoom(makeCode(), true));
      const form = h('form', 'rc-join', box);
      const input = h('input', 'rc-code', form);
      input.type = 'text';
      input.placeholder = 'Room code, like INK 42';
      input.maxLength = 10;
      input.setAttribute('aria-label', 'Room code');
      const go = h('button', 'btn sm', form, 'Join');
      go.type = 'submit';
      const err = h('p', 'rc-err', box);
      err.setAttribute('role', 'alert');
      form.addEventListener('submit', (e) => {
        e.preventDefault();
        const code = normCode(input.value);
        if (!code) {
          err.textContent = 'A room code is a word and a number, like INK 42.';
          return;
        }
        joinRoom(code, false);
      });
      return;
    }
    const top = h('div', 'rc-room-top', box);
    h('span', 'rc-roomcode', top, room.code);
    const copy = h('button', 'btn sm', top, 'Copy link');
    copy.type = 'button';
    copy.addEventListener('click', () => void copyLink());
    const leave = h('button', 'btn sm', top, 'Leave');
    leave.type = 'button';
    leave.addEventListener('click', () => {
      leaveRoom();
      drawWho();
    });
    h('span', 'rc-badge', top, choice.with === 'both' ? 'Computers fill empty seats' : 'People only');
    const list = h('ul', 'rc-people', box);
    const mine = me();
    h('li', 'rc-person me', list, mine.name + ' (you)' + (room.isHost ? ' · host' : ''));
    for (const p of room.peers.values()) h('li', 'rc-person', list, p.name + (p.id === room.hostId ? ' · host' : ''));
    if (room.peers.size < 1) h('p', 'rc-wait', box, 'Waiting for someone to join');
    if (full) h('p', 'rc-full', box, 'This room is full.');
    const sw = h('label', 'rc-fair', box);
    const cb = h('input', '', sw);
    cb.type = 'checkbox';
    cb.setAttribute('role', 'switch');
    cb.checked = choice.fair;
    cb.addEventListener('change', () => choose({ fair: cb.checked }));
    h('span', '', sw, 'Fair for every age');
    h('p', 'rc-hint', box, "Each bar runs against that player's own best.");
  }
  let full = false;

  async function copyLink(): Promise<void> {
    if (!room) return;
    const url = win.location.href;
    const sent = optional<Promise<unknown>>('PimShare', 'send', {
      title: 'Race me in Sprint', text: 'Room ' + room.code + ' on kernwell.', url, kind: 'invite',
      copied: 'Room link copied.', copiedBody: 'Send it to whoever you want to race.',
    });
    if (sent) {
      await sent;
      return;
    }
    try {
      await win.navigator.clipboard.writeText(url);
      say('Room link copied.', 'Send it to whoever you want to race.', 3200);
    } catch {
      say("That didn't copy.", url, 3200);
    }
  }

  function setAddress(code: string | null): void {
    try {
      const u = new URL(win.location.href);
      if (code) u.searchParams.set('room', codeParam(code));
      else u.searchParams.delete('room');
      u.hash = code ? 'sprint' : u.hash;
      win.history.replaceState(win.history.state, '', u.pathname + u.search + u.hash);
    } catch { /* the address stays */ }
  }

  function joinRoom(code: string, host: boolean): void {
    leaveRoom();
    full = false;
    room = new Room({
      code,
      id: myId,
      me,
      kind: () => (choice.with === 'both' ? 'both' : 'people'),
      now: () => api.now(),
      norm,
      onMessage: receive,
      onPeople: () => {
        drawWho();
        if (racing) paintBars();
      },
      setInterval: (fn, ms) => win.setInterval(fn, ms),
      clearInterval: (id) => win.clearInterval(id),
    }, host);
    setAddress(code);
    drawWho();
  }

  function leaveRoom(): void {
    if (!room) return;
    room.leave();
    room = null;
    lastStart = null;
    setAddress(null);
  }
  win.addEventListener('pagehide', () => room?.leave());

  // ---- messages ----
  function receive(m: Message): void {
    if (m.type === 'start') {
      const inIt = m.people.some((p) => p.id === myId);
      if (!inIt) {
        full = true;
        drawWho();
        return;
      }
      full = false;
      lastStart = { seed: m.seed, people: m.people, cpus: m.cpus, kind: m.kind, fair: m.fair, host: m.from, got: api.now() };
      if (waiting && api.live()) {
        waiting = false;
        begin(lastStart);
      } else if (arcade.current === 'sprint' && !racing && !api.live()) {
        win.setTimeout(() => {
          if (!racing && !api.live() && arcade.current === 'sprint') api.start();
        }, 30);
      }
      return;
    }
    if (m.type === 'prog') {
      const r = race?.racers.find((x) => x.id === m.id && x.kind === 'person' && !x.me);
      if (r) {
        r.c = m.c;
        r.w = m.w;
      }
      return;
    }
    if (m.type === 'again') {
      if (room?.isHost) say(room.peers.get(m.from)?.name + ' wants a rematch.', 'Press Play again to start it.', 3200);
      return;
    }
    if (m.type === 'cheer') {
      if (m.to === myId) say(m.name + ' cheered for you.', 'Keep going.', 2600);
    }
  }

  // ---- a race ----
  interface Race {
    a: GameApi;
    seed: number;
    words: string[];
    racers: Racer[];
    fair: boolean;
    inRoom: boolean;
    t0: number;
    at: number;
    right: number;
    chars: number;
    wrongs: number;
    gaps: number[];
    lastInput: number;
    leader: string;
    wire: boolean;
    nail: boolean;
    recorded: number;
    lastAt15: boolean;
    rows: Map<string, HTMLElement>;
    line: HTMLElement;
    bars: HTMLElement;
    ended: boolean;
    /** my characters when the time ran out */
    finalC: number;
  }
  let race: Race | null = null;

  function start(a: GameApi): void {
    racing = false;
    waiting = false;
    resEl.hidden = true;
    a.stage.classList.add('rc-on');
    const mode = modeOf(choice);
    const line = h('div', 'rc-msg', a.play);
    const msg = (text: string): void => {
      line.textContent = text;
    };
    a.set({ stop: () => stopRace() });
    if (mode === 'cpu1' || mode === 'cpu5') {
      const s0 = raceSeed(Date.now(), myId);
      const n = mode === 'cpu1' ? 1 : 5;
      const cpus: CpuSeat[] = [];
      for (let k = 0; k < n; k++) {
        const s = cpuSeat(s0, k, choice.belt);
        cpus.push({ ...s, wpm: BELTS[s.belt].wpm });
      }
      begin({ seed: s0, people: [], cpus, kind: 'people', fair: false, host: myId, got: a.now() });
      return;
    }
    if (!room) {
      msg('Make a room or join one above, then start.');
      return;
    }
    if (room.isHost) {
      const others = [...room.peers.values()].slice(0, MAX_PEOPLE - 1);
      if (mode === 'people' && others.length < 1) {
        msg('Waiting for someone to join. Share the room link.');
        return;
      }
      const s0 = raceSeed(Date.now(), myId);
      const people: Person[] = [me(), ...others].map((p) => ({ id: p.id, name: p.name, host: p.id === myId, best: p.best, ...(p.av !== undefined ? { av: p.av } : {}) }));
      const cpus: CpuSeat[] = [];
      if (mode === 'both') {
        for (let k = 0; k < Math.max(0, 4 - people.length); k++) {
          const s = cpuSeat(s0, k, choice.belt);
          cpus.push({ ...s, wpm: BELTS[s.belt].wpm });
        }
      }
      const sent = { type: 'start', seed: s0, people, cpus, kind: mode === 'both' ? 'both' : 'people', fair: choice.fair };
      room.send(sent);
      // This screen races exactly what the others received.
      const own = checkMessage({ ...sent, from: myId }, norm());
      optional('PimStickers', 'flag', 'host');
      if (own && own.type === 'start') begin({ seed: own.seed, people: own.people, cpus: own.cpus, kind: own.kind, fair: own.fair, host: myId, got: a.now() });
      return;
    }
    if (lastStart && a.now() - lastStart.got <= 2000) {
      begin(lastStart);
      return;
    }
    waiting = true;
    msg(full ? 'This room is full.' : 'Ready. The race starts when the host starts it.');
  }

  function begin(s: Start): void {
    const a = api;
    if (!a.live()) return;
    lastStart = null;
    racing = true;
    guestAsked = false;
    a.play.replaceChildren();
    const words = raceWords(s.seed, a.words);
    const racers: Racer[] = [{ id: myId, name: 'You', me: true, kind: 'person', best: myBest(), c: 0, w: 0, av: myFace(), places: [] }];
    for (const p of s.people) if (p.id !== myId) racers.push({ id: p.id, name: p.name, me: false, kind: 'person', best: p.best, c: 0, w: 0, av: p.av, places: [] });
    for (const c of s.cpus) {
      const b = BELTS[c.belt];
      const pl = plan({ belt: c.belt, wpm: c.wpm, seed: c.seed, words });
      racers.push({ id: c.id, name: 'Computer, ' + b.name, me: false, kind: 'cpu', best: pl.wpm, c: 0, w: 0, belt: c.belt, wpm: c.wpm, seed: c.seed, plan: pl, places: [] });
    }
    const mine = s.people.find((p) => p.id === myId);
    if (mine) racers[0].best = mine.best;
    const line = h('div', 'ar-line rc-line', a.play);
    const bars = h('ol', 'rc-bars', a.play);
    bars.setAttribute('aria-label', 'Standings');
    race = {
      a, seed: s.seed, words, racers, fair: s.fair, inRoom: !!room && s.people.length > 1, t0: -1, at: 0, right: 0, chars: 0, wrongs: 0,
      gaps: [], lastInput: -1, leader: '', wire: true, nail: false, recorded: -1, lastAt15: false, rows: new Map(), line, bars, ended: false, finalC: 0,
    };
    root.dataset.race = 'count';
    paintLine();
    paintBars();
    const fx = (win as Window & { PimFX?: { countdown?: (el: HTMLElement, o: object) => Promise<void> } }).PimFX;
    const go = (): void => {
      if (!race || !a.live()) return;
      race.t0 = a.now();
      root.dataset.race = 'on';
      a.box.value = '';
      a.box.focus({ preventScroll: true });
      a.timer(win.setInterval(tick, 120));
      if (race.inRoom) a.timer(win.setInterval(() => sendProg(false), 300));
      doc.dispatchEvent(new CustomEvent('kernwell:race', { detail: { phase: 'go', seed: s.seed, t0: race.t0 } }));
    };
    const ready = fx && typeof fx.countdown === 'function' ? fx.countdown(a.stage, { from: 3, beat: BEAT_MS, go: 'go.' }) : Promise.resolve();
    void ready.then(go, go);
    a.set({
      input: (value, e) => input(value, e),
      stop: () => stopRace(),
      redraw: () => paintLine(),
    });
  }
  const root = api.root;

  function stopRace(): void {
    racing = false;
    waiting = false;
    api.stage.classList.remove('rc-on');
    delete root.dataset.race;
    if (race && !race.ended) race = null;
  }

  const elapsed = (): number => (race && race.t0 >= 0 ? Math.min(RACE_MS, api.now() - race.t0) : 0);

  /** my correct characters, counting a correctly typed beginning of the current word */
  function myChars(): number {
    if (!race) return 0;
    const typed = api.box.value;
    const cur = race.words[race.at] ?? '';
    return race.chars + (typed && cur.startsWith(typed) ? Array.from(typed).length : 0);
  }

  function input(value: string, e: Event): void {
    if (!race || race.t0 < 0 || race.ended) {
      api.box.value = '';
      return;
    }
    const t = typeof e.timeStamp === 'number' ? e.timeStamp : api.now();
    if (race.lastInput >= 0) race.gaps.push(Math.min(1500, Math.max(0, t - race.lastInput)));
    race.lastInput = t;
    if (/\s$/.test(value)) {
      const w = value.trim();
      api.box.value = '';
      if (w !== '') {
        const want = race.words[race.at] ?? '';
        const ok = w === want;
        if (ok) {
          race.right++;
          race.chars += Array.from(want).length + 1;
          api.setScore(race.right);
          if (race.right % 10 === 0) optional('PimFX', 'wave', race.line);
        } else {
          race.wrongs++;
          api.shake();
        }
        api.rec('word', { ok, len: Array.from(want).length });
        race.at++;
      }
    }
    race.racers[0].c = myChars();
    race.racers[0].w = race.right;
    paintLine();
  }

  function paintLine(): void {
    if (!race) return;
    const typed = api.box.value;
    const next = race.words.slice(race.at, race.at + 8);
    race.line.innerHTML = next.map((w, i) => {
      const wrong = i === 0 && typed !== '' && !w.startsWith(typed);
      const n = i === 0 && w.startsWith(typed) ? Array.from(typed).length : 0;
      const done = Array.from(w).slice(0, n).join('');
      const rest = Array.from(w).slice(n).join('');
      const inner = i === 0 ? (done ? `<span class="ar-hit">${api.W(done)}</span>` : '') + (rest ? `<span class="ar-rest">${api.W(rest)}</span>` : '') : api.W(w);
      return `<span class="ar-w${i === 0 ? ' cur' : ''}${wrong ? ' wrong' : ''}">${inner}</span>`;
    }).join(' ');
    api.showTyped(typed, typed !== '' && !(race.words[race.at] ?? '').startsWith(typed));
  }

  const wpmAt = (r: Racer, ms: number): number => (ms < 1500 ? 0 : Math.round(r.c / 5 / (ms / 60000)));

  function update(ms: number): Racer[] {
    const r = race!;
    for (const x of r.racers) if (x.plan) x.c = x.plan.at(ms);
    if (!r.ended) r.racers[0].c = myChars();
    return standings(r.racers, ms, r.fair);
  }

  function paintBars(): void {
    if (!race) return;
    const r = race;
    const ms = elapsed();
    const order = update(ms);
    const shown = shownRows(order);
    const lead = order[0];
    const top = Math.max(1e-9, valueOf(lead, ms, r.fair)) * 1.08;
    const keep = new Set(shown.map((x) => x.id));
    for (const [id, row] of r.rows) if (!keep.has(id)) {
      row.remove();
      r.rows.delete(id);
    }
    shown.forEach((x, i) => {
      let row = r.rows.get(x.id);
      if (!row) {
        row = h('li', 'rc-bar' + (x.me ? ' me' : '') + (x.kind === 'cpu' ? ' cpu' : ''), r.bars);
        row.dataset.id = x.id;
        h('span', 'rc-name', row, x.name);
        const track = h('span', 'rc-track', row);
        h('i', 'rc-fill', track);
        h('span', 'rc-val', row);
        r.rows.set(x.id, row);
      }
      row.style.transform = `translateY(${i * 34}px)`;
      row.dataset.place = String(order.indexOf(x) + 1);
      const v = valueOf(x, ms, r.fair);
      (row.querySelector('.rc-fill') as HTMLElement).style.width = Math.min(100, (v / top) * 100).toFixed(1) + '%';
      (row.querySelector('.rc-val') as HTMLElement).textContent = r.fair ? Math.round(v * 100) + '%' : String(wpmAt(x, ms));
      row.classList.toggle('lead', ms >= 1500 && x === lead);
    });
    r.bars.style.height = shown.length * 34 + 'px';
  }

  function tick(): void {
    if (!race || race.t0 < 0 || race.ended) return;
    const r = race;
    const ms = elapsed();
    const order = update(ms);
    const lead = order[0];
    if (ms >= 1500 && lead.id !== r.leader) {
      if (r.leader) {
        const row = r.rows.get(lead.id);
        if (row && !api.still?.matches && typeof row.animate === 'function') {
          row.animate([{ scale: '1' }, { scale: '1.04' }, { scale: '1' }], { duration: 420, easing: 'ease-out' });
        }
        if (lead.me && ms >= RACE_MS - 5000) r.nail = true;
      }
      r.leader = lead.id;
    }
    if (ms >= 3000 && !lead.me) r.wire = false;
    const sec = Math.floor(ms / 1000);
    while (r.recorded < sec) {
      r.recorded++;
      order.forEach((x, i) => {
        x.places[r.recorded] = i + 1;
      });
      if (r.recorded === 15) r.lastAt15 = order[order.length - 1].me;
    }
    api.setV3(String(Math.max(0, 30 - sec)));
    paintBars();
    if (ms >= RACE_MS) end();
  }

  function sendProg(final: boolean): void {
    if (!race || !room) return;
    room.send({ type: 'prog', id: myId, c: final ? race.finalC : myChars(), w: race.right, t: Math.round(elapsed()), ...(final ? { final: true } : {}) });
  }

  function end(): void {
    const r = race;
    if (!r || r.ended) return;
    r.ended = true;
    r.finalC = myChars();
    const others = r.racers.some((x) => x.kind === 'person' && !x.me);
    if (r.inRoom && others) {
      sendProg(true);
      h('div', 'rc-msg', api.play, 'Time. Waiting for the last words.');
      api.box.blur();
      api.timer(win.setTimeout(() => finish(r), 1200));
      return;
    }
    finish(r);
  }

  function finish(r: Race): void {
    const ms = RACE_MS;
    for (const x of r.racers) if (x.plan) x.c = x.plan.at(ms);
    r.racers[0].c = r.finalC;
    const order = standings(r.racers, ms, r.fair);
    const n = order.length;
    const place = order.findIndex((x) => x.me) + 1;
    const won = place === 1 && n > 1;
    const v1 = valueOf(order[0], ms, r.fair);
    const v2 = n > 1 ? valueOf(order[1], ms, r.fair) : 0;
    const margin = won && v1 > 0 ? ((v1 - v2) / v1) * 30 : 0;
    for (const x of r.racers) x.places[30] = order.indexOf(x) + 1;
    // Stickers, when the sticker helper is on the page.
    const st: string[] = [];
    if (n > 1) st.push('firstmatch');
    if (won) {
      for (const x of r.racers) if (x.belt) st.push('beat' + x.belt);
      if (margin < 0.5) st.push('photofinish');
      if (r.lastAt15 && n > 2) st.push('comeback');
      if (r.wire) st.push('frontrunner');
      if (r.nail) st.push('nailbiter');
    }
    const winsNow = won ? (Number(readText(store, WINS_KEY)) || 0) + 1 : 0;
    writeText(store, WINS_KEY, String(winsNow));
    if (winsNow >= 5) st.push('hotstreak');
    const people = r.racers.filter((x) => x.kind === 'person').length;
    if (people > 1 && r.wrongs === 0 && r.right >= 10) st.push('perfectround');
    if (n >= 8) st.push('fullroom');
    if (r.fair) st.push('fairplay');
    const gaps = r.gaps.slice(0, 140);
    if (gaps.length > 8) st.push('fingerprint');
    for (const s of new Set(st)) optional('PimStickers', 'flag', s);
    const label = raceLabel(place, n, r.right, r.chars);
    const a = r.a;
    const wasHost = !!room?.isHost;
    const inRoom = r.inRoom;
    race = null;
    racing = false;
    a.over(r.right, label);
    drawResult({ order, place, won, margin, n, fair: r.fair, gaps, inRoom, wasHost, racers: r.racers });
  }

  function drawResult(o: { order: Racer[]; place: number; won: boolean; margin: number; n: number; fair: boolean; gaps: number[]; inRoom: boolean; wasHost: boolean; racers: Racer[] }): void {
    resEl.replaceChildren();
    resEl.hidden = false;
    const head = h('h2', 'rc-place', resEl, o.won ? 'You won.' : o.n > 1 ? 'Place ' + o.place + ' of ' + o.n + '.' : 'Done.');
    head.tabIndex = -1;
    if (o.won) h('p', 'rc-margin', resEl, 'By ' + o.margin.toFixed(1) + ' seconds.');
    const pod = h('ol', 'rc-podium', resEl);
    pod.setAttribute('aria-label', 'Podium');
    o.order.forEach((x, i) => {
      const li = h('li', 'rc-pod' + (x.me ? ' me' : '') + (i < 3 ? ' p' + (i + 1) : ''), pod);
      li.dataset.id = x.id;
      h('span', 'rc-pod-place', li, String(i + 1));
      h('span', 'rc-pod-name', li, x.me ? 'You' : x.name);
      const pct = o.fair ? Math.round(valueOf(x, RACE_MS, true) * 100) + '% · ' : '';
      h('span', 'rc-pod-val', li, pct + Math.round(x.c / 5 / 0.5) + ' wpm');
    });
    if (o.n > 1) {
      const fig = h('figure', 'rc-replay', resEl);
      h('h3', '', fig, 'Place over time');
      const width = Math.max(320, Math.min(1200, resEl.clientWidth - 30));
      fig.insertAdjacentHTML('beforeend', placesChart(o.order.map((x) => ({ name: x.me ? 'You' : x.name, me: x.me, places: x.places })), width, esc));
      watchReplay(fig);
    }
    if (o.gaps.length > 8) {
      const fig = h('figure', 'rc-print', resEl);
      const inner = fingerprint(o.gaps);
      fig.insertAdjacentHTML('beforeend', `<svg class="rc-fp" viewBox="0 0 300 300" width="300" height="300" role="img" aria-label="Your rhythm fingerprint">${inner}</svg>`);
      const cap = h('figcaption', '', fig);
      h('strong', '', cap, 'Your rhythm fingerprint.');
      h('span', '', cap, ' One spoke a key; long spokes are pauses. Nobody else\'s looks like this.');
      optional('PimGameStats', 'tall', inner, { W: 300, H: 300 });
    }
    const acts = h('div', 'rc-acts', resEl);
    if (o.n > 1) {
      const again = h('button', 'btn', acts, 'Rematch');
      again.type = 'button';
      again.addEventListener('click', () => {
        optional('PimStickers', 'flag', 'rematch');
        if (room && o.inRoom && !room.isHost) {
          if (!guestAsked) room.send({ type: 'again', id: myId });
          guestAsked = true;
          again.textContent = 'Asked the host';
          again.disabled = true;
          return;
        }
        api.start();
      });
    }
    if (o.inRoom && room) {
      const cheer = h('button', 'btn', acts, 'Cheer everyone');
      cheer.type = 'button';
      cheer.addEventListener('click', () => {
        if (!room) return;
        for (const x of o.racers) if (x.kind === 'person' && !x.me) room.send({ type: 'cheer', to: x.id, name: myName() });
        optional('PimStickers', 'flag', 'cheer');
        cheer.textContent = 'Cheered';
        cheer.disabled = true;
      });
    }
  }

  function watchReplay(fig: HTMLElement): void {
    if (typeof IntersectionObserver !== 'function') return;
    let t = 0;
    const io = new IntersectionObserver((es) => {
      for (const e of es) {
        win.clearTimeout(t);
        if (e.isIntersecting) t = win.setTimeout(() => {
          optional('PimStickers', 'flag', 'replay');
          io.disconnect();
        }, 4200);
      }
    });
    io.observe(fig);
  }

  doc.addEventListener('kernwell:game', (e) => {
    if ((e as CustomEvent).detail !== 'sprint') resEl.hidden = true;
    drawWho();
  });

  arcade.register('sprint', {
    meta: arcade.GAMES.sprint,
    when: () => choice.count !== 'one',
    start,
  });

  // Opening "?room=CODE#sprint": a room with people, joined after 50 ms.
  try {
    const code = normCode(new URL(win.location.href).searchParams.get('room') ?? '');
    if (code) {
      if (choice.count !== 'room' || choice.with === 'computer') choice = { ...choice, count: 'room', with: choice.with === 'both' ? 'both' : 'people' };
      save();
      win.setTimeout(() => {
        if (!room) joinRoom(code, false);
      }, 50);
    }
  } catch { /* no room */ }
  drawWho();
  return { leave: leaveRoom, room: () => room };
}
