// The page's Brotli encoder at quality 11: in a worker when the page can start one (the
// page goes on while it compresses), else on the page's own thread.

export type BrotliApi = { compress(d: Uint8Array, o: { quality: number }): Uint8Array };

/** The encoder at quality 11 over the Brotli library's interface. */
export function brotliFrom(api: BrotliApi): (d: Uint8Array) => Uint8Array {
  return (d: Uint8Array) => api.compress(d, { quality: 11 });
}

/** Bytes that look like font tables (runs, small numbers, repeats), for warming the encoder up. */
export function warmUpSample(size = 64 * 1024): Uint8Array {
  const out = new Uint8Array(size);
  let x = 0x2545f491;
  for (let i = 0; i < size; i++) {
    x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
    out[i] = i % 16 < 4 ? (x >>> 24) & 0xff : i % 16 < 10 ? (i >> 4) & 0x7f : out[Math.max(0, i - 48)];
  }
  return out;
}

export interface BrotliWorker {
  /** Resolves true once the encoder has loaded and warmed up, false when it cannot. */
  ready: Promise<boolean>;
  encode(data: Uint8Array): Promise<Uint8Array>;
  stop(): void;
}

/** Starts the encoder in a worker; `wasm` hands it the library's WebAssembly instead of its own file. */
export function startBrotliWorker(worker: Worker, wasm?: Uint8Array): BrotliWorker {
  const waiting = new Map<number, { ok(d: Uint8Array): void; fail(e: Error): void }>();
  let next = 1;
  let failed = false;
  let ok: (v: boolean) => void = () => {};
  const ready = new Promise<boolean>((r) => { ok = r; });
  const failAll = (why: string): void => {
    failed = true;
    ok(false);
    for (const w of waiting.values()) w.fail(new Error(why));
    waiting.clear();
  };
  worker.onmessage = (e: MessageEvent<{ type: string; ok?: boolean; id?: number; data?: Uint8Array; error?: string }>) => {
    const m = e.data;
    if (m.type === 'ready') {
      if (m.ok) ok(true);
      else failAll(m.error ?? 'The encoder did not load.');
    } else if (m.type === 'done' && typeof m.id === 'number') {
      const w = waiting.get(m.id);
      waiting.delete(m.id);
      if (!w) return;
      if (m.data instanceof Uint8Array) w.ok(m.data);
      else w.fail(new Error(m.error ?? 'The encoder failed.'));
    }
  };
  worker.onerror = () => failAll('The encoder stopped.');
  worker.postMessage({ type: 'init', wasm });
  return {
    ready,
    encode(data) {
      if (failed) return Promise.reject(new Error('The encoder is not available.'));
      return new Promise<Uint8Array>((resolve, reject) => {
        const id = next++;
        waiting.set(id, { ok: resolve, fail: reject });
        worker.postMessage({ type: 'compress', id, data }, [data.buffer]);
      });
    },
    stop() {
      worker.terminate();
      failAll('The encoder was stopped.');
    },
  };
}
