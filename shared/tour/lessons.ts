// The lessons, in the order they are offered.
import type { Lesson, LessonStep } from './types';

const SAVED = { event: 'kernwell:saved' } as const;
const studio = (step: number, mode = 'studio'): string => `studio.html?mode=${mode}&step=${step}`;
const screen = (n: number): string => `.kstep[data-step="${n}"]`;
const read = (sel: string, title: string, text: string): LessonStep => ({ sel, title, text });

export const LESSONS: readonly Lesson[] = [
  { id: 'points-curves', title: 'Points, then curves', page: 'pen.html', practice: false, steps: [
    read('main', 'Points first', 'Every outline is a row of points. Place the corners before you think about curves.'),
    read('main', 'Then pull the handles', 'A curve is a point with handles. Short handles keep a bend tight; long ones let it breathe.'),
  ] },
  { id: 'first-letter', title: 'Draw your first letter', page: studio(4, 'sketch'), practice: true, steps: [
    read('#canvasBox', 'This is the frame', 'The lines show where letters sit: the baseline below, the cap height above.'),
    { sel: '#canvasBox', title: 'Draw one stroke', text: 'Press, drag and let go. Each stroke keeps the order you drew it in.', wait: SAVED },
    read('#fwd', 'Moving on', 'When every letter has ink, this button turns solid. Your practice copy is set aside after the lesson.'),
  ] },
  { id: 'stroke-order', title: 'Stroke order', page: studio(4, 'sketch'), practice: true, steps: [
    read('#lesson', 'How it is written', 'The panel shows each stroke numbered, in the order a pen would make it.'),
    { sel: '#canvasBox', title: 'Follow the numbers', text: 'Draw the strokes in the same order. Playback will show them back to you.', wait: SAVED },
  ] },
  { id: 'pick-style', title: 'Pick a style', page: studio(1), practice: true, steps: [
    read(screen(1), 'A starting point', 'A style sets the pen, the weight and the feel your letters start from.'),
    { sel: screen(1), title: 'Choose one', text: 'Pick the style closest to what you have in mind. You can change it later.', wait: { click: 'button, input, label' } },
  ] },
  { id: 'choose-characters', title: 'Choose the characters', page: studio(2), practice: true, steps: [
    read(screen(2), 'Sets of characters', 'Each set adds characters to draw. Start small: capitals and lowercase make a real font.'),
    { sel: screen(2), title: 'Switch a set', text: 'Turn a set on or off and watch the count change.', wait: { click: 'button, input, label' } },
  ] },
  { id: 'where-lines', title: 'Where the lines sit', page: studio(3), practice: true, flag: 'overshoot', steps: [
    read(screen(3), 'The lines', 'Ascender, cap height, x-height, baseline and descender hold every letter in place.'),
    read(screen(3), 'Overshoot', 'Round letters reach a little past the lines, or they look smaller than the flat ones.'),
    { sel: screen(3), title: 'Move a line', text: 'Nudge the x-height and watch the preview follow.', wait: { input: true } },
  ] },
  { id: 'draw-by-hand', title: 'Draw by hand', page: studio(4), practice: true, steps: [
    read('#canvasBox', 'The frame', 'Draw big and steady. The pen rounds your strokes into outlines.'),
    { sel: '#canvasBox', title: 'Draw a stroke', text: 'Draw one stroke of the letter on the frame.', wait: SAVED },
    read('#dStrip', 'Every letter', 'The strip lists the letters still to draw. Pick any one to jump to it.'),
  ] },
  { id: 'import-svg', title: 'Import SVG drawings', page: studio(5), practice: true, steps: [
    read(screen(5), 'Bring drawings in', 'Drop SVG files named after their character, or paste the code of one drawing.'),
    read(screen(5), 'Check before you keep', 'Each drawing is fitted to the lines. Look at it before you replace a hand-drawn letter.'),
  ] },
  { id: 'check-letters', title: 'Check your letters', page: studio(6), practice: true, steps: [
    read(screen(6), 'Side by side', 'Letters that share a shape should share a size. Look for the one that stands out.'),
    read(screen(6), 'Fix, then check again', 'Go back to draw any letter the check flags, then return here.'),
  ] },
  { id: 'unicode', title: 'Unicode', page: studio(7), practice: true, steps: [
    read(screen(7), 'Every character has a number', 'Unicode gives each character a code point, so your font types the right letter everywhere.'),
    read(screen(7), 'Add by code', 'Type a code point to add a character no set covers.'),
  ] },
  { id: 'spacing', title: 'Spacing', page: studio(8), practice: true, steps: [
    read(screen(8), 'Room around letters', 'Each letter has space on its left and right. Even spacing makes words read as one.'),
    { sel: screen(8), title: 'Adjust one side', text: 'Change a side bearing and watch the line of text.', wait: { input: true } },
  ] },
  { id: 'kerning', title: 'Kerning', page: studio(9), practice: true, steps: [
    read(screen(9), 'Pairs that need help', 'Some pairs, like A and V, leave a hole. Kerning closes it for that pair only.'),
    { sel: screen(9), title: 'Kern a pair', text: 'Move a pair closer or apart.', wait: { input: true } },
    read(screen(9), 'Less is more', 'Kern the pairs that bother you in words, not every pair there is.'),
  ] },
  { id: 'features', title: 'Features', page: studio(10), practice: true, steps: [
    read(screen(10), 'Ligatures and alternates', 'A ligature joins letters that clash; an alternate offers a second shape.'),
    read(screen(10), 'Switch them', 'Turn features on or off to hear how your text changes.'),
  ] },
  { id: 'family', title: 'A family', page: studio(11), practice: true, steps: [
    read(screen(11), 'Weights and italics', 'A family is your letters in more than one weight, with or without italics.'),
    read(screen(11), 'Start from the base', 'Other weights start from the one you drew. Redraw only what looks wrong.'),
  ] },
  { id: 'details', title: 'The details', page: studio(12), practice: true, steps: [
    read(screen(12), 'Names and licence', 'The name, the designer and the licence travel inside the font file.'),
    read(screen(12), 'Say who made it', 'Your name here is how people find you when they use the font.'),
  ] },
  { id: 'try-download', title: 'Try it, then download', page: studio(13), practice: true, steps: [
    read(screen(13), 'Type with it', 'Type a line in your own font before you download it.'),
    { sel: '#tryText', title: 'Your words', text: 'Type something of your own.', wait: { input: true } },
    read('#download', 'Download', 'The download holds the font files ready to install.'),
  ] },
  { id: 'reading-sizes', title: 'Reading sizes', page: studio(4), practice: true, steps: [
    read('#canvasBox', 'Big on the frame, small on the page', 'Letters drawn large must still read at 12 px. Keep counters open.'),
    { sel: '#canvasBox', title: 'Draw with room', text: 'Draw a letter with open spaces inside it.', wait: SAVED },
  ] },
  { id: 'typing-rhythm', title: 'Your typing rhythm', page: 'typing.html', practice: false, steps: [
    read('main', 'A steady beat', 'Accuracy first, then speed. A steady rhythm beats bursts.'),
    read('main', 'Watch the gaps', 'The room shows where you pause. Those are the keys to practise.'),
  ] },
  { id: 'keystroke-dynamics', title: 'Keystroke dynamics', page: 'typing.html#rhythm', practice: false, steps: [
    read('main', 'How long you hold', 'Each key has a press and a release. The time between is yours alone.'),
    read('main', 'Between keys', 'The time from one key to the next shows which pairs slow you down.'),
  ] },
  { id: 'arcade-games', title: 'Eleven games', page: 'arcade.html', practice: false, steps: [
    read('main', 'Pick a game', 'Each game trains one thing: speed, accuracy or reading letters.'),
    read('main', 'Short rounds', 'Rounds are short. Play one when you have a minute.'),
    read('main', 'Your best', 'Your best runs stay on this device.'),
  ] },
  { id: 'daily-practice', title: 'The daily practice', page: 'daily.html', practice: false, steps: [
    read('main', 'A few minutes a day', 'A short practice every day beats a long one once a week.'),
    read('main', 'The calendar', 'Each day you practise fills a square.'),
    read('main', 'Challenges', 'A daily challenge gives the day a goal.'),
  ] },
  { id: 'ranks-seals', title: 'Ranks and seals', page: 'ranks.html', practice: false, steps: [
    read('main', 'Ranks', 'Ranks follow what you have made and practised.'),
    read('main', 'Seals', 'A seal marks a thing done once, for good.'),
  ] },
  { id: 'words-move', title: 'Words that move', page: 'animation.html', practice: false, steps: [
    read('main', 'Motion from strokes', 'Words write themselves along the strokes their font was drawn with.'),
    read('main', 'Pick a preset', 'Each preset moves the letters differently. Try a few.'),
  ] },
  { id: 'words-answer', title: 'Words that answer you', page: 'interaction.html', practice: false, steps: [
    read('main', 'Words that react', 'These words answer a pointer, a scroll or a tap.'),
    read('main', 'Use one', 'Copy the snippet into your own page.'),
  ] },
  { id: 'licenses', title: 'Licenses, plainly', page: 'licenses.html', practice: false, steps: [
    read('#lic-uses', 'What you may do', 'A licence says who may use a font, and how.'),
    read('#lic-ofl', 'Open fonts', 'The Open Font License lets anyone use and share a font, with credit.'),
  ] },
  { id: 'kernwell-js', title: 'kernwell.js', page: 'library.html', practice: false, steps: [
    read('main', 'One script', 'kernwell.js moves words on any page from a few attributes.'),
    read('main', 'Attributes', 'Set a preset and a speed on an element; the script does the rest.'),
  ] },
  { id: 'type-families', title: 'Type families', page: 'tutorials.html', practice: false, steps: [
    read('main', 'Related, not identical', 'A family shares its bones across weights and styles.'),
    read('main', 'Start with two', 'A regular and a bold cover most needs.'),
  ] },
];

export const ORDER: readonly string[] = LESSONS.map((l) => l.id);

export const lessonOf = (id: string | null | undefined): Lesson | undefined => (id ? LESSONS.find((l) => l.id === id) : undefined);
