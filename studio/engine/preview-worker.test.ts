// The preview font built in its worker (the worker's own code, run here) is byte for byte
// the font the builder makes on the page from the same project, after every kind of change.
import { afterAll, describe, expect, it } from 'vitest';
import { newProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import { createGlyphEngine } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import { builderPreview } from './preview';

type Reply = { id: number; bytes?: Uint8Array | null; error?: string };
const replies: Reply[] = [];
const scope = globalThis as unknown as { self: { onmessage: ((e: { data: unknown }) => Promise<void>) | null; postMessage(m: Reply): void } };
scope.self = { onmessage: null, postMessage: (m) => void replies.push(m) };
await import('./preview-worker');
const worker = scope.self;
afterAll(() => { delete (globalThis as { self?: unknown }).self; });

let id = 0;
/** One build through the worker, the project cloned as a message clones it. */
async function inWorker(p: FontProject, styleKey: string): Promise<Uint8Array | null> {
  const n = ++id;
  await worker.onmessage!({ data: structuredClone({ id: n, project: p, styleKey }) });
  const r = replies.find((x) => x.id === n)!;
  if (r.error !== undefined) throw new Error(r.error);
  return r.bytes ?? null;
}

/** The same build on the page's thread, from a glyph engine made afresh. */
function onPage(p: FontProject, styleKey: string): Uint8Array | null {
  const reader = createSvgReader();
  const copy = structuredClone(p);
  const engine = createGlyphEngine(copy as ProjectLike, { drawing: (key, cp, g, q) => reader.drawingOutline(key, cp, g, q) });
  const out = builderPreview(copy, styleKey, engine) as Uint8Array | ArrayBuffer | null;
  return out ? new Uint8Array(out) : null;
}

/** The bytes with the head table's two dates (the build's clock) and the checksums they change set to zero. */
function dateless(bytes: Uint8Array): Uint8Array {
  const b = bytes.slice();
  const v = new DataView(b.buffer);
  const n = v.getUint16(4);
  for (let i = 0; i < n; i++) {
    const rec = 12 + i * 16;
    if (String.fromCharCode(b[rec], b[rec + 1], b[rec + 2], b[rec + 3]) !== 'head') continue;
    const off = v.getUint32(rec + 8);
    v.setUint32(rec + 4, 0);
    v.setUint32(off + 8, 0);
    b.fill(0, off + 20, off + 36);
  }
  return b;
}

const pen = (pts: number[][]) => ({ tool: 'pen', size: 80, angle: 30, pts });
const SQUARE = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><path d="M200 300h500v500h-500z"/><circle cx="450" cy="550" r="100" fill="#fff"/></svg>';

function start(): FontProject {
  const p = newProject();
  Object.assign(p, {
    name: 'Heron Hand',
    glyphs: {
      65: { hand: [pen([[60, 0], [300, 700], [540, 0]]), pen([[150, 250], [450, 250]])] },
      72: { hand: [pen([[100, 0], [100, 700]]), pen([[500, 0], [500, 700]]), pen([[100, 350], [500, 350]])] },
      79: { svg: SQUARE, place: 'fit' },
      111: { hand: [pen([[100, 250], [300, 480], [500, 250], [300, 20], [100, 250]])] },
    },
    kern: [{ a: 65, b: 72, v: -40 }],
  });
  return p;
}

describe('the preview font built in its worker', () => {
  const p = start();
  const steps: [string, (q: FontProject) => string][] = [
    ['the first build', () => '400'],
    ['again, nothing changed', () => '400'],
    ['a stroke added to one letter', (q) => { q.glyphs![72]!.hand!.push(pen([[300, 0], [300, 700]])); return '400'; }],
    ['only the selection and the save time changed', (q) => { q.sel = 72; q.savedAt = 1; return '400'; }],
    ['a letter removed, one added', (q) => { delete q.glyphs![111]; q.glyphs![86] = { hand: [pen([[60, 700], [300, 0], [540, 700]])] }; return '400'; }],
    ['the spacing changed for every letter', (q) => { q.side = 90; return '400'; }],
    ['the drawing replaced', (q) => { q.glyphs![79] = { svg: SQUARE.replace('r="100"', 'r="60"'), place: 'fit' }; return '400'; }],
    ['a bold with a letter of its own', (q) => {
      q.fam = { base: 400, weights: [400, 700], italic: false, slant: 12, delta: {} };
      q.over = { 700: { 65: { hand: [pen([[60, 0], [300, 700]])] } } };
      return '700';
    }],
    ['the bold letter changed', (q) => { q.over![700]![65] = { hand: [pen([[60, 0], [300, 700], [540, 0]])] }; return '700'; }],
    ['the bold letter gone, back to the regular', (q) => { q.over = {}; return '400'; }],
  ];
  it.each(steps.map(([what, change], i) => [what, change, i] as const))('%s', async (_what, change) => {
    const styleKey = change(p);
    const fresh = onPage(p, styleKey);
    const built = await inWorker(p, styleKey);
    expect(fresh).not.toBeNull();
    expect(built).not.toBeNull();
    expect(dateless(built!)).toEqual(dateless(fresh!));
  });
});
