// A player's parts, built inside its root: the page gives the root (and, if
// it likes, its own words field) and the playground adds the stage, the
// controls, the actions, the note and the code box. Every part is marked by
// its data attribute, so a page that brings its own parts keeps them.

const PARTS = `
<div class="mp-stage" data-mp-stage></div>
<p class="mp-miss" data-mp-miss hidden></p>
<div class="mp-controls">
  <div class="field mp-words" data-mp-slot><label for="mpText#">Words</label><input id="mpText#" data-mp-text type="text" maxlength="40" autocomplete="off" spellcheck="false"></div>
  <div class="field mp-font"><label for="mpFont#">Font</label><select id="mpFont#" data-mp="font"><option value="display">Pim Display</option><option value="nib">Pim Nib</option><option value="textura">Pim Textura</option></select></div>
  <div class="mp-presets" data-mp-presets aria-label="Motion"></div>
  <label class="mp-range"><span>Takes</span><input data-mp="duration" type="range" min="300" max="4000" step="100" value="1600"><output data-mp-out="duration">1.6 s</output></label>
  <label class="mp-range"><span>Letter delay</span><input data-mp="stagger" type="range" min="0" max="300" step="10" value="60"><output data-mp-out="stagger">60 ms</output></label>
  <div class="field mp-ease"><label for="mpEase#">Easing</label><select id="mpEase#" data-mp="ease"><option value="smooth">Smooth</option><option value="snappy">Snappy</option><option value="springy">Springy</option><option value="linear">Linear</option></select></div>
  <button class="mp-switch" data-mp-loop type="button" role="switch" aria-checked="false"><span class="mp-knob" aria-hidden="true"></span>Loop</button>
</div>
<div class="mp-actions">
  <button class="btn ink" type="button" data-mp-play>Play</button>
  <button class="btn" type="button" data-mp-copy="svg">Copy SVG</button>
  <button class="btn" type="button" data-mp-copy="css">Copy HTML and CSS</button>
  <button class="btn" type="button" data-mp-copy="lib">Copy for kernwell.js</button>
  <button class="btn" type="button" data-mp-dl>Download SVG</button>
  <button class="btn" type="button" data-mp-save>Save this motion</button>
  <button class="btn" type="button" data-mp-strokes hidden>Strokes for kernwell.js</button>
</div>
<p class="mp-note" data-mp-note role="status" aria-live="polite"></p>
<div class="mp-code" data-mp-codewrap hidden><label for="mpCode#">Copy this:</label><textarea id="mpCode#" data-mp-code readonly spellcheck="false"></textarea></div>`;

let made = 0;

/** Builds the player's parts inside its root, unless the page built them; a words field the page gave takes the words' place. */
export function buildPlayer(root: HTMLElement): void {
  if (root.querySelector('[data-mp-stage]')) return;
  const doc = root.ownerDocument;
  const given = root.querySelector<HTMLElement>('[data-mp-text]');
  const givenField = given ? (given.closest('.field') as HTMLElement | null) ?? given : null;
  const t = doc.createElement('template');
  t.innerHTML = PARTS.replace(/#/g, String(++made));
  const slot = t.content.querySelector('[data-mp-slot]')!;
  if (givenField) {
    givenField.classList.add('mp-words');
    slot.replaceWith(givenField);
  } else slot.removeAttribute('data-mp-slot');
  root.append(t.content);
}
