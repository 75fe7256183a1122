// The stage player: moves the layer wrappers, letters, pen strokes and videos
// of a stage by the motion clock. It uses nothing outside itself but the clock,
// so its own text goes into an exported web page unchanged: the editor's Play
// and the page run the same player.
import type { Look, PimDocMotionApi } from '../docmotion/types';
import type { PlayerOptions, StagePlayer } from './types';

export function stagePlayer(root: ParentNode, o?: PlayerOptions): StagePlayer {
  const opts = o || {};
  const clock: PimDocMotionApi | undefined = opts.clock || (typeof window !== 'undefined' ? (window as { PimDocMotion?: PimDocMotionApi }).PimDocMotion : undefined);
  const k = typeof opts.k === 'number' && opts.k > 0 ? opts.k : 1;
  const read = (v: string | null, d: number) => {
    const n = parseFloat(v ?? '');
    return isFinite(n) ? n : d;
  };
  const atRest = (l: Look) => l.o === 1 && l.x === 0 && l.y === 0 && l.s === 1;
  // A video is left alone until it shows its picture and while it seeks: in
  // WebKitGTK a seek or pause while its media pipeline is still setting up or
  // waiting to show a first picture can lock the page's thread for good.
  const ready = (el: HTMLVideoElement) => el.readyState >= 2 && !el.seeking;
  const seek = (el: HTMLVideoElement, to: number) => {
    try {
      if (Math.abs(el.currentTime - to) >= 0.0005) el.currentTime = to;
    } catch {
      /* not ready to seek */
    }
  };
  type Item = {
    el: HTMLElement; m: { type: string; start: number; dur: number } | null; base: number; size: number;
    letters: HTMLElement[]; paths: { el: SVGElement; j: number }[]; n: number; tx: HTMLElement | null; st: HTMLElement | null;
  };
  const items: Item[] = [];
  for (const el of Array.from(root.querySelectorAll<HTMLElement>('.ly[data-m]'))) {
    let m = null;
    try {
      m = JSON.parse(el.getAttribute('data-m') || 'null');
    } catch {
      m = null;
    }
    const paths = Array.from(el.querySelectorAll<SVGElement>('.st path')).map((p) => ({ el: p, j: read(p.getAttribute('data-j'), 0) }));
    let n = 0;
    for (const p of paths) n = Math.max(n, p.j + 1);
    items.push({
      el, m, base: read(el.getAttribute('data-o'), 1), size: read(el.getAttribute('data-size'), 16),
      letters: Array.from(el.querySelectorAll<HTMLElement>('.c')), paths, n,
      tx: el.querySelector<HTMLElement>('.tx'), st: el.querySelector<HTMLElement>('.st'),
    });
  }
  const videos = Array.from(root.querySelectorAll<HTMLVideoElement>('video.vd')).map((el) => ({
    el, start: read(el.getAttribute('data-start'), 0), dur: read(el.getAttribute('data-dur'), 0),
    /** Started in this run: a refused or stalled start is not tried again every frame. */
    on: false,
    /** Waiting for a seek to land before going back to its first picture. */
    parked: false,
  }));
  // Each video starts over from the player, a turn after it ends, rather than
  // by its own loop: WebKitGTK's loop seeks at once as the end comes, which
  // can lock the page's thread while the last picture waits to be shown.
  for (const v of videos) {
    v.el.loop = false;
    v.el.addEventListener('ended', () => {
      v.on = false;
    });
  }
  let length = clock ? clock.length(items.map((i) => i.m)) : 0;
  for (const v of videos) length = Math.max(length, v.start + v.dur);
  const loops = videos.length > 0 || items.some((i) => !!i.m && i.m.type === 'wave');
  let running = false;
  let frame = 0;
  let round = 0;

  function at(t: number) {
    for (const v of videos) {
      const el = v.el;
      if (!ready(el)) {
        // Stopped while a seek is landing: back to the first picture once it has.
        if (!running) v.on = false;
        if (!running && el.seeking && !v.parked) {
          v.parked = true;
          el.addEventListener('seeked', () => {
            v.parked = false;
            if (running || !ready(el)) return;
            if (!el.paused) el.pause();
            seek(el, 0);
          }, { once: true });
        }
        continue;
      }
      if (!running || !isFinite(t) || t < v.start) {
        v.on = false;
        // Back to the first picture once paused, so the two are not asked for at once.
        if (!el.paused) {
          el.addEventListener('pause', () => !v.on && ready(el) && seek(el, 0), { once: true });
          el.pause();
        } else seek(el, 0);
      } else if (el.paused && !v.on) {
        v.on = true;
        const d = el.duration;
        const to = isFinite(d) && d > 0 ? ((t - v.start) / 1000) % d : 0;
        const go = () => {
          if (!running || !v.on) return;
          const p = el.play();
          if (p && typeof p.catch === 'function') p.catch(() => undefined);
        };
        // Within a few frames of its place it just plays; otherwise it plays once it has seeked.
        if (Math.abs(el.currentTime - to) < 0.1) go();
        else {
          el.addEventListener('seeked', go, { once: true });
          seek(el, to);
        }
      }
    }
    if (!clock) return;
    for (const it of items) {
      const l = clock.look(it.m, t, k);
      it.el.style.opacity = String(it.base * l.o);
      it.el.style.transform = atRest(l) ? 'none' : `translate(${l.x}px,${l.y}px) scale(${l.s})`;
      const n = it.letters.length;
      for (let i = 0; i < n; i++) {
        const c = clock.letter(it.m, i, n, t, it.size);
        const s = it.letters[i].style;
        s.opacity = String(c.o);
        s.transform = atRest(c) ? 'none' : `translateY(${c.y}px) scale(${c.s})`;
      }
      if (it.paths.length) {
        let drawing = false;
        for (const p of it.paths) {
          const v = clock.stroke(it.m, p.j, it.n, t);
          if (v < 1) drawing = true;
          p.el.style.strokeDashoffset = String(1 - v);
        }
        if (it.tx) it.tx.style.visibility = drawing ? 'hidden' : '';
        if (it.st) it.st.style.visibility = drawing ? '' : 'hidden';
      }
    }
  }

  function stop() {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    round++;
    running = false;
    for (const v of videos) {
      v.on = false;
      if (ready(v.el) && !v.el.paused) v.el.pause();
    }
  }

  function play() {
    stop();
    at(0);
    running = true;
    const mine = round;
    let first = -1;
    const step = (now: number) => {
      if (mine !== round) return;
      if (first < 0) first = now;
      const t = now - first;
      at(t);
      if (t < length + 60 || (loops && !opts.once)) {
        frame = requestAnimationFrame(step);
        return;
      }
      frame = 0;
      running = false;
      at(Infinity);
      if (typeof opts.onEnd === 'function') opts.onEnd();
    };
    frame = requestAnimationFrame(step);
  }

  return { play, stop, at, length, loops };
}
