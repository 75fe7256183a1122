// The document editor's page script: the font library, opentype.js, Clipper,
// the headless font builder, the document store, the document fonts, the
// motion engine with the house stroke data, the capture and export writers,
// the motion clock, the web page builder, the MP4 and WebM writers, the
// video maker, and last the editor, which publishes `PimDoc`.
import '../../shared/library/install';
import 'opentype.js';
import 'clipper-lib';
import '../fontcore/install';
import '../docs-store/install';
import '../docfonts/install';
import '../../shared/motion/index';
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import '../docexport/install';
import '../docmotion/install';
import '../docweb/install';
import '../mux/install';
import '../docvideo/install';
import './doc.css';
import { startEditor } from './editor';

document.documentElement.dataset.page = 'doc';

const w = window as Window;
if (!w.PimDoc) startEditor(w);
