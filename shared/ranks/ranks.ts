// PimRanks over a given storage and clock: the tables, the record, and the art.
import type { StrokeFont } from '../house/types';
import type { KeyStore } from '../store-kit/storage';
import { beltSvg, sealSvg } from './art';
import { addSeal, currentRank, markRank, nextRank, readRecord } from './record';
import { HONEST, RANKS, SEALS } from './tables';
import type { PimRanksApi, RankRecord } from './types';

export interface RanksDeps {
  store: () => KeyStore | null;
  now?: () => number;
  /** Pim Display's strokes, for the seals' letters */
  font?: () => StrokeFont | null | undefined;
}

export function createRanks(deps: RanksDeps): PimRanksApi {
  const now = deps.now ?? Date.now;
  const font = (): StrokeFont | null => {
    try {
      return (deps.font && deps.font()) || null;
    } catch {
      return null;
    }
  };
  const recordOr = (r: RankRecord | null | undefined): RankRecord => (r === undefined ? readRecord(deps.store()) : r ?? {});
  return {
    RANKS,
    SEALS,
    HONEST,
    get local() {
      return readRecord(deps.store());
    },
    mark: (id, extra) => markRank(deps.store(), id, extra, now()),
    seal: (id, n) => addSeal(deps.store(), id, n),
    current: (r) => currentRank(recordOr(r)),
    next: (r) => nextRank(recordOr(r)),
    belt: (r, o) => beltSvg(r, o),
    sealArt: (s, o) => sealSvg(s, o, font()),
  };
}
