// The person's name and handle ("kernwell:profile" {name, handle}), kept on
// this computer and read by the pages that greet or credit them. A name is at
// most 60 characters (whole characters: an emoji stays in one piece), with no
// control or invisible formatting characters and single spaces; a handle at
// most 24 of letters, digits, "_", "." and "-", without a leading "@".
import { isRecord, readJson, writeJson, type KeyStore } from '../../shared/store-kit/storage';

export const PROFILE_KEY = 'kernwell:profile';
export const NAME_MAX = 60;
export const HANDLE_MAX = 24;

export interface Profile { name: string; handle: string }

const chars = (s: string): string[] => {
  const Seg = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (typeof Seg === 'function') return Array.from(new Seg('en', { granularity: 'grapheme' }).segment(s), (x) => x.segment);
  return Array.from(s);
};

/** A name as kept: control, line and bidirectional formatting characters go, spaces fold, at most 60 characters. */
export function cleanName(v: unknown, max: number = NAME_MAX): string {
  if (typeof v !== 'string') return '';
  const s = v
    .replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c]/g, ' ')
    .replace(/\s+/g, ' ')
    .trimStart();
  return chars(s).slice(0, max).join('').trimEnd();
}

/** A handle as kept: no leading "@", only letters, digits, "_", "." and "-", at most 24. */
export function cleanHandle(v: unknown): string {
  if (typeof v !== 'string') return '';
  return v.trim().replace(/^@+/, '').replace(/[^A-Za-z0-9_.-]/g, '').slice(0, HANDLE_MAX);
}

/** The stored profile; anything but an object (an array, a number, unreadable text) reads as none. */
export function readProfile(store: KeyStore | null): Profile {
  const v = readJson(store, PROFILE_KEY);
  if (!isRecord(v) || Array.isArray(v)) return { name: '', handle: '' };
  return { name: cleanName(v.name), handle: cleanHandle(v.handle) };
}

/**
 * Keeps the name and handle, filtered; other fields an object already holds
 * stay as they are. Answers what was kept, or null when storage refused it.
 */
export function writeProfile(store: KeyStore | null, next: Partial<Profile>): Profile | null {
  const was = readJson(store, PROFILE_KEY);
  const base: Record<string, unknown> = isRecord(was) && !Array.isArray(was) ? { ...was } : {};
  const now = readProfile(store);
  const kept: Profile = {
    name: 'name' in next ? cleanName(next.name) : now.name,
    handle: 'handle' in next ? cleanHandle(next.handle) : now.handle,
  };
  return writeJson(store, PROFILE_KEY, { ...base, ...kept }) ? kept : null;
}
