// What draws animations' pictures on home, loaded after its first paint: the
// motion engine (`PimMotion`) and the house fonts' strokes.
import '../../shared/motion/index';
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
