// The strokes of Pim Textura, loaded by kernwell.js when a word first needs them.
import '../../../shared/house/textura.js';
