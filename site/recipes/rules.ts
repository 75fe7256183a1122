// Answer rules: "when this happens, play that", in the attribute form
// "hover:heavy:near press:jump" (when:play, then who and how often).
import { has, quote } from './constants';
import type { KnownIds, NameOf, Often, ParsedRules, PimRulesApi, Rule, Who } from './types';

const WHEN: Readonly<Record<string, string>> = Object.freeze({
  hover: "it's pointed at",
  press: "it's pressed",
  click: "it's clicked",
  dbl: "it's double clicked",
  hold: "it's held down",
  drag: "it's dragged",
  focus: "it's reached with Tab",
  view: 'it comes into view',
  open: 'the page opens',
});

const KEYWAY: Readonly<Record<string, string>> = Object.freeze({
  hover: 'Tab to it',
  press: 'Enter or Space',
  click: 'Enter',
  dbl: 'Enter twice',
  hold: 'hold Space',
  drag: 'arrow keys',
  focus: 'it is the keyboard way',
});

const LEGACY: readonly string[] = Object.freeze(['hover', 'click', 'dblclick', 'context', 'drag', 'press', 'hold', 'scroll', 'focus', 'type']);
const WHO: readonly Who[] = Object.freeze(['all', 'near', 'one'] as Who[]);
const OFTEN: readonly Often[] = Object.freeze(['always', 'once'] as Often[]);
const MAX = 6;

const KEY_EVENT = /^key-([a-z0-9]|enter|space)$/;
const EVERY_EVENT = /^every-([2-9]|[1-5][0-9]|60)s$/;
const ID = /^[a-z][a-z0-9-]{2,31}$/;

export function isEvent(when: string): boolean {
  return has(WHEN, when) || KEY_EVENT.test(when) || EVERY_EVENT.test(when);
}

/** Whether a library has the id: ids or recipes in a list or set, a book by id, or a test. */
function knows(known: KnownIds | undefined, id: string): boolean {
  if (known === undefined || known === null) return true;
  if (typeof known === 'function') return known(id) === true;
  if (known instanceof Set && known.has(id)) return true;
  if (typeof (known as Iterable<unknown>)[Symbol.iterator] === 'function') {
    for (const k of known as Iterable<unknown>) if (k === id || (typeof k === 'object' && k !== null && (k as { id?: unknown }).id === id)) return true;
    return false;
  }
  return has(known, id);
}

/** Reads rule text against the ids a library has. */
function parse(text: unknown, known?: KnownIds): ParsedRules {
  const source = typeof text === 'string' ? text.trim().toLowerCase() : '';
  if (!source) return { rules: [], problems: [] };
  const words = source.split(/\s+/);
  if (words.length === 1 && !words[0].includes(':')) {
    const word = words[0];
    return LEGACY.includes(word)
      ? { rules: [], problems: [], legacy: word }
      : { rules: [], problems: [`${quote(word, 20)} isn't a rule. Write when:play, like press:jump.`] };
  }
  const rules: Rule[] = [];
  const problems: string[] = [];
  let full = false;
  for (const word of words) {
    const parts = word.split(':');
    if (parts.length < 2 || parts.length > 4) {
      problems.push(`${quote(word, 30)} is when:play, then who and how often if you like.`);
      continue;
    }
    const [when, play, who = 'all', often = 'always'] = parts;
    const before = problems.length;
    if (!isEvent(when)) problems.push(`${quote(when, 20)} isn't something a word can answer.`);
    if (!ID.test(play) || !knows(known, play)) problems.push(`There's no motion called ${quote(play, 32)} in kernwell.js.`);
    if (!(WHO as readonly string[]).includes(who)) problems.push('Who plays is all, near or one.');
    if (!(OFTEN as readonly string[]).includes(often)) problems.push('How often is always or once.');
    if (problems.length > before) continue;
    if (rules.some((r) => r.when === when)) {
      problems.push(`One rule per event: "${when}" has two.`);
      continue;
    }
    if (rules.length >= MAX) {
      if (!full) problems.push(`A word answers at most ${MAX} things.`);
      full = true;
      continue;
    }
    rules.push({ when, play, who: who as Who, often: often as Often });
  }
  return { rules, problems };
}

/** Rules written back as their attribute text. */
function text(rules: readonly Rule[]): string {
  if (!Array.isArray(rules)) return '';
  return rules
    .map((r) => {
      let s = `${r.when}:${r.play}`;
      if (r.often === 'once') s += `:${r.who ?? 'all'}:once`;
      else if (r.who && r.who !== 'all') s += `:${r.who}`;
      return s;
    })
    .join(' ');
}

/** How an event reads after "when ". */
function whenSay(when: string): string {
  if (typeof when !== 'string') return '';
  if (has(WHEN, when)) return WHEN[when];
  const key = KEY_EVENT.exec(when);
  if (key) return `${key[1] === 'enter' ? 'Enter' : key[1] === 'space' ? 'Space' : key[1]} is typed`;
  const every = EVERY_EVENT.exec(when);
  if (every) return `every ${every[1]} seconds`;
  return when;
}

const WHO_SAYS: Record<Who, string> = { all: 'every letter plays ', near: 'the letters near you play ', one: 'the nearest letter plays ' };

function nameFrom(nameOf: NameOf | undefined, id: string): string {
  let name: unknown;
  try {
    if (typeof nameOf === 'function') name = nameOf(id);
    else if (nameOf && has(nameOf, id)) {
      const entry = nameOf[id];
      name = typeof entry === 'object' && entry !== null ? (entry as { name?: unknown }).name : entry;
    }
  } catch {
    name = undefined;
  }
  return typeof name === 'string' && name ? name : id;
}

/** A rule in words: "when it's pressed, the letters near you play jump, once". */
function say(rule: Rule, nameOf?: NameOf): string {
  const event = whenSay(rule.when);
  const head = EVERY_EVENT.test(rule.when) ? event : `when ${event}`;
  const who = has(WHO_SAYS, rule.who) ? WHO_SAYS[rule.who] : WHO_SAYS.all;
  return `${head}, ${who}${nameFrom(nameOf, rule.play).toLowerCase()}${rule.often === 'once' ? ', once' : ''}`;
}

export const rules: PimRulesApi = Object.freeze({ parse, text, say, whenSay, KEYWAY, LEGACY, WHO, OFTEN, MAX, WHEN });
