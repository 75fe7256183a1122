// The marketplace's font pages, one `site/font-<name>.html` for every font the
// product carries: the three house fonts and the open families of the
// catalogue. They are made from the same records the marketplace lists, so a
// listing never has no font behind it. Regenerate with
//   KERNWELL_WRITE_FONT_PAGES=1 npx vitest run tools/fontpages/pages.test.ts
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import { OPEN_FONTS, OPEN_FONT_FILES } from '../../shared/openfonts/catalogue.ts';
import { BASIC_LATIN, houseCover } from '../sitebuild/covers.ts';
import { fontPageFile } from './slug.ts';

export interface FontListing {
  /** the page's file name */
  file: string;
  name: string;
  designer: string;
  about: string;
  /** style words, as the marketplace's chips read them */
  style: string;
  license: string;
  /** the CSS font family the page sets it in */
  css: string;
  /** the characters it draws, space first */
  cover: string;
  house?: { key: string; file: string };
  open?: { family: string; url: string; weights: readonly number[]; extended: boolean };
}

export const HOUSE_LICENSE = 'SIL Open Font License 1.1';
export const HOUSE_LICENSE_FILE = '/app/pim-fonts-OFL.txt';

export { fontSlug, fontPageFile } from './slug.ts';

const HOUSE: readonly { key: string; name: string; file: string; about: string; style: string; tool: string }[] = [
  { key: 'display', name: 'Pim Display', file: 'pim-display', about: 'The house hand, written with one round pen: every letter is the strokes Pim draws with', style: 'hand display', tool: 'one round pen' },
  { key: 'nib', name: 'Pim Nib', file: 'pim-nib', about: 'A broad-nib hand, its thick and thin strokes made by the pen held at thirty degrees', style: 'hand script', tool: 'a broad nib' },
  { key: 'textura', name: 'Pim Textura', file: 'pim-textura', about: 'A blackletter of narrow, broken strokes, written with a wide nib held at forty degrees', style: 'blackletter display', tool: 'blackletter' },
];

/** Every font the marketplace lists, house fonts first. */
export function listings(): FontListing[] {
  const house = HOUSE.map((h): FontListing => ({
    file: fontPageFile(h.name), name: h.name, designer: 'kernwell', about: h.about, style: h.style, license: HOUSE_LICENSE,
    css: `'${h.name}'`, cover: houseCover(h.key), house: { key: h.key, file: h.file },
  }));
  const open = OPEN_FONTS.map((r): FontListing => ({
    file: fontPageFile(r.family), name: r.family, designer: r.designer, about: r.about, style: r.style, license: r.license,
    css: `'${r.family}'`, cover: BASIC_LATIN,
    open: { family: r.family, url: r.url, weights: r.weights, extended: (OPEN_FONT_FILES.get(r.family)?.subsets ?? []).includes('latin-ext') },
  }));
  return [...house, ...open];
}

const esc = (s: string): string => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const STYLE_NAMES: Record<string, string> = {
  hand: 'Hand', sans: 'Sans', serif: 'Serif', slab: 'Slab', mono: 'Mono', script: 'Script', display: 'Display', blackletter: 'Blackletter', rounded: 'Rounded',
};
const styleChips = (style: string): string => style.split(/\s+/).map((w) => `<span class="chip">${esc(STYLE_NAMES[w] ?? w)}</span>`).join(' ');
const weightNames = (ws: readonly number[]): string => ws.length === 1 ? `one weight, ${ws[0] * 100}` : `${ws.length} weights, ${ws[0] * 100} to ${ws[ws.length - 1] * 100}`;

function licenceSection(f: FontListing): string {
  if (f.house) {
    const h = f.house;
    return `<section class="fp-sec" aria-labelledby="fpLic">
    <h2 id="fpLic">Licence</h2>
    <p>${esc(f.name)} is free under the ${esc(HOUSE_LICENSE)}: use it, change it and share it, in anything you make, as long as the font itself is not sold on its own. It ships with kernwell, so it works here without a connection.</p>
    <div class="fp-dl">
      <a class="btn accent" href="/app/${h.file}.otf" download="${h.file}.otf" data-fp-download>Download .otf</a>
      <a class="btn" href="/app/${h.file}.woff2" download="${h.file}.woff2" data-fp-download>Download .woff2</a>
      <a class="btn ghost" href="${HOUSE_LICENSE_FILE}" download="pim-fonts-OFL.txt" data-fp-download>The licence, as text</a>
    </div>
  </section>`;
  }
  const o = f.open!;
  return `<section class="fp-sec" aria-labelledby="fpLic">
    <h2 id="fpLic">Licence</h2>
    <p>${esc(f.name)} is an open family under the ${esc(f.license)}. It ships with kernwell, so it works here without a connection; its notice and licence are in <a href="/fonts/open/LICENSES.txt">the open families' licences</a>.</p>
    <p class="fp-spec">Its specimen: <a href="${esc(o.url)}" rel="noopener">${esc(o.url)}</a> <span class="muted">(opens in your browser, and needs the web)</span></p>
  </section>`;
}

