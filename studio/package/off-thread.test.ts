import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as opentype from 'opentype.js';
import { brotliCompressSync, constants, deflateSync } from 'node:zlib';
import { MessageChannel } from 'node:worker_threads';
import { createGlyphEngine } from '../glyphs';
import { familyProject } from '../builder/test-family';
import type { Serialiser } from '../builder/types';
import { createSvgReader } from '../svg/index';
import { serveBuilds, startPackageWorker, WorkerUnavailable } from './off-thread';
import { buildPackage } from './package';
import type { ZipEntry } from './zip';

const brotli = async (d: Uint8Array): Promise<Uint8Array> =>
  new Uint8Array(brotliCompressSync(d, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }));
const zlib = async (d: Uint8Array): Promise<Uint8Array> => new Uint8Array(deflateSync(d));

/** A package worker on a message channel: the same messages, copies and hand-overs as a real one. */
function channelWorker(): { worker: Worker; close(): void } {
  const { port1, port2 } = new MessageChannel();
  serveBuilds(port1 as never);
  const worker = Object.assign(port2, { terminate: () => port2.close() }) as unknown as Worker;
  return { worker, close: () => { port1.close(); port2.close(); } };
}

const bytesOf = (d: ZipEntry['data']): Buffer => Buffer.from(typeof d === 'string' ? new TextEncoder().encode(d) : new Uint8Array(d as ArrayBuffer));

describe('the package built in a worker', () => {
  // The fonts carry the time they were made (to the second): both builds see the same clock.
  beforeEach(() => { vi.useFakeTimers({ toFake: ['Date'] }); vi.setSystemTime(new Date('2024-05-06T07:08:09Z')); });
  afterEach(() => { vi.useRealTimers(); });

  it('holds the same files, byte for byte, as the one built on the page, with the same progress', async () => {
    const project = familyProject('Twin Hand');
    project.fmt = { ttf: true, web: true, ufo: true, hint: true };
    const pageSteps: string[] = [];
    const page = await buildPackage(project, {
      engine: createGlyphEngine(project as never, { drawing: createSvgReader().drawingOutline }),
      serialiser: opentype as unknown as Serialiser,
      brotli,
      deflate: zlib,
      pause: async () => {},
      progress: (t) => pageSteps.push(t),
    });
    const { worker, close } = channelWorker();
    try {
      const steps: string[] = [];
      const off = await startPackageWorker(worker).build(project, { brotli, deflate: zlib, progress: (t) => steps.push(t) });
      expect(steps).toEqual(pageSteps);
      expect(off.name).toBe(page.name);
      expect(off.files.map((f) => f.name)).toEqual(page.files.map((f) => f.name));
      for (const ext of ['.otf', '.ttf', '.woff', '.woff2', '.css', '.glif']) expect(off.files.some((f) => f.name.endsWith(ext)), ext).toBe(true);
      off.files.forEach((f, i) => expect(bytesOf(f.data).equals(bytesOf(page.files[i].data)), f.name).toBe(true));
      expect(Buffer.from(await off.blob.arrayBuffer()).equals(Buffer.from(await page.blob.arrayBuffer()))).toBe(true);
    } finally {
      close();
    }
  }, 60_000);

  it('warms up, and answers "unavailable" for a project it cannot be handed and once stopped, so the page builds instead', async () => {
    const { worker, close } = channelWorker();
    try {
      const w = startPackageWorker(worker);
      expect(await w.warm()).toBe(true);
      const p = { ...familyProject(), keep: () => 1 } as never;
      await expect(w.build(p, { brotli: null, deflate: null })).rejects.toBeInstanceOf(WorkerUnavailable);
      w.stop();
      await expect(w.build(familyProject(), { brotli: null, deflate: null })).rejects.toBeInstanceOf(WorkerUnavailable);
      expect(await w.warm()).toBe(false);
    } finally {
      close();
    }
  });
});
