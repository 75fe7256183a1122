// Step 13, Try and download: the try-out text in the preview font, the summary,
// the formats and publishing, the download, the project file, motion, and a new font.
import type { FontProject } from '../engine/types';
import { styleList } from '../glyphs/styles';
import type { ProjectLike } from '../glyphs/types';
import { TRY_SAMPLES } from './data';
import { startNewFont } from './newfont';
import { creditFields } from './details';
import { MISSING_LEAD, MISSING_MAX, missingChars } from './missing';

const DETAILS_STEP = 12;
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { button, card, charOf, chip, el, hasPreview, slider, toggle, twoTap } from './ui';

export const NEW_ARM_MS = 5000;
export { MISSING_LEAD, MISSING_MAX, missingChars };

export interface SummaryFacts {
  family: string;
  styles: string[];
  total: number;
  drawn: number;
  built: number;
  todo: number;
  pairs: number;
  ligs: number;
  alts: number;
}

const count = (n: number, one: string, many: string): string => n + ' ' + (n === 1 ? one : many);

/** The summary's sentences. */
export function summaryLines(f: SummaryFacts): string[] {
  const lines = [
    f.family + ': ' + count(f.styles.length, 'style', 'styles') + ' (' + f.styles.join(', ') + ').',
    count(f.total, 'character', 'characters') + ' and the space: ' + f.drawn + ' drawn, ' + f.built + ' built from parts.',
  ];
  const extras: string[] = [];
  if (f.pairs) extras.push(count(f.pairs, 'kerning pair', 'kerning pairs'));
  if (f.ligs) extras.push(count(f.ligs, 'ligature', 'ligatures'));
  if (f.alts) extras.push(count(f.alts, 'alternate', 'alternates'));
  if (extras.length) lines.push(extras.join(', ') + '.');
  if (f.todo > 0) {
    lines.push(f.todo + ' of the characters you picked ' + (f.todo === 1 ? "isn't" : "aren't") + ' drawn yet. Apps will show a standard font for ' + (f.todo === 1 ? 'it' : 'them') + '.');
  }
  return lines;
}

const drawnG = (g: { g: unknown } | null | undefined): boolean => {
  const r = g?.g as { hand?: unknown[]; svg?: unknown } | null | undefined;
  return !!r && ((Array.isArray(r.hand) && r.hand.length > 0) || typeof r.svg === 'string');
};

export function summaryOf(kit: ScreenKit): SummaryFacts {
  const S = kit.project();
  const c = kit.api.counts();
  return {
    family: kit.api.familyName(),
    styles: styleList(S as ProjectLike).map((s) => s.name),
    total: c.total,
    drawn: c.drawn,
    built: c.built,
    todo: c.todo,
    pairs: Array.isArray(S.kern) ? S.kern.length : 0,
    ligs: (S.ligs ?? []).filter(drawnG).length,
    alts: (S.alts ?? []).filter(drawnG).length,
  };
}

const FORMATS: readonly [key: 'ttf' | 'web' | 'ufo' | 'hint', label: string, hint: string][] = [
  ['ttf', '.ttf, TrueType', 'For older apps, games and some Windows tools.'],
  ['web', 'Web fonts, .woff2 and .woff', 'With a CSS file, ready for a website.'],
  ['ufo', 'Source files, .ufo', 'Open and keep editing in Glyphs, FontLab, RoboFont or FontForge.'],
  ['hint', 'Hinting', 'Alignment zones and stem hints in .otf and web fonts, and smooth-rendering settings in .ttf, so small sizes stay crisp.'],
];

function setFeatures(p: FontProject): void {
  if (!hasPreview()) return;
  document.querySelectorAll<HTMLElement>('.inFont').forEach((e) => {
    e.style.fontFeatureSettings = `"liga" ${p.liga === false ? 0 : 1}, "ss01" ${p.ss01 ? 1 : 0}`;
  });
}

let missingBox: HTMLElement | null = null;
const wiredTry = new WeakSet<HTMLTextAreaElement>();

function paintMissing(kit: ScreenKit, text: string): void {
  if (!missingBox) return;
  const list = missingChars(text, (cp) => !!kit.glyphs.peekIn(cp, kit.editStyle()));
  missingBox.hidden = !list.length;
  missingBox.textContent = list.length ? MISSING_LEAD + list.join(' ') : '';
}

