// `PimDocVideo`: the pages playing one after another, drawn frame by frame
// and encoded by the system's video encoder into an MP4 or WebM file.
import { frame } from './frame';
import { make, STOP, support } from './make';
import { FPS, pageLength, sizeOf } from './plan';
import { sceneOf } from './scene';
import type { PimDocVideoApi } from './types';

export function createDocVideo(win: Window & typeof globalThis = window): PimDocVideoApi {
  const api: PimDocVideoApi = {
    support: (o) => support(win, o),
    make: (pages, o, hooks) => make(pages, o, hooks, { win }),
    sizeOf,
    frame,
    sceneOf,
    pageLength,
    STOP,
    FPS,
  };
  return Object.freeze(api);
}
