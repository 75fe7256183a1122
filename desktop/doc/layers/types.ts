// What the layers publish on `PimDoc`, and the media cache's entries.
import type { MediaFile } from '../../docs-store/types';
import type { PagePoint, ShiftWay } from './geometry';

export interface LayerOps {
  /** adds images and videos as layers (one undo step); resolves with how many were added */
  addImages(files: Iterable<MediaFile> | ArrayLike<MediaFile>, at?: PagePoint | null): Promise<number>;
  addShape(shape: string, at?: PagePoint | null): void;
  shift(id: string, way: ShiftWay): void;
  select(id: string | null): void;
}

/** One media id in the cache. */
export type MediaEntry =
  | { state: 'reading' }
  | { state: 'gone' }
  | { state: 'read'; url: string; bytes: ArrayBuffer; size: number; name: string; posterUrl?: string; posterBytes?: ArrayBuffer; dur?: number };
