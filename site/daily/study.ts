// The study set (PIM_STUDY): 52 terms in four groups, each naming the
// questions of the daily bank it teaches.
import type { StudySet, StudyTerm } from '../../shared/daily/types';

const T = (id: string, term: string, g: StudyTerm['g'], def: string, q: string[]): StudyTerm => ({ id, term, g, def, q });
const ty = (...n: number[]): string[] => n.map((i) => `q-type-${String(i).padStart(2, '0')}`);
const mo = (...n: number[]): string[] => n.map((i) => `q-motion-${String(i).padStart(2, '0')}`);
const hi = (...n: number[]): string[] => n.map((i) => `q-history-${String(i).padStart(2, '0')}`);

export const study: StudySet = {
  groups: ['Typography', 'Motion', 'History', 'Challenges'],
  terms: [
    T('baseline', 'Baseline', 'Typography', 'The line letters stand on. Descenders hang below it.', ty(2)),
    T('x-height', 'x-height', 'Typography', 'The height of lowercase letters without ascenders or descenders, as in x. The cap height is the same measure for flat capitals such as H.', ty(1, 40)),
    T('ascender', 'Ascender', 'Typography', 'The part of b, d, h, k or l that rises above the x-height. Its opposite, the descender, drops below the baseline in g, j, p, q and y.', ty(3, 4)),
    T('serif', 'Serif', 'Typography', 'A short finishing stroke at the end of a main stroke. A typeface without them is a sans-serif, from the French “sans”, without.', ty(5, 6)),
    T('kerning', 'Kerning', 'Typography', 'Changing the space of one pair of letters, such as AV or To, so it matches the rest.', ty(7)),
    T('tracking', 'Tracking', 'Typography', 'Adding or taking away the same space between every letter of a line or a block of text.', ty(8)),
    T('leading', 'Leading', 'Typography', 'The distance from one baseline to the next. Named after the strips of lead set between lines of metal type.', ty(9)),
    T('counter', 'Counter', 'Typography', 'The white space inside a letter, closed in o and partly open in n. The curved stroke around a closed counter, as in b, d, p and q, is the bowl.', ty(10, 11)),
    T('stem', 'Stem', 'Typography', 'A letter’s main upright stroke, as in l or d. Other strokes have names too: the crossbar across A and H, the spine curving through S.', ty(12, 13, 14)),
    T('em', 'Em', 'Typography', 'A length as long as the type is big: 12 points in 12 point type. The en is half of it; the en dash joins ranges such as 9–5, and the em dash sets off a break.', ty(15, 16, 36)),
    T('point', 'Point', 'Typography', 'Type’s small unit: 1/72 of an inch in PostScript and CSS. Twelve points make a pica.', ty(17, 18)),
    T('upm', 'Units per em', 'Typography', 'The grid a font is drawn on: 1000 units to the em for PostScript outlines, often 2048 for TrueType.', ty(22)),
    T('ligature', 'Ligature', 'Typography', 'Two or more letters joined into one glyph, such as fi or ffl.', ty(19)),
    T('glyph', 'Glyph', 'Typography', 'One drawn shape in a font: a letter, a figure or a mark. Marks have names: & is the ampersand (from the Latin “et”), ¶ the pilcrow, « » the guillemets, and an accent such as the one on é is a diacritic.', ty(20, 21, 46, 47)),
    T('bezier', 'Bézier curve', 'Typography', 'The curves outlines are made of. TrueType uses quadratic ones, with one control point; PostScript (CFF) uses cubic ones, with two.', ty(23, 24)),
    T('woff', 'WOFF', 'Typography', 'The Web Open Font Format: a font packed for the web. WOFF compresses with zlib, WOFF2 with Brotli.', ty(25, 26)),
    T('opentype', 'OpenType', 'Typography', 'The font format Microsoft and Adobe announced in 1996, holding TrueType or PostScript outlines. Its tables include cmap, which maps characters to glyphs.', [...ty(27), ...hi(24)]),
    T('italic', 'Italic', 'Typography', 'A slanted style with its own cursive shapes, such as a one-storey a. An oblique only slants the upright letters.', ty(28, 29)),
    T('small-caps', 'Small caps', 'Typography', 'Capitals drawn about as tall as the x-height, weighted to sit with the lowercase.', ty(30)),
    T('figures', 'Figures', 'Typography', 'The digits. Tabular figures share one width so columns line up; oldstyle figures rise and fall like lowercase; lining figures stand as tall as capitals.', ty(31, 32)),
    T('drop-cap', 'Drop cap', 'Typography', 'A large first letter sunk into the opening lines of a paragraph.', ty(33)),
    T('justified', 'Justified', 'Typography', 'Text straight on both edges, its spaces stretched line by line. Flush left with an uneven right edge is ragged right. The space between two columns is the gutter.', ty(34, 35, 43)),
    T('weight', 'Weight', 'Typography', 'How dark a style is, on a scale from 100 (thin) to 900 (black): 400 is regular, 700 bold.', ty(37, 38)),
    T('hinting', 'Hinting', 'Typography', 'Instructions that fit outlines to the pixel grid so small text stays crisp. Matthew Carter drew Verdana and Georgia for Microsoft starting from the pixels.', [...ty(45), ...hi(15)]),
    T('variable', 'Variable font', 'Typography', 'One font file with design axes, such as weight or width, so any style between its masters can be drawn.', ty(48)),

    T('easing', 'Easing', 'Motion', 'How speed changes over a move. Ease-in starts slowly and speeds up; ease-out slows to a stop; linear keeps one speed. cubic-bezier(x1, y1, x2, y2) gives the two control points of a timing curve from (0, 0) to (1, 1).', mo(1, 2, 3, 10)),
    T('keyframe', 'Keyframe', 'Motion', 'A moment whose values are set; the frames between keys are in-betweens. In CSS, @keyframes names the steps of an animation.', mo(4, 7, 18)),
    T('dash-offset', 'Dash offset', 'Motion', 'Drawing a line on: a dash as long as the path (stroke-dasharray), moved by stroke-dashoffset from its length to 0.', mo(5)),
    T('frame-rate', 'Frame rate', 'Motion', 'Frames shown each second. Sound film runs at 24. Length is frames over rate: 60 frames at 30 a second last 2 seconds.', mo(6, 16)),
    T('onion-skin', 'Onion skin', 'Motion', 'Faint copies of the frames before and after the one being drawn, as through thin paper.', mo(8)),
    T('rotoscope', 'Rotoscope', 'Motion', 'Tracing filmed footage frame by frame, named after the device that projected the film for the animator.', mo(9)),
    T('reduced-motion', 'Reduced motion', 'Motion', 'A system setting (prefers-reduced-motion) for people whom motion makes ill or distracted. When things do move, transform and opacity move without laying the page out again.', mo(11, 12)),
    T('principles', 'Principles of animation', 'Motion', 'Rules animators gave names to: squash and stretch (weight and give), anticipation (a small move the other way first), follow-through (parts that carry on after the body stops).', mo(13, 14, 17)),

    T('movable-type', 'Movable type', 'History', 'Single letters cast in metal and set in lines, used again and again. Gutenberg brought it to Europe around 1450; William Caxton set up England’s first press at Westminster in 1476.', hi(1, 3)),
    T('blackletter', 'Blackletter', 'History', 'The dense, upright letters of late medieval books. Gutenberg’s 42-line Bible is set in its formal kind, textura.', hi(2)),
    T('italic-type', 'Italic type', 'History', 'Francesco Griffo cut the first italic type for Aldus Manutius of Venice, who printed a pocket Virgil in it in 1501.', hi(4, 5)),
    T('grotesque', 'Grotesque', 'History', 'The plain sans-serifs of the 1800s and their heirs. Helvetica began as Neue Haas Grotesk in 1957, drawn by Max Miedinger with Eduard Hoffmann.', hi(6, 8)),
    T('geometric', 'Geometric sans', 'History', 'A sans-serif built on circles and straight lines. Paul Renner’s Futura, of 1927, is the best known.', hi(7)),
    T('times', 'Times New Roman', 'History', 'Made for The Times of London in 1932, under Stanley Morison, drawn by Victor Lardent.', hi(9, 10)),
    T('humanist-sans', 'Humanist sans', 'History', 'A sans-serif with the proportions of written letters. Edward Johnston drew one for the London Underground in 1916; his pupil Eric Gill drew Gill Sans; Adrian Frutiger drew Univers and Frutiger.', hi(11, 12, 13)),
    T('zapf', 'Hermann Zapf', 'History', 'A German calligrapher and type designer: Palatino, Optima and Zapfino are his.', hi(14)),
    T('didone', 'Didone', 'History', 'Type of strong contrast and hairline serifs, as Giambattista Bodoni cut at Parma. The step before it, transitional type, is John Baskerville’s, of Birmingham.', hi(16, 17)),
    T('trajan', 'Trajan capitals', 'History', 'The inscription at the base of Trajan’s Column in Rome, of AD 113, long the model of Roman capitals.', hi(18)),
    T('upper-case', 'Upper case', 'History', 'Capitals, from the upper of the two cases hand compositors kept their type in; small letters were in the lower case.', hi(19)),
    T('carolingian', 'Carolingian minuscule', 'History', 'The clear script spread under Charlemagne. The Italian humanists revived it as humanist minuscule, the model of our lowercase.', hi(20, 21)),
    T('linotype', 'Linotype', 'History', 'Ottmar Mergenthaler’s machine of 1886 that cast a whole line of type in one slug. Tolbert Lanston’s Monotype cast single letters.', hi(23)),

    T('overshoot', 'Overshoot', 'Challenges', 'Round and pointed letters reach a little past the baseline and x-height, so they look as tall as flat ones. Let your o dip.', ty(39)),
    T('sidebearing', 'Sidebearing', 'Challenges', 'The space between a glyph’s outline and the edge of its advance width, the whole room it takes. Spacing a word is setting these.', ty(41, 42)),
    T('pen-angle', 'Pen angle', 'Challenges', 'A broad nib held at one angle makes thick strokes one way and thin ones the other: where the contrast of type comes from.', ty(44)),
    T('ductus', 'Ductus', 'Challenges', 'How a letter is made: the number, order and direction of its strokes. Trace in the ductus and the letter comes out right.', mo(15)),
    T('minim', 'Minim', 'Challenges', 'One short upright stroke, as in i, m, n and u. Textura builds its letters from them, so the page looks woven, which is what “textura” means.', hi(22)),
    T('evenness', 'Evenness', 'Challenges', 'What the spacing and minims challenges measure: how alike the gaps are. The score is 100 minus 200 times their spread over their mean.', []),
  ],
};

if (typeof window !== 'undefined') window.PIM_STUDY = study;
