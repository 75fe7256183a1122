// The arcade page: the effects and the statistics first (the host finds them
// when a run ends), then the game host in the cabinet, published as
// `PimArcade`, and the lobby around it. The cabinet's bar carries the type font
// button. Sprint races join the host as a game of their own.
import { buildArcade } from './host';
import { createFX } from './fx';
import { buildLobby } from './lobby';
import { createGameStats } from './stats';
import { installRace } from './race';

const doc = document;
const win = window;
const root = doc.querySelector<HTMLElement>('[data-arcade]');

if (root && !win.PimArcade) {
  if (!win.PimFX) win.PimFX = createFX(win);
  if (!win.PimGameStats) win.PimGameStats = createGameStats({ doc, win, root: doc.getElementById('arStats') });
  const arcade = buildArcade(root, window);
  win.PimArcade = arcade;
  installRace(win, arcade);
  buildLobby({ doc, win, arcade });
  const fontBtn = doc.getElementById('arFont');
  const tf = win.PimTypeFonts;
  const showName = (): void => {
    const name = fontBtn?.querySelector('.tf-name');
    if (tf && name) name.textContent = tf.current.name;
  };
  if (fontBtn && tf) {
    fontBtn.hidden = false;
    fontBtn.addEventListener('click', () => tf.open());
    tf.onchange(showName);
    void tf.ready.then(showName);
  }
  doc.documentElement.dataset.ready = '1';
}
