// Page entry of the studio engine: the library and the site's helpers first, then `KERNWELL`.
// A lesson's practice copy is put back before anything reads the working key.
import '../../shared/tour/index';
import '../../shared/library/install';
import '../../shared/tips/tip';
import '../../shared/tips/sheet';
import '../steps/index';
import { startEngine } from './engine';
import { wireStudioDownload } from '../package/wire';

startEngine();
wireStudioDownload(window, document.getElementById('download') as HTMLButtonElement | null);
