// Home's page script: the stores, the motion engine and the house stroke
// fonts first, then home itself, which publishes `PimHome`.
import '../shared/library/install';
import './docs-store/install';
import '../shared/motion/index';
import '../shared/house/glyphs.js';
import '../shared/house/nib.js';
import '../shared/house/textura.js';
import './motion-store/install';
import './home/home.css';
import { createHome } from './home/home';
import type { PimHomeApi } from './home/types';

export type { PimHomeApi } from './home/types';

document.documentElement.dataset.page = 'home';

const w = window as unknown as { PimHome?: PimHomeApi };
if (!w.PimHome) w.PimHome = createHome(window);
