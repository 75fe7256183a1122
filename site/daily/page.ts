// The daily practice page: the tier, the quiz with its study gate, study (the
// glossary and the cards), the challenge cards, the ring, the streak and the
// week, zen, and sharing. Publishes PimDaily and PimDailyPicture. Without the
// bank, the motion engine or the page's daily section it does nothing.
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import '../../shared/motion/index';
import { iso, noonOf } from '../../shared/days/days';
import {
  DAILY_KEY, GOAL_KEY, MASTER_WEEK_KEY, PRACTICE_KEY, STUDY_KEY, TIER_KEY, TIERS,
  addPracticeMinutes, mergeChallenge, mondayOf, practiceMinutes, readDay, readDays, readGoal, readMasterWeek,
  readStudy, readTier, saveDay, saveGoal, saveStudy, saveTier,
  type DayRecord, type GoalId, type Slot, type TierKey,
} from '../../shared/daily/record';
import type { DailyBank, DailyChallenge, StudySet, StudyTerm } from '../../shared/daily/types';
import { stillQuery } from '../practice/helpers';
import {
  CATEGORY_NAME, QUIZ_LEN, VERDICTS, clock, counts, dailyNumber, dayChallenges, dayQuestions, daysLeftLine, inkDot,
  longDate, marksSvg, quizMarks, ring as ringOf, shareCard, shareText, slotMark, slotsShown, statusLine, streakOver,
  type CardMarks, type DayQuestion,
} from './day';

const SLOT_LABEL: Record<Slot, string> = {
  quick: 'Quick · about a minute',
  steady: 'Steady · 5 to 10 minutes',
  long: 'Long · 10 to 15 minutes or more',
  personal: 'For you',
  master: "Master's seal",
};
const LETTERS = ['a', 'b', 'c', 'd'];

type ZenApi = { start(o: { back?: string; onClose?: () => void }): void };
type StickersApi = { flag?(n: string): unknown };

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function button(text: string, cls = 'btn', run?: () => void): HTMLButtonElement {
  const b = el('button', cls, text);
  b.type = 'button';
  if (run) b.addEventListener('click', run);
  return b;
}

/** A guarded call of a helper's method on the window. */
function call(name: string, method: string, ...args: unknown[]): unknown {
  try {
    const o = (window as unknown as Record<string, Record<string, unknown> | undefined>)[name];
    const f = o?.[method];
    return typeof f === 'function' ? (f as (...a: unknown[]) => unknown).apply(o, args) : undefined;
  } catch {
    return undefined;
  }
}
const flag = (sticker: string): void => void call('PimStickers', 'flag', sticker);
const toast = (title: string, body?: string): void => void call('PimTip', 'toast', { title, body });

