// Bench page script: the web page export of 20 pages with two 50 MB videos
// against a bare base64 encoding of the same bytes, and one frame of the stage
// player on a page of 40 waving letters against an empty animation frame.
import '../../desktop/docmotion/install';
import '../../desktop/docweb/install';
import type { CapturedPage, Draw } from '../../desktop/docexport/types';
import { pushBase64 } from '../../desktop/docweb/document';

const w = window as Window;
const MB = 1024 * 1024;

function bytes(n: number, seed: number): Uint8Array {
  const b = new Uint8Array(n);
  let x = seed >>> 0;
  for (let i = 0; i < n; i += 4) {
    x = (x * 1664525 + 1013904223) >>> 0;
    b[i] = x;
    b[i + 1] = x >>> 8;
    b[i + 2] = x >>> 16;
    b[i + 3] = x >>> 24;
  }
  return b;
}

/** Twenty pages: shapes, a picture and a video on every page, two video files in all. */
function pages(): CapturedPage[] {
  const out: CapturedPage[] = [];
  const href = 'data:image/png;base64,' + 'A'.repeat(40000);
  for (let i = 0; i < 20; i++) {
    const box = { x: 40, y: 40, w: 400, h: 300 };
    const draws: Draw[] = [
      { type: 'shape', kind: 'shape', id: `s${i}`, motion: { type: 'pop', start: 0, dur: 650 }, box, shape: 'star', page: i, ...box, fill: '#f6c453', stroke: '#333333', sw: 4, radius: 0, opacity: 1 },
      { type: 'image', kind: 'image', id: `i${i}`, motion: { type: 'slide', start: 200, dur: 800 }, box, media: `p${i}`, page: i, ...box, opacity: 1, href },
      { type: 'video', kind: 'video', id: `v${i}`, motion: { type: 'fade', start: 0, dur: 700 }, box, media: i % 2 ? 'clipA' : 'clipB', page: i, ...box, opacity: 1, dur: 10, href },
    ];
    out.push({ index: i, draws });
  }
  return out;
}

async function timed(fn: () => Promise<unknown>): Promise<number> {
  const t0 = performance.now();
  await fn();
  return performance.now() - t0;
}

export async function exportRun(rounds = 3) {
  const a = new Blob([bytes(50 * MB, 1) as BlobPart], { type: 'video/mp4' });
  const b = new Blob([bytes(50 * MB, 2) as BlobPart], { type: 'video/mp4' });
  const files: Record<string, Blob> = { clipA: a, clipB: b };
  const list = pages();
  const bare: number[] = [];
  const page: number[] = [];
  let size = 0;
  for (let r = 0; r < rounds; r++) {
    // Taking turns, so that neither side always runs on a warmer engine.
    bare.push(await timed(async () => {
      const parts: BlobPart[] = [];
      for (const f of [a, b]) pushBase64(parts, new Uint8Array(await f.arrayBuffer()));
      size = new Blob(parts).size;
    }));
    page.push(await timed(async () => {
      const blob = await w.PimDocWeb!.webPage(list, {
        title: 'Bench', w: 480, h: 320, paper: '#ffffff', k: 1, drop: () => 0.8, source: () => null,
        load: async (m) => files[m] ?? null, motion: w.PimDocMotion!.source,
      });
      if (blob.size < size) throw new Error('the page came out smaller than its videos');
    }));
  }
  return { bare: Math.min(...bare), page: Math.min(...page) };
}

const nextFrame = () => new Promise<number>((r) => requestAnimationFrame(r));

export async function frameRun(frames = 240) {
  if (!document.getElementById('stage-css')) {
    const s = document.createElement('style');
    s.id = 'stage-css';
    s.textContent = w.PimDocWeb!.STAGE_CSS;
    document.head.append(s);
  }
  const stage = document.createElement('div');
  stage.style.cssText = 'position:relative;width:480px;height:320px';
  let letters = '';
  for (let i = 0; i < 40; i++) letters += `<span class="c" style="left:${10 + (i % 20) * 22}px;top:${i < 20 ? 40 : 140}px;font-family:serif;font-size:36px">${String.fromCharCode(97 + (i % 26))}</span>`;
  stage.innerHTML = `<div class="pg" style="width:480px;height:320px;background:#fff"><div class="ly" data-m='{"type":"wave","start":0,"dur":1400}' data-size="36" data-o="1" style="opacity:1;transform-origin:240px 160px;color:#123456">${letters}</div></div>`;
  document.body.append(stage);
  const player = w.PimDocWeb!.player(stage, { k: 1 });
  const measure = async (work: (t: number) => void) => {
    const times: number[] = [];
    let t = 0;
    for (let i = 0; i < frames; i++) {
      await nextFrame();
      const t0 = performance.now();
      work(t);
      void document.body.offsetHeight;
      void getComputedStyle(stage.querySelector('.c')!).transform;
      times.push(performance.now() - t0);
      t += 16.7;
    }
    // The mean: the clock's steps are coarser than one frame's work.
    return times.reduce((a, b) => a + b, 0) / times.length;
  };
  const empty: number[] = [];
  const moving: number[] = [];
  for (let r = 0; r < 3; r++) {
    empty.push(await measure(() => undefined));
    moving.push(await measure((t) => player.at(t)));
  }
  stage.remove();
  return { empty: Math.min(...empty), frame: Math.min(...moving) };
}

(window as unknown as { __bench: unknown }).__bench = { exportRun, frameRun };
