// Page entry: publishes `PimLibrary` on this page's window.
import { installLibrary } from './library';

installLibrary();
