// What the arcade games' benchmark runs in the page: Me vs Me's accuracy
// against its floor (the strokes drawn into the 96 by 96 canvas and read back),
// and Word Ninja's frames with six words in flight against empty frames, both
// with the games' own code.
import { accuracy, stemRadius, type StrokePoint } from '../../site/arcade/mevsme-core';
import { letterMask, strokeMask } from '../../site/arcade/mevsme';
import { ninja } from '../../site/arcade/ninja';
import type { GameApi, GameHandlers } from '../../site/arcade/types';

const esc = (s: string): string => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

/** Me vs Me: [accuracy ms, floor ms] per round, each the mean of `reps` runs. */
function meVsMe(reps: number): [number, number] {
  const S = 400;
  const letter = letterMask(document, 'a', 'serif');
  const stem = stemRadius(letter);
  const strokes: StrokePoint[][] = [Array.from({ length: 60 }, (_, i) => [200 + 110 * Math.cos(i / 9), 220 + 110 * Math.sin(i / 9), i * 16] as StrokePoint),
    Array.from({ length: 30 }, (_, i) => [300, 80 + i * 10, 1000 + i * 16] as StrokePoint)];
  const drawn = strokeMask(document, strokes, S, stem);
  let t = performance.now();
  for (let i = 0; i < reps; i++) accuracy(letter, drawn);
  const acc = (performance.now() - t) / reps;
  t = performance.now();
  for (let i = 0; i < reps; i++) strokeMask(document, strokes, S, stem);
  const floor = (performance.now() - t) / reps;
  return [acc, floor];
}

/** Word Ninja: the mean time of a frame (the game's step, then style and layout) with so many words in flight. */
function ninjaFrame(words: number, frames: number): number {
  const play = document.createElement('div');
  play.style.cssText = 'position:relative;width:900px;height:420px;overflow:hidden;font:28px serif';
  document.body.replaceChildren(play);
  let now = 0, t = 0;
  let next: ((t: number) => void) | null = null;
  const api = {
    root: play, play, stage: play, box: document.createElement('input'), typed: document.createElement('p'),
    W: esc, esc, rnd: <T>(l: readonly T[]): T => l[Math.floor(Math.random() * l.length)], still: null, words: [],
    now: () => now, game: 'ninja', setScore() {}, setV3() {}, rec() {}, showTyped() {}, set(_h: GameHandlers) {}, live: () => true,
    timer: (id: number) => id, frame: (fn: (t: number) => void) => { next = fn; return 1; }, over() {}, best: () => 0,
    font: null, fonts: null, shake() {}, ouch() {}, card() {}, stop() {}, start() {},
  } as unknown as GameApi;
  ninja(api);
  const step = (): void => {
    const fn = next;
    next = null;
    fn?.(t);
    void play.offsetHeight;
  };
  // Toss the words: the clock jumps past each next due while the frames barely move them.
  for (let i = 0; i < words; i++) {
    now += 1600;
    t += 1;
    step();
  }
  if (play.querySelectorAll('.nj-w').length !== words) throw new Error('expected ' + words + ' words in flight');
  const t0 = performance.now();
  for (let i = 0; i < frames; i++) {
    t += 16;
    step();
  }
  const ms = (performance.now() - t0) / frames;
  if (play.querySelectorAll('.nj-w').length !== words) throw new Error('a word left the stage while measured');
  return ms;
}

(window as unknown as { BENCH: object }).BENCH = { meVsMe, ninjaFrame };
