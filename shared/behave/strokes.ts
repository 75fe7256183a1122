// The house strokes (PIM_GLYPHS), loaded on demand by the effects that draw with them.
import '../house/glyphs.js';

export const loaded = true;
