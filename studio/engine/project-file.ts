// The studio's steps, file names, and reading project files.
import { isRecord } from '../../shared/store-kit/storage';
import type { FontProject } from '../../shared/library/types';

export const STEP_NAMES = [
  'Name', 'Style', 'Characters', 'Lines', 'Draw', 'Drawings', 'Check',
  'Unicode', 'Spacing', 'Kerning', 'Features', 'Family', 'Details', 'Try and download',
] as const;
export const STEP_COUNT = STEP_NAMES.length;
export const DRAW_STEP = 4;

export const MSG_NOT_PROJECT = "That file isn't a kernwell project.";

/**
 * Where `go(k)` lands from step `cur` when only `allowed` steps may be shown:
 * the first allowed step in the direction of travel, else the last allowed one
 * going forward or the first going backward.
 */
export function resolveStep(k: number, cur: number, allowed: readonly number[] | null | undefined): number {
  const list = (allowed ?? []).filter((i) => Number.isInteger(i) && i >= 0 && i < STEP_COUNT);
  const ok = list.length ? list : Array.from({ length: STEP_COUNT }, (_, i) => i);
  const n = Number.isFinite(k) ? Math.trunc(k) : 0;
  const dir = n >= cur ? 1 : -1;
  let i = Math.max(0, Math.min(STEP_COUNT - 1, n));
  while (i >= 0 && i < STEP_COUNT) {
    if (ok.includes(i)) return i;
    i += dir;
  }
  return dir > 0 ? Math.max(...ok) : Math.min(...ok);
}

/** The file-name form of a name. */
export function fileSafe(name: unknown): string {
  const s = String(name ?? '').replace(/[^\p{L}\p{N}_\- ]/gu, '').trim().replace(/ /g, '');
  return s || 'Untitled';
}

const finite = (v: unknown): boolean => typeof v === 'number' && Number.isFinite(v);

function strokesOk(hand: unknown): boolean {
  if (hand === undefined) return true;
  if (!Array.isArray(hand)) return false;
  return hand.every((s) => isRecord(s) && Array.isArray(s.pts) && s.pts.every((p) => Array.isArray(p) && p.length >= 2 && p.every(finite)));
}

function glyphMapOk(map: unknown): boolean {
  if (!isRecord(map) || Array.isArray(map)) return false;
  return Object.values(map).every((g) => g == null || (isRecord(g) && strokesOk(g.hand) && (g.svg === undefined || typeof g.svg === 'string')));
}

/**
 * A project read from a file's or a caller's object: it must have a glyph map
 * whose glyphs are well formed (null when anything is off; nothing is repaired
 * half-way).
 */
export function checkProject(v: unknown): FontProject | null {
  if (!isRecord(v) || Array.isArray(v) || !glyphMapOk(v.glyphs)) return null;
  if (v.over !== undefined && v.over !== null) {
    if (!isRecord(v.over)) return null;
    for (const m of Object.values(v.over)) if (m != null && !glyphMapOk(m)) return null;
  }
  return v as FontProject;
}

/** The project inside a project file's text, or null when it is not one. */
export function readProjectFile(text: string): FontProject | null {
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  return isRecord(v) ? checkProject(v.project) : null;
}

/** The text of a project file. */
export function projectFileText(project: FontProject): string {
  return JSON.stringify({ kernwell: 1, fontBuilder: 3, project });
}

export const projectFileName = (familyName: string): string => fileSafe(familyName) + '-project.json';
