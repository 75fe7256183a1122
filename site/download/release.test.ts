import { describe, expect, it } from 'vitest';
import { readRelease, RELEASE_MAX } from './release';

const file = (platforms: Record<string, unknown>, version: unknown = '0.4.2') => JSON.stringify({ version, platforms });

describe('the release file', () => {
  it('names each platform\'s package from its https address, one per platform', () => {
    expect(readRelease(file({
      'linux-x86_64-bin': { url: 'https://dl.example/kernwell-0.4.2-linux-x86_64' },
      'linux-aarch64-bin': { url: 'https://dl.example/kernwell-0.4.2-linux-aarch64' },
      'windows-x86_64': { url: 'https://dl.example/kernwell%200.4.2.msi' },
      'darwin-universal': { url: 'https://dl.example/a/b/kernwell.dmg?x=1' },
    }))).toEqual({ version: '0.4.2', packages: [
      { platform: 'linux', name: 'kernwell-0.4.2-linux-x86_64', url: 'https://dl.example/kernwell-0.4.2-linux-x86_64' },
      { platform: 'windows', name: 'kernwell 0.4.2.msi', url: 'https://dl.example/kernwell%200.4.2.msi' },
      { platform: 'macos', name: 'kernwell.dmg', url: 'https://dl.example/a/b/kernwell.dmg?x=1' },
    ] });
  });

  it.each([
    ['http', file({ 'linux-x86_64': { url: 'http://dl.example/k' } })],
    ['javascript', file({ 'linux-x86_64': { url: 'javascript:alert(1)' } })],
    ['credentials', file({ 'linux-x86_64': { url: 'https://u:p@dl.example/k' } })],
    ['no file name', file({ 'linux-x86_64': { url: 'https://dl.example/' } })],
    ['unknown platform', file({ 'plan9-mips': { url: 'https://dl.example/k' } })],
  ])('offers no package for %s', (_, text) => expect(readRelease(text)?.packages).toEqual([]));

  it.each([
    ['not JSON', '<html>'],
    ['an array', '[]'],
    ['no version', file({}, '')],
    ['a version with markup', file({}, '<b>1</b>')],
    ['too large', file({ x: 'y'.repeat(RELEASE_MAX) })],
  ])('is no release when %s', (_, text) => expect(readRelease(text)).toBeNull());
});
