// Home's page script: the stores first, then home itself, which publishes
// `PimHome`. The motion engine and the house fonts' strokes draw only
// animations' pictures: home loads them when it first shows animations.
import '../shared/library/install';
import './docs-store/install';
import './motion-store/install';
import './home/home.css';
import { createHome } from './home/home';
import type { PimHomeApi } from './home/types';

export type { PimHomeApi } from './home/types';

document.documentElement.dataset.page = 'home';

const w = window as unknown as { PimHome?: PimHomeApi };
if (!w.PimHome) w.PimHome = createHome(window, { loadMotion: () => import('./home/motion') });
