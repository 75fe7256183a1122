// The names of the keys a person presses, as their own keyboard labels them:
// Ctrl and Alt on Linux and Windows, Command and Option on a Mac. Every text
// that names a modifier key asks here.

export interface NavigatorLike {
  platform?: string;
  userAgent?: string;
  userAgentData?: { platform?: string };
}

/** Whether the system is a Mac, by its platform text or user agent. */
export function isMacSystem(nav: NavigatorLike | null | undefined = typeof navigator === 'undefined' ? null : navigator): boolean {
  if (!nav) return false;
  const platform = String(nav.userAgentData?.platform ?? nav.platform ?? '');
  return /Mac/i.test(platform) || String(nav.userAgent ?? '').includes('Macintosh');
}

export type Modifier = 'mod' | 'alt' | 'shift';

/** One modifier's name: "mod" is the key shortcuts use (Command on a Mac, Ctrl elsewhere). */
export function keyName(key: Modifier, mac: boolean = isMacSystem()): string {
  if (key === 'mod') return mac ? 'Command' : 'Ctrl';
  if (key === 'alt') return mac ? 'Option' : 'Alt';
  return 'Shift';
}

/**
 * A key chord in words: "Mod Shift Z" becomes "Ctrl Shift Z" on Linux and
 * "Command Shift Z" on a Mac; "Alt" becomes "Option" on a Mac. Other words stay.
 */
export function keys(chord: string, mac: boolean = isMacSystem()): string {
  return String(chord)
    .split(' ')
    .map((w) => (w === 'Mod' ? keyName('mod', mac) : w === 'Alt' ? keyName('alt', mac) : w))
    .join(' ');
}
