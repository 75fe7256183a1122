// Page entry: publishes `PimDocMotion` on this page's window.
import { docMotionClock } from './clock';

(window as unknown as { PimDocMotion?: unknown }).PimDocMotion = docMotionClock();
