// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import type { FontProject, LibraryRecord, PimLibraryApi } from '../../shared/library/types';
import type { KernwellApi } from '../engine/types';
import { FontError, MSG_GONE, MSG_KEEP_FAILED, fontSwitch } from './fonts';

/** A stand-in engine holding one project, loading as the engine loads (JSON text). */
function engine(start: FontProject) {
  let S: FontProject = start;
  const calls: string[] = [];
  const K = {
    state: () => S,
    stepCount: () => 14,
    step: () => S.step ?? 0,
    go: (k: number) => { S.step = k; calls.push('go ' + k); },
    flush: () => calls.push('flush'),
    toast: (t: string) => calls.push('toast ' + t),
    blank: () => ({ name: '', glyphs: {} }) as FontProject,
    load: (text: string) => { S = JSON.parse(text); calls.push('load ' + S.pid); },
  } as unknown as KernwellApi;
  return { K, calls, get S() { return S; } };
}

function library(records: Record<string, FontProject>, fail: { put?: boolean; get?: boolean; putNull?: boolean } = {}) {
  const kept: FontProject[] = [];
  const lib = {
    async put(p: FontProject) {
      if (fail.put) throw new Error('QuotaExceededError');
      if (fail.putNull) return null;
      kept.push(JSON.parse(JSON.stringify(p)));
      return { id: p.pid } as LibraryRecord;
    },
    async get(id: string) {
      if (fail.get) throw new Error('the database is gone');
      const data = records[id];
      return data ? ({ id, name: data.name, savedAt: 1, drawn: 0, data } as LibraryRecord) : undefined;
    },
  } as unknown as PimLibraryApi;
  return { lib, kept };
}

const open = (): FontProject => ({ pid: 'popen', name: 'Open one', step: 4, glyphs: { 65: { hand: [] } } } as unknown as FontProject);

describe('switching fonts', () => {
  it('keeps the open font (the shape first, then the pending save) before loading another, with its id and a valid step', async () => {
    const e = engine(open());
    const { lib, kept } = library({ pother: { name: 'Other', step: 2 } as FontProject });
    const order: string[] = [];
    const fonts = fontSwitch({ K: e.K, library: () => lib, shapes: () => ({ commit: () => order.push('commit'), discard() {}, borrow() {} }) });
    const seen = vi.fn();
    document.addEventListener('kernwell:tab', seen);
    expect(await fonts.show('pother', 8)).toBe('pother');
    expect(order).toEqual(['commit']);
    expect(kept.map((p) => p.pid)).toEqual(['popen']);
    expect(e.S.pid).toBe('pother');
    expect(e.S.step).toBe(8);
    expect(seen).toHaveBeenCalledOnce();
    // the font already open: only the step, and an invalid step is left alone
    await fonts.show('pother', 99);
    expect(e.S.step).toBe(8);
    await fonts.show('pother', 3);
    expect(e.S.step).toBe(3);
  });

  it('a kept font is worked out before it is loaded, and what was worked out let go once it is', async () => {
    const e = engine(open());
    const { lib } = library({ pother: { name: 'Other', step: 2 } as FontProject });
    let finish = (): void => undefined;
    const K = e.K as KernwellApi & { prepare(p: FontProject): Promise<void>; settled(): void };
    K.prepare = (p) => { e.calls.push('prepare ' + p.pid); return new Promise<void>((ok) => { finish = ok; }); };
    K.settled = () => e.calls.push('settled');
    const fonts = fontSwitch({ K, library: () => lib });
    const shown = fonts.show('pother');
    await vi.waitFor(() => expect(e.calls).toContain('prepare pother'));
    expect(e.calls.filter((c) => c.startsWith('load'))).toEqual([]);
    finish();
    expect(await shown).toBe('pother');
    expect(e.calls.slice(e.calls.indexOf('prepare pother'))).toEqual(['prepare pother', 'load pother', 'settled']);
  });

  it('fails "gone" for a deleted font and keeps the open one', async () => {
    const e = engine(open());
    const { lib } = library({});
    const fonts = fontSwitch({ K: e.K, library: () => lib });
    const err = await fonts.show('pdeleted').catch((x: unknown) => x);
    expect(err).toBeInstanceOf(FontError);
    expect(err).toMatchObject({ code: 'gone', message: MSG_GONE });
    expect(e.S.pid).toBe('popen');
  });

  it('stops, with the toast, when the open font cannot be kept; nothing is loaded', async () => {
    for (const fail of [{ put: true }, { get: true }]) {
      const e = engine(open());
      const { lib } = library({ pother: { name: 'Other' } as FontProject }, fail);
      const fonts = fontSwitch({ K: e.K, library: () => lib });
      await expect(fonts.show('pother')).rejects.toThrow();
      if (fail.put) await expect(fonts.fresh()).rejects.toThrow();
      expect(e.S.pid).toBe('popen');
      expect(e.calls.some((c) => c.startsWith('load'))).toBe(false);
      if (fail.put) expect(e.calls).toContain('toast ' + MSG_KEEP_FAILED);
    }
    const e = engine(open());
    const fonts = fontSwitch({ K: e.K, library: () => undefined });
    await expect(fonts.keep()).rejects.toMatchObject({ code: 'keep' });
  });

  it('an empty, unnamed font that the library declines to keep is no failure', async () => {
    const e = engine({ name: '', glyphs: {} } as FontProject);
    const { lib } = library({}, { putNull: true });
    const fonts = fontSwitch({ K: e.K, library: () => lib });
    await expect(fonts.keep()).resolves.toBeUndefined();
    const id = await fonts.fresh('sketch');
    expect(id).toMatch(/^p/);
  });

  it('a new font gets a new id and its mode as the picker sets it; forgetting replaces only the font held', async () => {
    const e = engine(open());
    const { lib, kept } = library({});
    const choose = vi.fn(() => true);
    const fonts = fontSwitch({ K: e.K, library: () => lib, shell: () => ({ reload() {}, pickMode() {}, choose }) });
    const id = await fonts.fresh('draft');
    expect(id).not.toBe('popen');
    expect(e.S.pid).toBe(id);
    expect(choose).toHaveBeenCalledWith('draft');
    expect(kept.map((p) => p.pid)).toEqual(['popen']);
    expect(fonts.forget('popen')).toBe(false);
    expect(fonts.forget(id)).toBe(true);
    expect(e.S.pid).not.toBe(id);
    expect(kept).toHaveLength(1);
    expect(fonts.current().id).toBe(e.S.pid);
  });
});
