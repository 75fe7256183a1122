// The share cards' interface.

/** window.PimCard */
export interface PimCardApi {
  /** a word laid out from a house font's strokes, as a still drawing placed at x, y with the given height */
  word(text: string, x: number, y: number, height: number, font?: string): { svg: string; w: number };
  /** an SVG of that size with a white ground and the inner markup in ink */
  frame(width: number, height: number, inner: string): string;
  /** the SVG drawn on a white canvas of width × scale by height × scale; rejects with "no image" when it cannot be drawn */
  png(svg: string, width: number, height: number, scale?: number): Promise<Blob>;
  /** saves the picture; "saved", "declined" (the person closed the Save dialog) or "failed" */
  save(blob: Blob, name: string): Promise<'saved' | 'declined' | 'failed'>;
  /** the system's share sheet with the picture where the device can share files, else a save */
  share(blob: Blob, name: string, text?: string): Promise<'shared' | 'cancelled' | 'saved' | 'declined' | 'failed'>;
}
