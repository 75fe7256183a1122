// Page entry: publishes `PimDocs` on this page's window.
import { installDocs } from './docs';

installDocs();
