// The strokes of Pim Nib, loaded by kernwell.js when a word first needs them.
import '../../../shared/house/nib.js';