/** The page of one font. */
export function fontPage(f: FontListing): string {
  const drawn = [...f.cover].filter((c) => c !== ' ');
  const count = `${drawn.length} characters`;
  const extra = f.open ? (f.open.extended ? ', with the accented letters of Latin-1 and Latin Extended' : ', with the accented letters of Latin-1') : '';
  const fam = esc(f.css);
  const card = f.house
    ? `<article class="card pv-card fp-card"><p class="pv-line pv-house" style="font-family: ${fam}, var(--font-ui)" data-pv-line data-font="${f.house.key}" data-pv-name="${esc(f.name)}"></p></article>`
    : `<article class="card pv-card fp-card" data-gf="${esc(f.name)}"><p class="pv-line" data-pv-line data-cover="${esc(f.cover)}" data-pv-name="${esc(f.name)}"></p><p class="pv-fail muted" data-gf-note hidden></p></article>`;
  return `<!doctype html>
<html lang="en">
<head>
<title>${esc(f.name)} · kernwell</title>
<meta name="description" content="${esc(f.name)} by ${esc(f.designer)}: ${esc(f.about.charAt(0).toLowerCase() + f.about.slice(1))}. Try it in your own words; it ships with kernwell under the ${esc(f.license)}.">
<link rel="stylesheet" href="./place/place.css">
<link rel="stylesheet" href="./market/market.css">
</head>
<body>
<main class="wrap pl fp" data-font-page="${esc(f.name)}">
  <section class="pl-hero fp-hero">
    <p class="eyebrow"><a href="marketplace.html">Marketplace</a></p>
    <h1 class="fp-name" style="font-family: ${fam}, var(--font-ui)">${esc(f.name)}</h1>
    <p class="lede">${esc(f.about)}.</p>
    <dl class="fp-facts">
      <div><dt>Designer</dt><dd>${esc(f.designer)}</dd></div>
      <div><dt>Style</dt><dd>${styleChips(f.style)}</dd></div>
      <div><dt>${f.open ? 'Weights' : 'Drawn with'}</dt><dd>${f.open ? weightNames(f.open.weights) : esc(HOUSE.find((h) => h.key === f.house!.key)!.tool)}</dd></div>
      <div><dt>Licence</dt><dd>${esc(f.license)}</dd></div>
    </dl>
  </section>
  <section class="pv fp-sec" data-preview data-default="Sphinx of black quartz, judge my vow" aria-label="Try ${esc(f.name)} in your own words">
    <div class="pv-bar">
      <div class="field pv-field"><label for="pvText">Your words</label><input id="pvText" data-pv-text type="text" maxlength="2000" placeholder="Sphinx of black quartz, judge my vow" autocomplete="off"></div>
      <div class="field pv-sizef"><label for="pvSize">Size <output data-pv-px for="pvSize">56 px</output></label><input id="pvSize" data-pv-size type="range" min="16" max="140" step="1" value="56"></div>
    </div>
    <p class="pv-note" data-pv-note hidden></p>
    <div class="pv-cards fp-cards">${card}</div>
  </section>
  <section class="fp-sec" aria-labelledby="fpChars">
    <h2 id="fpChars">The characters it draws</h2>
    <p class="muted" data-fp-count>${count}${extra}.</p>
    <p class="fp-chars" style="font-family: ${fam}, var(--font-ui)">${drawn.map((c) => `<span>${esc(c)}</span>`).join('')}</p>
  </section>
  ${licenceSection(f)}
  <section class="pl-next" aria-label="Next">
    <div class="pl-grid">
      <a class="card lift pl-card" href="marketplace.html"><h3>All fonts</h3><p class="muted">Back to the marketplace.</p><span class="pl-go" aria-hidden="true">→</span></a>
      <a class="card lift pl-card" href="licenses.html"><h3>Licenses</h3><p class="muted">What each licence lets you do.</p><span class="pl-go" aria-hidden="true">→</span></a>
    </div>
  </section>
</main>
</body>
</html>
`;
}

/** Every font page, by file name under site/. */
export function fontPages(): Record<string, string> {
  return Object.fromEntries(listings().map((f) => [f.file, fontPage(f)]));
}
