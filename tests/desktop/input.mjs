// The person's own input, as the X server delivers it (xdotool): presses and
// keys that the host counts as the person's, unlike the driver's simulated
// clicks, which reach the page without passing through the window.
import { execFileSync } from 'node:child_process';

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

/** The application's main window: the first visible window named "kernwell". */
export function mainWindow() {
  return xdotool('search', '--onlyvisible', '--name', '^kernwell$').split('\n')[0];
}

/** Where the window's page begins on the screen. */
function origin(win) {
  const geometry = xdotool('getwindowgeometry', '--shell', win);
  const value = (name) => Number(geometry.match(new RegExp(`^${name}=(-?\\d+)$`, 'm'))[1]);
  return { x: value('X'), y: value('Y') };
}

/** Clicks the middle of an element of the top page (a CSS selector) with the real pointer. */
export async function realClick(driver, selector) {
  const box = await driver.executeScript(`
    const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`, selector);
  const win = mainWindow();
  const at = origin(win);
  xdotool('windowfocus', '--sync', win);
  xdotool('mousemove', '--sync', String(at.x + box.x), String(at.y + box.y));
  xdotool('click', '1');
}
