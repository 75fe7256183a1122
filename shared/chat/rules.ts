// Pim's answers: a question is matched against a fixed list of patterns, in
// order, and each answer is a short text with a few chips. Nothing here
// touches the page; the chat (chat.ts) shows the answers and runs the chips.

/** What a studio chip does; the chat runs it and answers with its text. */
export type StudioAct =
  | { act: 'go'; step: number; text: string }
  | { act: 'next' }
  | { act: 'proof' }
  | { act: 'versions' }
  | { act: 'mode'; text: string }
  | { act: 'motion' };

export interface Chip {
  label: string;
  /** an address to follow */
  href?: string;
  /** said before the address is followed (a fetch on the site) */
  line?: string;
  /** a question to ask */
  say?: string;
  /** an action in the studio */
  run?: StudioAct;
}

export interface Answer {
  rule: RuleName;
  text: string;
  chips: Chip[];
}

export interface Counts { total: number; drawn: number; built: number; todo: number }

export interface AskContext {
  /** the chat is on the studio page */
  studio: boolean;
  /** the page's name ("animation", "index", …) */
  page: string;
  /** in the desktop application, where accounts are closed */
  desktop: boolean;
  /** the studio's counts, when the engine answers them */
  counts: Counts | null;
  /** praises answered on this page so far */
  praise: number;
}

export type RuleName =
  | 'figma' | 'figmaFix' | 'praise' | 'fetch' | 'save' | 'download' | 'spacing' | 'belts'
  | 'sell' | 'motion' | 'next' | 'thanks' | 'tired' | 'whoami' | 'hello' | 'help' | 'unknown';

