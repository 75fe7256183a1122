// The Brotli encoder at quality 11 in a worker of its own, so the page stays free while
// web fonts are compressed, and so the encoder's WebAssembly is warmed up (compiled to its
// faster tiers) while the page is idle rather than during the first download.
import init, * as wasm from '../../node_modules/brotli-wasm/pkg.web/brotli_wasm.js';
import { brotliFrom, warmUpSample } from './brotli';

type Msg = { type: 'init'; wasm?: Uint8Array } | { type: 'compress'; id: number; data: Uint8Array };

const scope = self as unknown as { onmessage: ((e: MessageEvent<Msg>) => void) | null; postMessage(m: unknown, t?: Transferable[]): void };
let encode: ((d: Uint8Array) => Uint8Array) | null = null;
let ready: Promise<void> | null = null;

scope.onmessage = (e) => {
  const msg = e.data;
  if (msg.type === 'init') {
    ready = (async () => {
      try {
        await init(msg.wasm);
        encode = brotliFrom(wasm);
        encode(warmUpSample());
        scope.postMessage({ type: 'ready', ok: true });
      } catch (err) {
        scope.postMessage({ type: 'ready', ok: false, error: String(err) });
      }
    })();
    return;
  }
  if (msg.type === 'compress') {
    void (ready ?? Promise.resolve()).then(() => {
      try {
        if (!encode) throw new Error('no encoder');
        const out = encode(msg.data);
        scope.postMessage({ type: 'done', id: msg.id, data: out }, [out.buffer]);
      } catch (err) {
        scope.postMessage({ type: 'done', id: msg.id, error: String(err) });
      }
    });
  }
};
