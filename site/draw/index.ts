// The draw's page entry: the font library, the site's tips and the house
// strokes first, then the draw itself, which publishes `PimDraw`.
import '../../shared/library/install';
import '../../shared/tips/tip';
import '../../shared/house/glyphs.js';
import { startDraw } from './page';

document.documentElement.dataset.page = 'draw';
startDraw(window);
