// One muxer in a process of its own, so its peak memory is its own:
//   node child.mjs <kernwell-mp4|kernwell-webm|mp4-muxer|webm-muxer|floor> <built writers module> <frames>
// Prints one JSON line: add and finish times, the file size, and the peak memory it added.
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const [which, modulePath, frameArg] = process.argv.slice(2);
const FRAMES = Number(frameArg);
const WIDTH = 1484;
const HEIGHT = 1920;
const AVCC = Uint8Array.from([1, 0x64, 0, 0x32, 0xff, 0xe1, 0, 4, 0x67, 0x64, 0, 0x32, 1, 0, 2, 0x68, 0xee]);

// Frames as a document video gives them: 1/30 s each, a key frame every 60,
// key frames about 40 KB and the rest 2 to 8 KB.
/** A size that wanders over [0, n) from frame to frame, the same in every process. */
const spread = (f, n) => (Math.imul(f + 1, 2654435761) >>> 0) % n;
const chunks = Array.from({ length: FRAMES }, (_, f) => {
  const key = f % 60 === 0;
  const data = new Uint8Array(key ? 40000 + spread(f, 2000) : 2000 + spread(f, 6000)).fill(f & 0xff);
  return {
    type: key ? 'key' : 'delta',
    timestamp: Math.round((f * 1000000) / 30),
    duration: Math.round(1000000 / 30),
    byteLength: data.length,
    copyTo: (d) => d.set(data),
    data,
  };
});
const meta = { decoderConfig: { description: AVCC } };

async function muxer() {
  if (which === 'kernwell-mp4' || which === 'kernwell-webm') {
    const { createMux } = await import(pathToFileURL(modulePath).href);
    const mux = createMux();
    const w = which === 'kernwell-mp4' ? mux.mp4({ width: WIDTH, height: HEIGHT }) : mux.webm({ width: WIDTH, height: HEIGHT, codec: 'V_VP9' });
    return { add: (c, i) => w.add(c, i === 0 ? meta : undefined), finish: () => w.finish() };
  }
  if (which === 'floor') {
    // What any in-memory writer must do: copy each frame out, then into one file.
    const kept = [];
    return {
      add: (c) => kept.push(c.data.slice()),
      finish: () => {
        const file = new Uint8Array(kept.reduce((s, k) => s + k.length, 0));
        let at = 0;
        for (const k of kept) file.set(k, (at += k.length) - k.length);
        return file;
      },
    };
  }
  if (which === 'mp4-muxer') {
    const { Muxer, ArrayBufferTarget } = await import('mp4-muxer');
    const target = new ArrayBufferTarget();
    const m = new Muxer({ target, video: { codec: 'avc', width: WIDTH, height: HEIGHT }, fastStart: 'in-memory' });
    return { add: (c, i) => m.addVideoChunkRaw(c.data, c.type, c.timestamp, c.duration, i === 0 ? meta : undefined), finish: () => (m.finalize(), new Uint8Array(target.buffer)) };
  }
  const { Muxer, ArrayBufferTarget } = await import('webm-muxer');
  const target = new ArrayBufferTarget();
  const m = new Muxer({ target, video: { codec: 'V_VP9', width: WIDTH, height: HEIGHT } });
  return { add: (c) => m.addVideoChunkRaw(c.data, c.type, c.timestamp), finish: () => (m.finalize(), new Uint8Array(target.buffer)) };
}

const m = await muxer();
global.gc?.();
const before = process.resourceUsage().maxRSS;
const t0 = performance.now();
chunks.forEach((c, i) => m.add(c, i));
const t1 = performance.now();
const file = m.finish();
const t2 = performance.now();
const peak = process.resourceUsage().maxRSS;
console.log(JSON.stringify({ which, add: t1 - t0, finish: t2 - t1, bytes: file.length, input: chunks.reduce((s, c) => s + c.byteLength, 0), peakAddedMB: (peak - before) / 1024 }));
