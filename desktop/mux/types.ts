// The MP4 and WebM writers' interface, published as `PimMux`.

/** An encoded frame as the system's video encoder gives it (an `EncodedVideoChunk` has this form). */
export interface MuxChunk {
  /** "key" for a key frame */
  readonly type: string;
  /** microseconds */
  readonly timestamp: number;
  /** microseconds; 0 or absent when the encoder did not say */
  readonly duration?: number | null;
  readonly byteLength: number;
  copyTo(destination: Uint8Array): void;
}

/** The encoder's metadata for a chunk; for H.264 the description is the avcC record. */
export interface MuxMeta {
  decoderConfig?: { description?: ArrayBufferLike | ArrayBufferView | null } | null;
}

export interface MuxWriter {
  /** Keeps one encoded frame, in the order the encoder gives them. */
  add(chunk: MuxChunk, meta?: MuxMeta | null): void;
  /** The whole file. */
  finish(): Uint8Array;
}

export type WebmCodec = 'V_VP9' | 'V_VP8';

export interface PimMuxApi {
  /** A writer of H.264 frames into an MP4 file. */
  mp4(o: { width: number; height: number }): MuxWriter;
  /** A writer of VP9 or VP8 frames into a WebM file ("V_VP9" when no codec is given). */
  webm(o: { width: number; height: number; codec?: WebmCodec }): MuxWriter;
}
