// The font package built in a worker: the page hands over the project and gets the files
// back, while outlines, CFF, hints, TrueType, WOFF and the zip are made off its thread.
// The worker asks the page for the Brotli encoder (which runs in a worker of its own) and,
// where it has no stream compression, for zlib; progress comes back as it goes.
import * as opentype from 'opentype.js';
import { newProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import type { Serialiser } from '../builder/types';
import { createGlyphEngine } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import { buildPackage, type FontPackage } from './package';
import { canDeflate, deflate, type BrotliEncode } from './woff';
import type { ZipEntry } from './zip';

/** What the page lends the build: the same as the page's own build gets. */
export interface OffThreadOptions {
  brotli?: BrotliEncode;
  /** The zlib compressor; null leaves the WOFF files out; missing means the stream compression. */
  deflate?: ((d: Uint8Array) => Promise<Uint8Array>) | null;
  progress?: (text: string) => void;
  timer?: (part: string, ms: number) => void;
}

/** The worker could not build at all (it did not start, stopped, or the project could not be handed over). */
export class WorkerUnavailable extends Error {}

type ToWorker =
  | { type: 'build'; id: number; project: FontProject; brotli: boolean; deflate: 'own' | 'page' | 'none'; timed: boolean }
  | { type: 'answer'; n: number; data?: Uint8Array; error?: string };

type FromWorker =
  | { type: 'progress'; id: number; text: string }
  | { type: 'timer'; id: number; part: string; ms: number }
  | { type: 'call'; id: number; n: number; fn: 'brotli' | 'deflate'; data: Uint8Array }
  | { type: 'done'; id: number; name?: string; blob?: Blob; files?: ZipEntry[]; error?: string };

interface Port {
  onmessage: ((e: MessageEvent) => void) | null;
  postMessage(m: unknown, t?: Transferable[]): void;
}

/** The buffers under the files' bytes, each once, to hand over rather than copy. */
function buffersOf(files: ZipEntry[]): ArrayBuffer[] {
  const set = new Set<ArrayBuffer>();
  for (const f of files) {
    if (f.data instanceof Uint8Array && f.data.buffer instanceof ArrayBuffer) set.add(f.data.buffer);
    else if (f.data instanceof ArrayBuffer) set.add(f.data);
  }
  return [...set];
}

/** The worker's side: builds each package it is asked for with the studio's own engine and reader. */
export function serveBuilds(scope: Port): void {
  const calls = new Map<number, { ok(d: Uint8Array): void; fail(e: Error): void }>();
  let nextCall = 1;
  const ask = (id: number, fn: 'brotli' | 'deflate', data: Uint8Array): Promise<Uint8Array> =>
    new Promise((ok, fail) => {
      const n = nextCall++;
      calls.set(n, { ok, fail });
      scope.postMessage({ type: 'call', id, n, fn, data } satisfies FromWorker);
    });
  const reader = createSvgReader();
  scope.onmessage = (e: MessageEvent<ToWorker>) => {
    const m = e.data;
    if (m.type === 'answer') {
      const c = calls.get(m.n);
      calls.delete(m.n);
      if (!c) return;
      if (m.data instanceof Uint8Array) c.ok(m.data);
      else c.fail(new Error(m.error ?? 'The compressor failed.'));
      return;
    }
    if (m.type !== 'build') return;
    const id = m.id;
    void (async () => {
      try {
        const engine = createGlyphEngine(m.project as unknown as ProjectLike, { drawing: reader.drawingOutline });
        const zlib = m.deflate === 'none' ? null
          : m.deflate === 'own' && canDeflate() ? deflate
          : (d: Uint8Array) => ask(id, 'deflate', d);
        const pkg = await buildPackage(m.project, {
          engine,
          serialiser: opentype as unknown as Serialiser,
          brotli: m.brotli ? (d) => ask(id, 'brotli', d) : null,
          deflate: zlib,
          pause: async () => {},
          progress: (text) => scope.postMessage({ type: 'progress', id, text } satisfies FromWorker),
          timer: m.timed ? (part, ms) => scope.postMessage({ type: 'timer', id, part, ms } satisfies FromWorker) : undefined,
        });
        // The zip has its own copy of the bytes, so the files' buffers can be handed over.
        scope.postMessage({ type: 'done', id, name: pkg.name, blob: pkg.blob, files: pkg.files } satisfies FromWorker, buffersOf(pkg.files));
      } catch (err) {
        scope.postMessage({ type: 'done', id, error: err instanceof Error ? err.message : String(err) } satisfies FromWorker);
      }
    })();
  };
}

/** Two pen letters in every format, for warming the worker's code up before the first package. */
export function warmUpProject(): FontProject {
  const p = newProject();
  p.name = 'Warm Up';
  p.sets = {};
  p.extra = 'lo';
  const ring = Array.from({ length: 19 }, (_, i) => [230 + 210 * Math.cos((i / 18) * 2 * Math.PI), 240 + 240 * Math.sin((i / 18) * 2 * Math.PI)]);
  p.glyphs = { 108: { hand: [{ tool: 'pen', size: 80, pts: [[40, 0], [40, 720]] }] }, 111: { hand: [{ tool: 'pen', size: 80, pts: ring }] } };
  p.fmt = { ttf: true, web: true, ufo: true, hint: true };
  return p;
}

export interface PackageWorker {
  /** Builds the package in the worker; rejects with WorkerUnavailable when the worker cannot build at all. */
  build(project: FontProject, o: OffThreadOptions): Promise<FontPackage>;
  /** Builds a small package and drops it, so the first real one finds the worker's code warm; false when it could not. */
  warm(): Promise<boolean>;
  stop(): void;
}

/** The page's side of a package worker. */
export function startPackageWorker(worker: Worker): PackageWorker {
  const jobs = new Map<number, { o: OffThreadOptions; ok(p: FontPackage): void; fail(e: Error): void }>();
  let next = 1;
  let gone: string | null = null;
  const failAll = (why: string): void => {
    gone = why;
    for (const j of jobs.values()) j.fail(new WorkerUnavailable(why));
    jobs.clear();
  };
  const answer = (n: number, p: Promise<Uint8Array>): void => {
    p.then(
      (data) => worker.postMessage({ type: 'answer', n, data } satisfies ToWorker, [data.buffer as ArrayBuffer]),
      (err) => worker.postMessage({ type: 'answer', n, error: err instanceof Error ? err.message : String(err) } satisfies ToWorker),
    );
  };
  worker.onmessage = (e: MessageEvent<FromWorker>) => {
    const m = e.data;
    const job = jobs.get(m.id);
    if (!job) return;
    if (m.type === 'progress') job.o.progress?.(m.text);
    else if (m.type === 'timer') job.o.timer?.(m.part, m.ms);
    else if (m.type === 'call') {
      const fn = m.fn === 'brotli' ? job.o.brotli : job.o.deflate;
      answer(m.n, fn ? Promise.resolve().then(() => fn(m.data)) : Promise.reject(new Error('No compressor.')));
    } else if (m.type === 'done') {
      jobs.delete(m.id);
      if (m.error !== undefined || !m.blob || !m.files || !m.name) job.fail(new Error(m.error ?? ''));
      else job.ok({ name: m.name, blob: m.blob, files: m.files });
    }
  };
  worker.onerror = (e) => { e.preventDefault?.(); failAll('The package worker stopped.'); };
  worker.onmessageerror = () => failAll('The package worker could not answer.');
  const api: PackageWorker = {
    build(project, o) {
      if (gone) return Promise.reject(new WorkerUnavailable(gone));
      return new Promise<FontPackage>((ok, fail) => {
        const id = next++;
        // The page's stream compression is the worker's too (same engine, same bytes); any other is lent.
        const deflateMode = o.deflate === null ? 'none' : o.deflate === undefined || o.deflate === deflate ? 'own' : 'page';
        jobs.set(id, { o, ok, fail });
        try {
          worker.postMessage({ type: 'build', id, project, brotli: !!o.brotli, deflate: deflateMode, timed: !!o.timer } satisfies ToWorker);
        } catch (err) {
          // A project the worker cannot be handed (it holds something that does not copy).
          jobs.delete(id);
          fail(new WorkerUnavailable(err instanceof Error ? err.message : String(err)));
        }
      });
    },
    warm() {
      return api.build(warmUpProject(), { brotli: null }).then(() => true, () => false);
    },
    stop() {
      worker.terminate();
      failAll('The package worker was stopped.');
    },
  };
  return api;
}
