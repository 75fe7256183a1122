// The word interactions, loaded by kernwell.js when a word first asks for an older interaction kind.
import { PimInteract } from '../../interact/interact';

if (!window.PimInteract) window.PimInteract = PimInteract;