export const RULES: readonly (readonly [RuleName, RegExp])[] = [
  ['figma', /figma/i],
  ['praise', /good (dog|boy|girl|pup)|who.?s a good|you are$|good pim|love you|great job/i],
  ['fetch', /fetch|get me|bring|take me/i],
  ['save', /save|saved|lost|where.?s my|my work|my fonts|account|sign in|log ?in/i],
  ['download', /download|export|otf|ttf|woff|format|install|file/i],
  ['spacing', /spac|kern|gap|bearing/i],
  ['belts', /belt|mode|how long|minutes|hours|sketch|draft|foundry|time/i],
  ['sell', /licen|sell|price|money|market|earn|cost|free|ofl|publish/i],
  ['motion', /anim|motion|move|moving|kernwell\.js|script/i],
  ['next', /next|what now|what should/i],
  ['thanks', /thank|thx|\bty\b/i],
  ['tired', /tired|bored|hard|give up|quit|frustrat/i],
  ['whoami', /who are you|what are you|your name|are you a dog/i],
  ['hello', /^(hi|hello|hey|yo|sup)\b/i],
  ['help', /help|what can you|how do/i],
];
const FIGMA_FIX = /(not|n't|missing|can.?t|where)/i;

/** The longest question read; more is cut. */
export const QUESTION_MAX = 500;

export const PRAISE = [
  'Kind words. Spend them on your spacing.',
  'Praise is pleasant. Practice is useful. Choose the second.',
  'I accept. Now, the letter g.',
  'Enough. The lowercase is waiting.',
] as const;

export const NOT_HERE = 'That is not here right now. Ask me again from the studio.';
export const NEXT_DRAWN = 'Your next letter is on the pad. Begin when you are ready, not before.';
export const NEXT_NONE = 'Every letter has a drawing. Now we look at them together.';
export const PROOF_TEXT = 'The proof sheet. Every size, every letter. The small sizes do not lie.';
export const VERSIONS_TEXT = 'Your versions. Name this one and save it. What is saved can be returned to.';
export const MOTION_TEXT = 'The motion room. Your own letters, moving.';
export const DOWNLOAD_TEXT = 'The download. OTF for Figma, WOFF2 for the web.';

const ask = (label: string, say = label): Chip => ({ label, say });
const link = (label: string, href: string): Chip => ({ label, href });

export function starterChips(studio: boolean): Chip[] {
  return studio
    ? [ask('What should I do next?'), ask('Get it into Figma'), ask("Where's my work?")]
    : [ask('How long does it take?'), ask('Get it into Figma'), ask('Fetch a page')];
}

export const SITE_FETCH: readonly Chip[] = [
  { label: 'The studio', href: 'studio.html', line: 'The studio. Bring patience; the pens are provided.' },
  { label: 'The belts', href: 'index.html#practa', line: 'The belts. Choose by the time you have, not the time you wish you had.' },
  { label: 'Animation', href: 'animation.html', line: 'The animation room. Motion is timing, and timing is a kind of spacing.' },
  { label: 'Your fonts', href: 'fonts.html', line: 'Your fonts. Everything you have saved on this device.' },
  { label: 'The marketplace', href: 'marketplace.html', line: 'The marketplace. Fonts drawn by hand, and the licenses that go with them.' },
];

const nextLetter: Chip = { label: 'My next letter', run: { act: 'next' } };
const proofSheet: Chip = { label: 'The proof sheet', run: { act: 'proof' } };
const myVersions: Chip = { label: 'My versions', run: { act: 'versions' } };
const theDownload: Chip = { label: 'The download', run: { act: 'go', step: 13, text: DOWNLOAD_TEXT } };
const makeItMove: Chip = { label: 'Make it move', run: { act: 'motion' } };
export const STUDIO_FETCH: readonly Chip[] = [nextLetter, proofSheet, myVersions, theDownload, makeItMove];

/** The studio's first line, from its counts. */
export function studioGreeting(c: Counts | null): string {
  if (!c || !(c.total > 0)) return 'I am Pim. Ask me about any lesson, or ask me to fetch.';
  if (c.todo >= c.total) return 'Bow in. Draw your first letter. Wobbly is permitted.';
  if (c.todo > 0) return 'You came back. ' + Math.max(0, c.total - c.todo) + ' of ' + c.total + ' letters. Yesterday you drew a letter. Today, draw a better one.';
  return 'Every letter is drawn. That is a font. Now we make it a good one.';
}

/** Which rule a question falls under. */
export function ruleOf(question: string): RuleName {
  const q = question.slice(0, QUESTION_MAX);
  for (const [name, re] of RULES) {
    if (!re.test(q)) continue;
    if (name === 'figma') return FIGMA_FIX.test(q) ? 'figmaFix' : 'figma';
    return name;
  }
  return 'unknown';
}

/** The answer to a question (already trimmed and not empty). */
export function answer(question: string, ctx: AskContext): Answer {
  const rule = ruleOf(question);
  const { studio } = ctx;
  const studioLink = link('Open the studio', 'studio.html');
  const say = (text: string, chips: Chip[] = [], as: RuleName = rule): Answer => ({ rule: as, text, chips });
  switch (rule) {
    case 'hello':
      return say(studio ? studioGreeting(ctx.counts) : 'I am Pim. I keep the practa. Ask me how anything here works, or ask me to fetch a page.', starterChips(studio));
    case 'help':
      return help(studio);
    case 'figma':
      return say('Download the OTF, install it, restart Figma. Then return to practice.', [
        studio ? { label: 'Take me to the download', run: { act: 'go', step: 13, text: 'Here. Choose OTF.' } } : studioLink,
        ask("It's not showing up", 'my font is not showing up in figma'),
      ]);
    case 'figmaFix':
      return say('Three things. The font is installed, not only downloaded. Figma was fully quit and opened again. In the browser version, the Figma font helper is installed. One of the three is the answer.', [ask('Thank you', 'thanks')]);
    case 'download':
      return say('OTF and TTF install on a computer, for Figma, Word and everything else there. WOFF2 and WOFF set your font on a website. The studio\u2019s last step makes all four.',
        studio ? [{ label: 'Go to the download', run: { act: 'go', step: 13, text: 'There.' } }] : [studioLink, link('Compare plans', 'pricing.html')]);
    case 'spacing':
      return say('Spacing is not empty. It is where the reading happens. Set the room beside every letter first, starting with n and o. Kern only the pairs that still trouble you, like AV and To. Squint at a word: if the gaps look even, they are.',
        studio
          ? [
              { label: 'Open spacing', run: { act: 'go', step: 8, text: 'Spacing is open. Begin with n and o. The rest follow them.' } },
              { label: 'Open kerning', run: { act: 'go', step: 9, text: 'Kerning is open. Fix what troubles you and nothing more.' } },
            ]
          : [link('Learn in the studio', 'studio.html')]);
    case 'belts':
      return say('Four belts, by the time you have. White belt, Sketch: under five minutes. Green belt, Draft: half an hour. Brown belt, Studio: an afternoon. Black belt, Foundry: days. Move up when you are ready. Every drawing comes with you.',
        studio ? [{ label: 'Change my belt', run: { act: 'mode', text: 'The belts. Choose honestly.' } }] : [link('See the belts', 'index.html#practa')]);
    case 'sell':
      return say('Give your font away under the Open Font License, or sell it in the marketplace under one of its licenses. Each license says in plain words who may use the font, and how.',
        [link('The licenses', 'licenses.html'), link('The marketplace', 'marketplace.html')]);
    case 'motion':
      return say('Motion lives on screens, so it lives on the web. Make your letters write themselves on, rise, wave or change weight, then take it to your page with one script tag.',
        studio ? [makeItMove] : [ctx.page === 'animation' ? link('Try it below', '#play') : link('Show me', 'animation.html'), link('kernwell.js', 'library.html')]);
    case 'save': {
      const signIn = ctx.desktop ? '' : studio ? ' Sign in, and it follows you to every device.' : ' Sign in, and it follows you.';
      return studio
        ? say('Your work saves on this device as you draw. The pill at the top tells you when. To keep a moment, name a version.' + signIn, [link('Your fonts', 'fonts.html'), myVersions])
        : say('Your work saves on this device as you draw. Your fonts lists everything here.' + signIn, [link('Your fonts', 'fonts.html')]);
    }
    case 'fetch':
      return say('What shall I fetch?', (studio ? STUDIO_FETCH : SITE_FETCH).slice());
    case 'praise':
      return say(PRAISE[((ctx.praise % PRAISE.length) + PRAISE.length) % PRAISE.length], [studio ? ask("What's next?") : studioLink]);
    case 'thanks':
      return say('That is what the practa is for. Return tomorrow.');
    case 'tired':
      return say('Rest. A font is finished when nothing is left to fix, not when you are tired. It will be here.');
    case 'whoami':
      return say('I am Pim. I keep the practa. I teach the principles, sit with you through your first wobbly alphabet, and help you sell your font once it has earned it.', starterChips(studio));
    case 'next': {
      const c = ctx.counts;
      if (!c) return help(studio);
      if (c.todo > 0) return say(c.todo + (c.todo === 1 ? ' letter' : ' letters') + ' left to draw. One at a time. Shall I fetch the next?', [nextLetter]);
      return say('Every letter has a drawing. Close is not the same as done. Now spacing, then the download.', [
        { label: 'Open spacing', run: { act: 'go', step: 8, text: 'Spacing is open.' } },
        theDownload,
      ]);
    }
    default:
      return say('That I cannot answer, and I will not guess. Here is what I know well:', starterChips(studio), 'unknown');
  }
}

function help(studio: boolean): Answer {
  return { rule: 'help', text: 'I can explain any lesson, get your font into Figma, talk spacing, belts and licenses, and fetch what you need.', chips: starterChips(studio) };
}

/** The page's name: the last part of its address without ".html"; "index" when empty. */
export function pageName(pathname: string): string {
  const last = pathname.replace(/\/+$/, '').split('/').pop() ?? '';
  return last.replace(/\.html$/, '') || 'index';
}
