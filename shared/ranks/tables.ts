// The ladder of belts, the seals of distinction and how ranks are awarded.
import type { Rank, Seal } from './types';

export const RANKS: readonly Rank[] = [
  { id: 'initiate', name: 'Initiate', fill: 'none', short: 'Everyone, from the first visit.', takes: ['Walk in. Nothing else.'] },
  { id: 'white', name: 'White belt', fill: 'outline', short: 'Your first font, of any kind.', takes: ['Finish a font and download it. A five-minute Sketch counts.'] },
  {
    id: 'green', name: 'Green belt', fill: 'hatch', short: 'A complete alphabet.',
    takes: ['Capitals, lowercase, numbers and basic punctuation, every check passed', '7 days of practice since white belt'],
  },
  {
    id: 'brown', name: 'Brown belt', fill: 'dense', short: 'A family, spaced and kerned.',
    takes: ['Two styles or more, with spacing and kerning checked', '30 days of practice since green belt', '10 daily challenges passed at Practitioner or Master'],
  },
  {
    id: 'black1', name: 'Black belt', degree: 1, fill: 'solid', short: 'A published font.',
    takes: ['A complete font published to the marketplace, free or paid, that passes review', '90 days of practice since brown belt', "One master's seal"],
  },
  { id: 'black2', name: 'Black belt, 2nd degree', degree: 2, fill: 'solid', short: 'A body of work.', takes: ['Three published fonts', 'One year at black belt'] },
  {
    id: 'black3', name: 'Black belt, 3rd degree', degree: 3, fill: 'solid', short: 'Beyond one alphabet.',
    takes: ['A published font with Central and Eastern European letters', "Ten master's seals", 'Two years at black belt'],
  },
  {
    id: 'black4', name: 'Black belt, 4th degree', degree: 4, fill: 'solid', short: 'A family others build on.',
    takes: ['A published family of four styles or more', "A practa challenge finalist, or 25 master's seals", 'Three years at black belt'],
  },
  { id: 'black5', name: 'Black belt, 5th degree', degree: 5, fill: 'solid', short: 'Mastery takes time.', takes: ['Ten published fonts', 'Five years at black belt'] },
];

export const SEALS: readonly Seal[] = [
  { id: 'master', name: "Master's seal", mark: 'm', by: 'craft', rule: "Pass the week's master challenge. One a week; each one adds to the count.", tiers: [1, 10, 25, 100] },
  { id: 'steady', name: 'Steady hand', mark: 's', by: 'craft', rule: 'Practice days in a row.', tiers: [30, 100, 365] },
  { id: 'published', name: 'Published', mark: 'p', by: 'craft', rule: 'A font on the marketplace that passed review.', tiers: [1, 3, 10] },
  { id: 'polyglot', name: 'Many tongues', mark: 'e', by: 'craft', rule: 'A published font with Central and Eastern European letters.', tiers: [1] },
  { id: 'motion', name: 'In motion', mark: 'w', by: 'craft', rule: 'Motions made from your own strokes.', tiers: [10, 50] },
  { id: 'liked', name: 'Well liked', mark: 'l', by: 'people', rule: 'Likes on your fonts and motions, from verified accounts.', tiers: [100, 1000, 10000] },
  { id: 'shared', name: 'Passed on', mark: 'h', by: 'people', rule: 'Shares that brought someone to your font.', tiers: [50, 500, 5000] },
  { id: 'sold', name: 'In use', mark: 'u', by: 'people', rule: 'Distinct buyers of your licenses. Never dollars, never the same buyer twice.', tiers: [10, 100, 1000] },
  { id: 'spoken', name: 'Spoken for', mark: 't', by: 'people', rule: 'Testimonials from verified buyers.', tiers: [5, 25, 100] },
  { id: 'challenge', name: 'Practa challenge', mark: 'd', by: 'people', rule: 'A finalist in a practa challenge, by the votes of the practa.', tiers: [1, 3] },
];

export const HONEST: readonly string[] = [
  'Ranks are awarded by the practa itself, from what you finish. No page has a button that gives one.',
  'Only verified accounts count toward what other people give you: likes, shares and testimonials.',
  'Sales count distinct buyers, never dollars, and never the same buyer twice.',
  'Time in grade is measured in days practised, not days since you signed up.',
  'On this computer, a rank is what you have done here, kept in your own storage and shown as earned.',
];
