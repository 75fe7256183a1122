// Page entry: publishes `PimMotions` on this page's window.
import { installMotions } from './motions';

installMotions();
