// Stroke-order playback: the project's `playback` settings.
export interface PlaybackSettings {
  on: boolean;
  speed: number;
  human: number;
}