export function startDaily(): void {
  const bank = window.PIM_DAILY as DailyBank | undefined;
  const root = document.getElementById('daily');
  if (!bank || !bank.quiz || !bank.challenges || !root || !window.PimMotion) return;
  const studySet = window.PIM_STUDY as StudySet | undefined;
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T => document.getElementById(id) as T;

  const today = iso(Date.now());
  const no = dailyNumber(today, bank.epoch);
  const week = mondayOf(today);
  const qs: DayQuestion[] = dayQuestions(bank, no);
  const set = dayChallenges(bank, no, today);
  const zenSec = bank.zen?.sec ?? 300;
  const still = stillQuery();
  const reduced = (): boolean => !!still?.matches;

  let tier: TierKey = readTier();
  let goal: GoalId | null = readGoal();
  let day: DayRecord = loadDay();
  /** the question shown; after an answer it stays on it until "Next question" */
  let showing = Math.min(day.quiz.length, QUIZ_LEN - 1);
  let quizStart = 0;

  function loadDay(): DayRecord {
    const d = readDay(today);
    const mw = readMasterWeek();
    if (mw && mw.week === week) d.ch.master = mergeChallenge(d.ch.master, mw.rec);
    // A master's record from another week: this week's challenge starts afresh.
    else if (mw && d.ch.master) delete d.ch.master;
    return d;
  }
  function save(change: Partial<DayRecord> = day): void {
    day = saveDay(today, change);
    snap = null;
    const mw = readMasterWeek();
    if (mw && mw.week === week) day.ch.master = mergeChallenge(day.ch.master, mw.rec);
  }

  // The stored days and the calendar, read once per paint (the page's own
  // saves and other frames' writes drop it).
  let snap: { days: Record<string, DayRecord>; minutes: Map<string, number> } | null = null;
  const snapshot = (): { days: Record<string, DayRecord>; minutes: Map<string, number> } => {
    if (snap) return snap;
    const minutes = new Map<string, number>();
    try {
      const cal = JSON.parse(localStorage.getItem(PRACTICE_KEY) ?? '{}');
      if (cal && typeof cal === 'object' && !Array.isArray(cal)) {
        for (const k of Object.keys(cal)) {
          const m = cal[k]?.m;
          if (noonOf(k) !== null && typeof m === 'number' && Number.isFinite(m) && m > 0) minutes.set(k, m);
        }
      }
    } catch {
      /* a calendar that cannot be read adds no minutes */
    }
    snap = { days: readDays(), minutes };
    queueMicrotask(() => (snap = null));
    return snap;
  };
  const dayCounts = (date: string): boolean => {
    const { days, minutes } = snapshot();
    return counts(days[date], minutes.get(date) ?? 0, zenSec);
  };
  const countedDates = (): string[] => {
    const { days, minutes } = snapshot();
    const dates = new Set([...Object.keys(days), ...minutes.keys()]);
    return [...dates].filter((d) => counts(days[d], minutes.get(d) ?? 0, zenSec));
  };
  const streak = (): number => streakOver(countedDates(), Date.now());

  // ---- the eyebrow and the tier ----
  $('dyNo').textContent = `No. ${no}`;
  $('dyDate').textContent = longDate(today);

  const tierGroup = $('dyTier');
  const tierButtons = TIERS.map((key) => {
    const b = button(bank.tiers[key].name, '');
    b.setAttribute('role', 'radio');
    b.dataset.tier = key;
    b.addEventListener('click', () => chooseTier(key));
    tierGroup.append(b);
    return b;
  });
  tierGroup.addEventListener('keydown', (e) => {
    const step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const next = TIERS[(TIERS.indexOf(tier) + step + TIERS.length) % TIERS.length];
    chooseTier(next);
    tierButtons[TIERS.indexOf(next)].focus();
  });
  function paintTier(): void {
    tierButtons.forEach((b, i) => {
      const on = TIERS[i] === tier;
      b.setAttribute('aria-checked', String(on));
      b.tabIndex = on ? 0 : -1;
    });
    $('dyTierAbout').textContent = bank!.tiers[tier].about;
  }
  function chooseTier(key: TierKey): void {
    tier = key;
    saveTier(key);
    paintTier();
    paintCards();
    paintShare();
  }

  // ---- the quiz ----
  const studied = (): boolean => !!readStudy().days[today];
  const termsFor = (qid: string): StudyTerm[] => (studySet?.terms ?? []).filter((t) => t.q.includes(qid));
  const todaysTerms = (): StudyTerm[] => {
    const out: StudyTerm[] = [];
    for (const q of qs) for (const t of termsFor(q.id)) if (!out.includes(t)) out.push(t);
    return out;
  };
  const rightCount = (): number => quizMarks(day).filter((m) => m === true).length;
  const verdict = (): string => VERDICTS[rightCount()];
  const rightText = (q: DayQuestion): string => q.q[1][0].replace(/^The /, 'the ');

  function paintDots(): void {
    const dots = $('dyDots');
    dots.textContent = '';
    const marks = quizMarks(day);
    marks.forEach((m, i) => {
      const li = el('li');
      li.dataset.state = m === null ? 'open' : m ? 'right' : 'wrong';
      if (i === showing && day.quiz.length < QUIZ_LEN) li.setAttribute('aria-current', 'step');
      dots.append(li);
    });
    dots.setAttribute('aria-label', `${rightCount()} of ${day.quiz.length} answered right`);
  }

  function paintQuiz(): void {
    paintDots();
    const body = $('dyQuizBody');
    body.textContent = '';
    if (day.quiz.length >= QUIZ_LEN && showing >= QUIZ_LEN) {
      body.append(el('p', 'eyebrow', 'Quiz · done'), el('h2', 'dy-verdict', verdict()));
      body.append(el('p', 'muted', rightCount() === QUIZ_LEN ? 'Good. Now do it without looking so pleased.' : 'See which ones, and why.'));
      body.append(button('See the five', 'btn ink', openFive));
      return;
    }
    if (day.quiz.length === 0 && studySet && !studied() && !day.skipStudy) {
      const n = todaysTerms().length;
      body.append(el('p', 'eyebrow', 'Before the quiz · about two minutes'), el('h2', '', `Study today's ${n} terms first.`));
      body.append(el('p', 'muted', 'Every question today is taught by these. Read them, flip the cards, then answer.'));
      const row = el('div', 'dy-row');
      row.append(
        button('Study first', 'btn ink', () => openStudy({ group: 'today' })),
        button('Go to the quiz', 'btn', () => {
          day.skipStudy = true;
          save({ skipStudy: true });
          paintQuiz();
        }),
      );
      body.append(row);
      return;
    }
    const i = Math.min(showing, QUIZ_LEN - 1);
    const q = qs[i];
    if (!quizStart && day.quiz.length === 0) quizStart = Date.now();
    body.append(el('p', 'eyebrow dy-qno', `${i + 1} of 5 · ${CATEGORY_NAME[q.cat]}`));
    body.append(el('h2', 'dy-question', q.q[0]));
    const list = el('ol', 'dy-choices');
    const answered = i < day.quiz.length;
    q.order.forEach((choice, pos) => {
      const li = el('li');
      const b = button('', 'dy-choice');
      b.append(el('span', 'dy-letter', LETTERS[pos]), el('span', 'dy-ctext', q.q[1][choice]));
      b.dataset.choice = String(choice);
      if (answered) {
        b.disabled = true;
        if (choice === 0) b.dataset.mark = 'right';
        else if (day.quiz[i] === choice) b.dataset.mark = 'wrong';
      } else b.addEventListener('click', () => answer(i, choice));
      li.append(b);
      list.append(li);
    });
    body.append(list);
    if (!answered) return;
    const ok = day.quiz[i] === 0;
    const fb = el('div', 'dy-feedback');
    fb.append(el('p', 'dy-said', ok ? 'Right.' : `Not this one. It is ${rightText(q)}.`), el('p', 'muted', q.q[2]));
    const row = el('div', 'dy-row');
    row.append(button(i === QUIZ_LEN - 1 ? 'See the five' : 'Next question', 'btn ink', () => {
      showing = i + 1;
      if (i === QUIZ_LEN - 1) openFive();
      paintQuiz();
    }));
    const terms = termsFor(q.id);
    if (terms.length) row.append(button('Study this', 'btn', () => openStudy({ group: 'all', term: terms[0].id })));
    fb.append(row);
    body.append(fb);
  }

  function stampRight(i: number): void {
    const b = $('dyQuizBody').querySelector<HTMLElement>('.dy-choice[data-mark="right"]');
    if (!b) return;
    const seal = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    seal.setAttribute('class', 'dy-seal');
    seal.setAttribute('viewBox', '-20 -20 40 40');
    seal.setAttribute('aria-hidden', 'true');
    seal.innerHTML = `<path d="${inkDot(0, 0, 12, no * 10 + i)}"/><path class="dy-inkring" d="${inkDot(0, 0, 17, no * 10 + i + 5)}" fill="none" stroke="currentColor" stroke-width="1.6"/>`;
    b.append(seal);
    if (reduced() || typeof seal.animate !== 'function') return;
    seal.animate([{ transform: 'scale(1.8) rotate(-14deg)', opacity: 0 }, { transform: 'scale(1) rotate(0)', opacity: 1 }], { duration: 260, easing: 'cubic-bezier(.2,.8,.3,1.2)' });
    seal.querySelector('.dy-inkring')?.animate([{ transform: 'scale(.6)', opacity: 0.9 }, { transform: 'scale(1.25)', opacity: 0 }], { duration: 520, delay: 180, easing: 'ease-out' });
  }

  function answer(i: number, choice: number): void {
    if (i !== day.quiz.length) return;
    day.quiz = [...day.quiz, choice];
    if (day.quiz.length === QUIZ_LEN) {
      day.qok = qs.map((q, k) => ({ c: CATEGORY_NAME[q.cat], ok: day.quiz[k] === 0 }));
      addPracticeMinutes(quizStart ? (Date.now() - quizStart) / 60000 : 1, { date: today });
      snap = null;
    }
    save();
    showing = i;
    paintQuiz();
    if (choice === 0) stampRight(i);
    paintDay();
    paintShare();
    ($('dyQuizBody').querySelector('.dy-feedback .btn') as HTMLElement | null)?.focus();
  }

  function openFive(): void {
    const box = el('div', 'dy-five');
    const days = readDays();
    let right = 0;
    let answers = 0;
    let nDays = 0;
    const per: Record<string, [number, number]> = {};
    for (const d of Object.values(days)) {
      if (!d.qok || d.qok.length < QUIZ_LEN) continue;
      nDays++;
      for (const m of d.qok) {
        answers++;
        if (m.ok) right++;
        const p = (per[m.c] ??= [0, 0]);
        p[1]++;
        if (m.ok) p[0]++;
      }
    }
    const pct = (a: number, b: number): string => `${b ? Math.round((a / b) * 100) : 0}%`;
    const acc = el('p', 'dy-acc');
    acc.append(el('strong', '', pct(right, answers)), document.createTextNode(` right · ${answers} ${answers === 1 ? 'answer' : 'answers'} over ${nDays} ${nDays === 1 ? 'day' : 'days'}`));
    const cats = el('ul', 'dy-cats');
    for (const name of Object.values(CATEGORY_NAME)) {
      const p = per[name];
      if (p) cats.append(el('li', '', `${name} ${pct(p[0], p[1])}`));
    }
    const list = el('ol', 'dy-five-list');
    qs.forEach((q, i) => {
      const ok = day.quiz[i] === 0;
      const li = el('li');
      li.dataset.state = i < day.quiz.length ? (ok ? 'right' : 'wrong') : 'open';
      li.append(el('p', 'dy-five-q', q.q[0]), el('p', 'dy-five-a', `${i < day.quiz.length ? (ok ? 'Right: ' : 'Wrong. The answer: ') : 'The answer: '}${q.q[1][0]}`), el('p', 'muted', q.q[2]));
      list.append(li);
    });
    box.append(acc, cats, list);
    const title = `Today's five · ${verdict().replace(/\.$/, '').toLowerCase()}`;
    if (window.PimSheet) window.PimSheet.open({ title, node: box });
  }

  // ---- study ----
  interface StudyState { group: string; find: string; mode: 'glossary' | 'cards'; term?: string }
  let st: StudyState = { group: 'today', find: '', mode: 'glossary' };
  let deck: StudyTerm[] = [];
  let doneCards = 0;
  let againSet = new Set<string>();
  const studyBox = el('div', 'dy-study');

  const groupTerms = (g: string): StudyTerm[] => (g === 'today' ? todaysTerms() : g === 'all' ? [...(studySet?.terms ?? [])] : (studySet?.terms ?? []).filter((t) => t.g === g));
  function dealCards(): void {
    deck = groupTerms(st.group);
    for (let i = deck.length - 1; i > 0; i--) {
      const j = Math.floor(Math.random() * (i + 1));
      [deck[i], deck[j]] = [deck[j], deck[i]];
    }
    doneCards = 0;
    againSet = new Set();
  }
  function markStudied(): void {
    saveStudy({ days: { [today]: 1 } });
    if (day.quiz.length === 0) paintQuiz();
  }

  function paintStudy(): void {
    studyBox.textContent = '';
    const known = readStudy().known;
    const tabs = el('div', 'seg dy-groups');
    tabs.setAttribute('role', 'tablist');
    tabs.setAttribute('aria-label', 'Groups');
    const groups: Array<[string, string]> = [['today', 'Today'], ...(studySet?.groups ?? []).map((g): [string, string] => [g, g]), ['all', 'All']];
    for (const [key, name] of groups) {
      const b = button(name, '', () => {
        st = { ...st, group: key, term: undefined };
        if (st.mode === 'cards') dealCards();
        paintStudy();
      });
      b.setAttribute('role', 'tab');
      b.setAttribute('aria-selected', String(st.group === key));
      tabs.append(b);
    }
    const modes = el('div', 'dy-row');
    const gl = button('Glossary', st.mode === 'glossary' ? 'btn ink' : 'btn', () => {
      st.mode = 'glossary';
      paintStudy();
    });
    const cd = button('Cards', st.mode === 'cards' ? 'btn ink' : 'btn', () => {
      st.mode = 'cards';
      dealCards();
      paintStudy();
    });
    modes.append(gl, cd);
    studyBox.append(tabs, modes);
    if (st.mode === 'glossary') paintGlossary(known);
    else paintCardsDeck(known);
  }

  function paintGlossary(known: Record<string, number>): void {
    const find = el('input', 'input dy-find');
    find.type = 'search';
    find.placeholder = 'Search the glossary';
    find.setAttribute('aria-label', 'Search the glossary');
    find.value = st.find;
    const count = el('p', 'muted dy-count');
    const list = el('dl', 'dy-gloss');
    const fill = (): void => {
      const needle = st.find.trim().toLowerCase();
      const terms = groupTerms(st.group)
        .filter((t) => `${t.term} ${t.def}`.toLowerCase().includes(needle))
        .sort((a, b) => a.term.toLowerCase().localeCompare(b.term.toLowerCase()));
      list.textContent = '';
      count.textContent = terms.length ? `${terms.length} ${terms.length === 1 ? 'term' : 'terms'}` : 'Nothing matches. Try another word.';
      for (const t of terms) {
        const div = el('div', 'dy-term');
        div.id = `term-${t.id}`;
        if (t.id === st.term) div.dataset.on = 'true';
        div.append(el('dt', '', t.term), el('dd', 'dy-tg', `${t.g}${known[t.id] ? ' · known' : ''}`), el('dd', '', t.def));
        list.append(div);
      }
    };
    find.addEventListener('input', () => {
      st.find = find.value;
      fill();
    });
    fill();
    studyBox.append(find, count, list);
    if (st.term) requestAnimationFrame(() => document.getElementById(`term-${st.term}`)?.scrollIntoView({ block: 'center' }));
  }

  function paintCardsDeck(known: Record<string, number>): void {
    const wrap = el('div', 'dy-deck');
    if (!deck.length) {
      const total = groupTerms(st.group).length;
      wrap.append(el('p', 'dy-end', total ? `All ${doneCards} cards, done.` : 'No cards here.'));
      const row = el('div', 'dy-row');
      row.append(button('Go again', 'btn', () => {
        dealCards();
        paintStudy();
      }), button('To the quiz', 'btn ink', () => window.PimSheet?.close()));
      wrap.append(row);
      studyBox.append(wrap);
      return;
    }
    const t = deck[0];
    const progress = el('p', 'muted dy-progress', `Card ${doneCards + 1} of ${doneCards + deck.length}${againSet.size ? ` · ${againSet.size} to see again` : ''}`);
    const card = button('', 'dy-flash');
    card.append(el('span', 'dy-flash-term', t.term), el('span', 'dy-tg', `${t.g}${known[t.id] ? ' · known' : ''}`));
    const back = el('div', 'dy-flash-back');
    back.hidden = true;
    back.append(el('p', '', t.def));
    const row = el('div', 'dy-row');
    const again = button('Again', 'btn', () => step(false));
    const got = button('Got it', 'btn ink', () => step(true));
    row.append(again, got);
    back.append(row);
    const turn = (): void => {
      back.hidden = false;
      card.setAttribute('aria-expanded', 'true');
      got.focus();
    };
    card.setAttribute('aria-expanded', 'false');
    card.addEventListener('click', turn);
    wrap.append(progress, card, back);
    wrap.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowRight' && !back.hidden) step(true);
      else if (e.key === 'ArrowLeft' && !back.hidden) step(false);
      else return;
      e.preventDefault();
    });
    studyBox.append(wrap);
    requestAnimationFrame(() => card.focus());

    function step(ok: boolean): void {
      const cur = deck.shift() as StudyTerm;
      if (ok) {
        saveStudy({ known: { [cur.id]: Date.now() } });
        doneCards++;
      } else {
        againSet.add(cur.id);
        deck.splice(Math.min(3, deck.length), 0, cur);
      }
      if (!deck.length && st.group === 'today') markStudied();
      paintStudy();
    }
  }

  function openStudy(opts: { group: string; term?: string }): void {
    st = { group: opts.group, find: '', mode: 'glossary', term: opts.term };
    paintStudy();
    if (!window.PimSheet) return;
    window.PimSheet.open({
      title: 'Study',
      node: studyBox,
      onClose: () => {
        if (st.group === 'today' && st.mode === 'glossary') markStudied();
      },
    });
  }

  // ---- the challenge cards ----
  const runner = (): boolean => !!window.PimChallengeRunner && typeof window.PimChallengeRunner.open === 'function';
  const challengeOf = (slot: Slot): DailyChallenge | null => (slot === 'personal' ? (goal ? bank.challenges.personal[goal] ?? null : null) : set[slot]);
  const tierOf = (slot: Slot): TierKey => (slot === 'master' ? 'master' : tier);

  function stillOf(c: DailyChallenge): string {
    try {
      const M = window.PimMotion!;
      return M.still(M.layout(c.text, M.houseSource(c.font)));
    } catch {
      return '';
    }
  }

  function run(c: DailyChallenge, slot: Slot): void {
    if (!runner()) return;
    window.PimChallengeRunner!.open(c, slot, {
      tier: tierOf(slot),
      onDone: () => {
        day = loadDay();
        repaint();
      },
    });
  }

  function paintCards(): void {
    const grid = $('dyCards');
    grid.textContent = '';
    $('dyRunnerNote').hidden = runner();
    for (const slot of ['quick', 'steady', 'long', 'personal', 'master'] as Slot[]) {
      const c = challengeOf(slot);
      const t = bank!.tiers[tierOf(slot)];
      const card = el('article', 'card dy-ch');
      card.dataset.slot = slot;
      card.append(el('p', 'eyebrow', SLOT_LABEL[slot]));
      if (slot === 'personal') {
        const chips = el('div', 'dy-goals');
        chips.setAttribute('role', 'group');
        chips.setAttribute('aria-label', 'Your goal');
        for (const g of bank!.goals) {
          const b = button(g.name, 'chip', () => {
            goal = g.id;
            saveGoal(g.id);
            paintCards();
            paintShare();
          });
          b.title = g.about;
          b.setAttribute('aria-pressed', String(goal === g.id));
          chips.append(b);
        }
        const gname = goal ? bank!.goals.find((g) => g.id === goal)?.name : null;
        card.append(chips, el('p', 'muted dy-goal-line', gname ? `Your goal: ${gname.toLowerCase()}. Change it any time.` : 'Pick a goal and today\'s practice adds one challenge for it.'));
      }
      if (c) {
        card.append(el('h3', 'dy-ch-title', c.title), el('p', 'muted', c.how));
        const pic = el('div', 'dy-still');
        pic.setAttribute('aria-hidden', 'true');
        pic.innerHTML = stillOf(c);
        card.append(pic);
        const line = el('p', 'dy-ch-line', `${clock(Math.round(c.sec * t.time))} · ${t.target}% to pass · ${t.name}`);
        card.append(line);
        if (slot === 'master') {
          if (c.history) card.append(el('p', 'muted dy-history', c.history));
          card.append(el('p', 'dy-left', daysLeftLine(today)));
        }
        const r = day.ch[slot];
        if (r && r.tries > 0) {
          const passed = r.pass && r.passTier ? `Passed at ${bank!.tiers[r.passTier].name}` : 'Best so far';
          card.append(el('p', 'dy-after', `${r.best}% · ${passed} · ${r.tries} ${r.tries === 1 ? 'try' : 'tries'}${r.tries > 1 ? ` · average ${r.avg}%` : ''}`));
        }
        const b = button(r && r.tries > 0 ? (r.pass ? 'Again' : 'Try again') : 'Begin', 'btn ink dy-go', () => run(c, slot));
        b.disabled = !runner();
        card.append(b);
      }
      grid.append(card);
    }
  }

  // ---- the ring, the ways and the week ----
  function paintDay(): void {
    snap = null;
    const minutes = practiceMinutes(today);
    const r = ringOf(day, minutes, zenSec);
    const s = streak();
    const arcs = [r.quiz, r.challenge, r.time];
    const radii = [54, 42, 30];
    const arc = (share: number, rad: number): string => {
      const len = 2 * Math.PI * rad;
      const track = `<circle class="dy-track" r="${rad}"/>`;
      // An empty arc draws nothing (a round cap would leave a dot).
      return share > 0 ? `${track}<circle class="dy-arc" r="${rad}" stroke-dasharray="${(len * share).toFixed(2)} ${len.toFixed(2)}" transform="rotate(-90)"/>` : track;
    };
    const ringEl = $('dyRing');
    ringEl.dataset.done = String(r.done);
    ringEl.dataset.arcs = arcs.map((a) => a.toFixed(2)).join(' ');
    ringEl.innerHTML =
      `<svg viewBox="-64 -64 128 128" aria-hidden="true">${arcs.map((a, i) => arc(a, radii[i])).join('')}</svg>` +
      `<span class="dy-streak"><b>${s}</b><small>${s === 1 ? 'day in a row' : 'days in a row'}</small></span>`;
    ringEl.setAttribute('aria-label', `Today: quiz ${day.quiz.length} of 5, ${r.challenge ? 'a challenge tried' : 'no challenge yet'}. ${s} ${s === 1 ? 'day' : 'days'} in a row.`);
    $('dyStatus').textContent = statusLine(day, minutes, zenSec);
    const ways = $('dyWays');
    ways.textContent = '';
    const met = [day.quiz.length >= QUIZ_LEN && r.challenge === 1, minutes >= 10, day.zen >= zenSec];
    ['The quiz and one challenge', 'Or 10 minutes in the studio', 'Or 5 minutes of zen'].forEach((t, i) => {
      const li = el('li', '', t);
      li.dataset.met = String(met[i]);
      ways.append(li);
    });
    const strip = $('dyWeek');
    strip.textContent = '';
    let n = 0;
    const base = noonOf(today) as number;
    for (let k = 6; k >= 0; k--) {
      const d = new Date(base);
      d.setDate(d.getDate() - k);
      const date = iso(d);
      const ok = dayCounts(date);
      if (ok) n++;
      const li = el('li', '', d.toLocaleDateString('en-US', { weekday: 'narrow' }));
      li.dataset.date = date;
      li.dataset.counted = String(ok);
      if (k === 0) li.setAttribute('aria-current', 'date');
      li.title = `${longDate(date)}${ok ? ' · counted' : ''}`;
      strip.append(li);
    }
    $('dyWeekN').textContent = `${n} of 7`;
    $('dyZen').hidden = !(window as unknown as { PimZen?: ZenApi }).PimZen;
  }

  // ---- sharing ----
  const shownSlots = (): Slot[] => slotsShown(!!goal);
  const marksNow = (): CardMarks => ({ quiz: quizMarks(day), slots: shownSlots().map((s) => slotMark(day, s, tier)) });
  const textNow = (): string => {
    const m = marksNow();
    return shareText(no, m.quiz, m.slots, streak());
  };
  function paintShare(): void {
    const text = textNow();
    $('dyShareText').textContent = text;
    $('dyShareCard').innerHTML = shareCard(no, marksNow(), streak(), text);
    $('dyShare').hidden = typeof navigator.share !== 'function';
    $('dyPicture').hidden = !window.PimCard;
  }
  const copyBtn = $<HTMLButtonElement>('dyCopy');
  copyBtn.addEventListener('click', async () => {
    const text = textNow();
    try {
      if (window.PimShare) await window.PimShare.copy(text);
      else await navigator.clipboard.writeText(text);
    } catch {
      toast("The card didn't copy.", 'Select the text and copy it instead.');
      return;
    }
    copyBtn.textContent = 'Copied';
    setTimeout(() => (copyBtn.textContent = 'Copy'), 1600);
    flag('sharer');
    toast("Today's card is copied.", 'Paste it in a chat. The dots keep the answers secret.');
  });
  $('dyShare').addEventListener('click', async () => {
    const text = textNow();
    if (window.PimShare) {
      await window.PimShare.send({ title: `kernwell daily ${no}`, text, sent: `Daily ${no} is on its way.` });
      return;
    }
    try {
      await navigator.share({ title: `kernwell daily ${no}`, text });
    } catch {
      /* the person closed the share sheet */
    }
  });

  const picture = {
    svg(): string | null {
      const C = window.PimCard;
      if (!C) return null;
      const s = streak();
      const m = marksNow();
      const parts: string[] = [];
      parts.push(C.word('kernwell', 72, 56, 44).svg);
      parts.push(C.word(`daily ${no}`, 72, 132, 120).svg);
      const sw = C.word(String(s), 0, 132, 120);
      parts.push(C.word(String(s), 1128 - sw.w, 132, 120).svg);
      const label = s === 1 ? 'day in a row' : 'days in a row';
      const lw = C.word(label, 0, 268, 34);
      parts.push(C.word(label, 1128 - lw.w, 268, 34).svg);
      parts.push(C.word('quiz', 72, 338, 34).svg, C.word('challenges', 72, 448, 34).svg);
      parts.push(`<g color="#0a0a0a" fill="#0a0a0a">${marksSvg(m, no, { qx: 380, qy: 356, cx: 380, cy: 466, dx: 92, r: 28, stamp: 56, empty: 5, emptyOpacity: 0.35, ring: 5 })}</g>`);
      parts.push('<rect x="72" y="551" width="1056" height="2"/>');
      parts.push(C.word('kernwell.app/daily', 72, 570, 34).svg);
      return C.frame(1200, 630, parts.join(''));
    },
    async make(): Promise<void> {
      const C = window.PimCard;
      const svg = picture.svg();
      if (!C || !svg) return;
      try {
        const blob = await C.png(svg, 1200, 630);
        const name = `kernwell-daily-${no}.png`;
        const how = await C.share(blob, name, textNow());
        if (how === 'failed') throw new Error('failed');
        if (how === 'declined' || how === 'cancelled') return;
        flag('picture');
        toast('Picture ready.', `Daily ${no}, 1200 by 630, set in your house font.`);
      } catch {
        toast("The picture didn't draw.", 'Try again in a moment.');
      }
    },
  };
  window.PimDailyPicture = picture;
  $('dyPicture').addEventListener('click', () => void picture.make());

  // ---- zen ----
  $('dyZen').addEventListener('click', () => {
    const Z = (window as unknown as { PimZen?: ZenApi }).PimZen;
    Z?.start({ back: 'Back to today', onClose: () => repaint() });
  });
  document.addEventListener('kernwell:zen', () => {
    const stored = readDay(today);
    save({ zen: Math.max(day.zen, stored.zen) });
    repaint();
  });

  function repaint(): void {
    paintQuiz();
    paintCards();
    paintDay();
    paintShare();
  }

  // Another frame (a studio tab's zen, another daily page) changed the day.
  window.addEventListener('storage', (e) => {
    if (e.key === null || [DAILY_KEY, PRACTICE_KEY, MASTER_WEEK_KEY, STUDY_KEY].includes(e.key)) {
      day = loadDay();
      if (showing > day.quiz.length) showing = day.quiz.length;
      repaint();
    } else if (e.key === TIER_KEY || e.key === GOAL_KEY) {
      tier = readTier();
      goal = readGoal();
      paintTier();
      repaint();
    }
  });

  window.PimDaily = {
    run,
    bank,
    counted: dayCounts,
    streak,
    today,
    no,
  };

  if (day.quiz.length >= QUIZ_LEN) showing = QUIZ_LEN;
  paintTier();
  repaint();
  document.documentElement.dataset.daily = 'ready';
  try {
    performance.mark('daily-ring');
  } catch {
    /* marks are for measuring only */
  }
  root.dispatchEvent(new CustomEvent('kernwell:daily-ready', { bubbles: true }));
}

startDaily();
