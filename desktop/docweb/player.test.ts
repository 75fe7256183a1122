import { afterEach, describe, expect, it, vi } from 'vitest';
import { stagePlayer } from './player';

/** A video element as the player sees it: seeks land only when the test says so. */
class FakeVideo extends EventTarget {
  readyState = 4;
  seeking = false;
  paused = true;
  duration = 1.5;
  loop = true;
  private at = 0;
  seeks: number[] = [];
  get currentTime() {
    return this.at;
  }
  set currentTime(v: number) {
    this.at = v;
    this.seeking = true;
    this.seeks.push(v);
  }
  land() {
    this.seeking = false;
    this.dispatchEvent(new Event('seeked'));
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event('pause'));
  }
  end() {
    this.at = this.duration;
    this.paused = true;
    this.dispatchEvent(new Event('ended'));
  }
  getAttribute(name: string) {
    return name === 'data-dur' ? '1500' : name === 'data-start' ? '0' : null;
  }
}

function stageWith(video: FakeVideo) {
  return {
    querySelectorAll: (sel: string) => (sel === 'video.vd' ? [video] : []),
  } as unknown as ParentNode;
}

describe('the stage player with a video', () => {
  const frames = new Map<number, (now: number) => void>();
  let ids = 0;
  vi.stubGlobal('requestAnimationFrame', (cb: (now: number) => void) => (frames.set(++ids, cb), ids));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
  const frame = (now: number) => {
    const [id, cb] = [...frames][0];
    frames.delete(id);
    cb(now);
  };
  afterEach(() => frames.clear());

  it('plays one round and leaves the video on its first picture, even when its restart is still seeking at the end', () => {
    const v = new FakeVideo();
    let ended = 0;
    const p = stagePlayer(stageWith(v), { once: true, onEnd: () => ended++ });
    expect([p.length, p.loops, v.loop]).toEqual([1500, true, false]);
    p.play();
    frame(0);
    frame(16);
    expect(v.paused).toBe(false);
    // The clip ends a little before the round does, and is started again 40 ms in.
    v.end();
    frame(1540);
    expect(v.seeking).toBe(true);
    expect(v.currentTime).toBeCloseTo(0.04, 3);
    frame(1700);
    expect(ended).toBe(1);
    expect(frames.size).toBe(0);
    v.land();
    expect([v.paused, v.seeking, v.currentTime]).toEqual([true, true, 0]);
    v.land();
    expect([v.paused, v.seeking, v.currentTime]).toEqual([true, false, 0]);
  });

  it('a stop while a seek lands, then a new round: the new round keeps the video', () => {
    const v = new FakeVideo();
    const p = stagePlayer(stageWith(v), {});
    p.play();
    frame(0);
    v.end();
    frame(1540);
    p.stop();
    p.play();
    v.land();
    frame(0);
    // the new round plays it from where it landed, and the stop's wait puts nothing back
    expect(v.paused).toBe(false);
    expect(v.seeks.filter((s) => s === 0)).toHaveLength(0);
  });
});
