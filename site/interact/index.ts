// The word interactions' page script: publishes `PimInteract` on the page's window.
import { PimInteract } from './interact';

export { PimInteract };
export type { PimInteractApi } from './types';

if (typeof window !== 'undefined' && !window.PimInteract) window.PimInteract = PimInteract;
