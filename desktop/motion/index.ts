// The animation editor's page script: the font library, the animation store,
// the motion engine and the house stroke fonts first, then the editor, which
// publishes `PimMotionPage`.
import '../../shared/library/install';
import '../motion-store/install';
import '../../shared/motion/index';
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import './motion.css';
import { startEditor } from './editor';

document.documentElement.dataset.page = 'motion';

const w = window as Window;
if (!w.PimMotionPage) startEditor(w);
