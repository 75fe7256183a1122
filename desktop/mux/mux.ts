// The MP4 and WebM writers: each puts one video track of encoded frames into
// one file, all in memory, synchronously.
import { mp4Writer } from './mp4';
import { webmWriter } from './webm';
import type { PimMuxApi } from './types';

export { NO_CONFIG, NO_FRAMES, TOO_LONG } from './common';

export function createMux(): PimMuxApi {
  return { mp4: mp4Writer, webm: webmWriter };
}
