// The motion engine's page script: publishes `PimMotion` on the page's window.
import { installMotion } from './engine';

export type { PimMotionApi } from './types';
export { createMotion, installMotion } from './engine';
export { strokesFileSource } from './sources';

if (typeof window !== 'undefined') installMotion(window);
