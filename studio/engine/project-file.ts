// The studio's steps, file names, and reading project files.
import type { FontProject } from '../../shared/library/types';
import { runAll } from './json-sliced';
import { MSG_NOT_PROJECT, boundProjectNow, readProjectText } from './project-reader';

export const STEP_NAMES = [
  'Name', 'Style', 'Characters', 'Lines', 'Draw', 'Drawings', 'Check',
  'Unicode', 'Spacing', 'Kerning', 'Features', 'Family', 'Details', 'Try and download',
] as const;
export const STEP_COUNT = STEP_NAMES.length;
export const DRAW_STEP = 4;

export { MSG_NOT_PROJECT };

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

/** The folder of a saved file's path (either kind of slash); empty when there is none. */
export function folderOf(path: string): string {
  const s = String(path ?? '');
  const i = Math.max(s.lastIndexOf('/'), s.lastIndexOf('\\'));
  return i > 0 ? s.slice(0, i) : i === 0 ? s.slice(0, 1) : '';
}

/** The file-name form of a name. */
export function fileSafe(name: unknown): string {
  const s = String(name ?? '').replace(/[^\p{L}\p{N}_\- ]/gu, '').trim().replace(/ /g, '');
  return s || 'Untitled';
}

/** A project from a caller's object, bounded like a file's (null when it is not one). */
export function checkProject(v: unknown): FontProject | null {
  return boundProjectNow(v)?.project ?? null;
}

/** The project inside a project file's text, read at once, or null when it is not one. */
export function readProjectFile(text: string): FontProject | null {
  const r = runAll(readProjectText(text));
  return r.ok ? r.project : null;
}

/** The text of a project file. */
export function projectFileText(project: FontProject): string {
  return JSON.stringify({ kernwell: 1, fontBuilder: 3, project });
}

export const projectFileName = (familyName: string): string => fileSafe(familyName) + '-project.json';
