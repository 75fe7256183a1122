// The site's motion page: the motion engine and the house stroke fonts, then
// the playground.
import '../../shared/motion/index';
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import './index';

document.documentElement.dataset.page = 'animation';