export function drawTry(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const $ = <T extends HTMLElement>(id: string): T | null => document.getElementById(id) as T | null;
  const tryIn = $<HTMLTextAreaElement>('tryText');
  const size = Math.max(12, Math.min(200, Number.isFinite(S.trySize) ? (S.trySize as number) : 64));

  // The try-out.
  const chips = el('div', 'row chips');
  for (const [label, text] of TRY_SAMPLES) {
    chips.append(chip(label, false, () => {
      const t = text ?? kit.glyphs.charList().map(charOf).join('');
      S.tryText = t;
      if (tryIn) tryIn.value = t;
      kit.change([], { preview: false });
      paintMissing(kit, t);
    }, { sample: label }));
  }
  const feats = el('div', 'row chips');
  const featChip = (label: string, key: 'liga' | 'ss01', on: boolean): HTMLButtonElement => {
    const b = chip(label, on, () => {
      S[key] = !(key === 'liga' ? S.liga !== false : !!S.ss01);
      b.setAttribute('aria-pressed', String(key === 'liga' ? S.liga !== false : !!S.ss01));
      kit.change([], { preview: false });
      setFeatures(S);
    }, { feature: key });
    return b;
  };
  if ((S.ligs ?? []).length) feats.append(featChip('Ligatures', 'liga', S.liga !== false));
  if ((S.alts ?? []).length) feats.append(featChip('Alternates', 'ss01', !!S.ss01));
  const sizer = slider('trySize', 'Size', 12, 200, 1, size, (v) => {
    S.trySize = v;
    if (tryIn) tryIn.style.fontSize = v + 'px';
    kit.change([], { preview: false });
  }, ' px');
  if (tryIn) {
    tryIn.style.fontSize = size + 'px';
    if (document.activeElement !== tryIn) tryIn.value = typeof S.tryText === 'string' ? S.tryText : '';
    if (!wiredTry.has(tryIn)) {
      wiredTry.add(tryIn);
      tryIn.addEventListener('input', () => paintMissing(kit, tryIn.value));
    }
  }
  missingBox = el('p', 'muted tryMissing');
  missingBox.id = 'tryMissing';
  const tryCard = card(null, chips, feats, sizer);
  const tryLabel = tryIn?.previousElementSibling?.matches('label') ? tryIn.previousElementSibling : null;
  if (tryLabel) tryCard.append(tryLabel);
  if (tryIn) tryCard.append(tryIn);
  tryCard.append(missingBox);
  paintMissing(kit, tryIn ? tryIn.value : S.tryText ?? '');
  setFeatures(S);

  // The summary.
  const facts = summaryOf(kit);
  const sum = el('div', 'trySummary');
  sum.id = 'trySummary';
  for (const line of summaryLines(facts)) sum.append(el('p', '', line));

  // Formats and publishing.
  const fmt = (S.fmt ??= { ttf: true, web: true, ufo: false, hint: true });
  const otf = toggle('fmt-otf', '.otf, OpenType', 'Always included. Installs on Mac and Windows and works in current apps.', true, () => undefined);
  (otf.querySelector('input') as HTMLInputElement).disabled = true;
  const fmts = el('div', 'fmtList');
  fmts.append(otf, ...FORMATS.map(([key, label, hint]) => toggle('fmt-' + key, label, hint, key === 'ufo' ? fmt.ufo === true : fmt[key] !== false, (v) => {
    S.fmt = { ...fmt, [key]: v };
    Object.assign(fmt, S.fmt);
    kit.change([], { preview: false });
  })));
  const pub = document.querySelector<HTMLElement>('.pub');

  // The buttons.
  const dl = $<HTMLButtonElement>('download');
  if (dl) {
    dl.textContent = 'Download the font';
    dl.disabled = facts.drawn + facts.built === 0;
  }
  const acts = el('div', 'row tryActs');
  if (dl) acts.append(dl);
  const saveP = button('btn', 'Save the project', () => void kit.api.saveProjectFile());
  saveP.id = 'trySave';
  const openP = button('btn', 'Open a project', () => $('projIn')?.click());
  openP.id = 'tryOpen';
  const move = button('btn', 'Make it move', () => window.KERNWELL_MOTION?.());
  move.id = 'tryMove';
  acts.append(saveP, openP, move);
  const fresh = el('button', 'btn ghost danger', 'Start a new font');
  fresh.type = 'button';
  fresh.id = 'tryNew';
  twoTap(fresh, 'Tap again for a new font. This one stays in Your fonts.', NEW_ARM_MS, () => {
    void startNewFont(kit.api, window.PimLibrary, () => window.PimShell?.reload());
  });

  const parts: HTMLElement[] = [tryCard, card('Your font', sum), card('Formats', fmts)];
  // In a mode that skips Details, the font's maker is named here.
  const steps = (window as Window & { KERNWELL_STEPS?: number[] }).KERNWELL_STEPS;
  if (Array.isArray(steps) && steps.length && !steps.includes(DETAILS_STEP)) parts.push(card('Credits', ...creditFields(kit, 'try')));
  if (pub) parts.push(pub);
  parts.push(card(null, acts), card(null, fresh));
  section.replaceChildren(...parts);
}

registerScreen(13, drawTry);
