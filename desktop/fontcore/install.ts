// Page entry: publishes the headless builder `PimFontCore` on this page's window.
import { createFontCore } from './core';
import type { PimFontCoreApi } from './types';

(window as unknown as { PimFontCore?: PimFontCoreApi }).PimFontCore = createFontCore();
