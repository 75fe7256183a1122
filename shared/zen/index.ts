// Zen's page script: publishes PimZen on the page's window, once.
import { createZen, type PimZenApi } from './zen';

export type { PimZenApi } from './zen';

const w = window as unknown as { PimZen?: PimZenApi };
if (!w.PimZen || typeof w.PimZen.start !== 'function') w.PimZen = createZen(window);
