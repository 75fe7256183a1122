// Page entry: publishes `PimDocVideo` on this page's window.
import { createDocVideo } from './video';

window.PimDocVideo = createDocVideo();
