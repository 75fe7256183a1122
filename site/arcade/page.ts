// The arcade page: builds the game host into its root and publishes
// `PimArcade`; the row of games chooses one, and the address's fragment names
// the game shown ("#game-rain").
import { buildArcade, GAMES, fragmentGame } from './host';
import type { PimArcadeApi } from './types';

const doc = document;
const win = window as Window & { PimArcade?: PimArcadeApi };
const root = doc.querySelector<HTMLElement>('[data-arcade]');

if (root && !win.PimArcade) {
  const arcade = buildArcade(root, window);
  win.PimArcade = arcade;
  const picks = [...doc.querySelectorAll<HTMLButtonElement>('[data-pick]')];
  for (const b of picks) {
    const key = b.dataset.pick as keyof typeof GAMES;
    if (GAMES[key]) b.textContent = GAMES[key].t;
    b.addEventListener('click', () => {
      arcade.select(b.dataset.pick!);
      history.replaceState(null, '', '#game-' + b.dataset.pick);
    });
  }
  doc.addEventListener('kernwell:game', (e) => {
    const key = (e as CustomEvent<string>).detail;
    for (const b of picks) b.setAttribute('aria-pressed', String(b.dataset.pick === key));
  });
  win.addEventListener('hashchange', () => {
    const key = fragmentGame(location.hash);
    if (key && !arcade.api.live()) arcade.select(key);
  });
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
