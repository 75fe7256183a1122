import { describe, expect, it } from 'vitest';
import { isMacSystem, keyName, keys } from './keys';

const LINUX = { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15' };
const WINDOWS = { platform: 'Win32', userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)' };
const MAC = { platform: 'MacIntel', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15' };

describe('key names', () => {
  it.each([
    ['Linux', LINUX, false, 'Ctrl Z', 'Ctrl Shift Z', 'Alt-click', 'Ctrl 1'],
    ['Windows', WINDOWS, false, 'Ctrl Z', 'Ctrl Shift Z', 'Alt-click', 'Ctrl 1'],
    ['a Mac', MAC, true, 'Command Z', 'Command Shift Z', 'Option-click', 'Command 1'],
  ])('on %s', (_name, nav, mac, undo, redo, click, tab) => {
    expect(isMacSystem(nav)).toBe(mac);
    expect([keys('Mod Z', mac), keys('Mod Shift Z', mac), keyName('alt', mac) + '-click', keys('Mod 1', mac)]).toEqual([undo, redo, click, tab]);
  });
  it('reads a Mac from the client hints when the platform text is empty', () => {
    expect(isMacSystem({ platform: '', userAgent: '', userAgentData: { platform: 'macOS' } })).toBe(true);
    expect(isMacSystem(null)).toBe(false);
  });
  it('leaves other words alone', () => {
    expect(keys('Shift Z', false)).toBe('Shift Z');
    expect(keys('Modest Altitude', true)).toBe('Modest Altitude');
  });
});
