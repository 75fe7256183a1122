// Page entry: publishes the MP4 and WebM writers `PimMux` on this page's window.
import { createMux } from './mux';

window.PimMux = createMux();
