// Page entry: publishes `PimDocWeb` on this page's window.
import { createDocWeb } from './web';
import type { PimDocWebApi } from './types';

(window as unknown as { PimDocWeb?: PimDocWebApi }).PimDocWeb = createDocWeb();
