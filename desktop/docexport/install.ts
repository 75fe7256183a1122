// Page entry: publishes `PimDocExport` on this page's window.
import { createDocExport } from './export';
import type { PimDocExportApi } from './types';

(window as unknown as { PimDocExport?: PimDocExportApi }).PimDocExport = createDocExport();
