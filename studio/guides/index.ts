// Page entry of the frame helpers.
import { startGuides } from './guides';
import './guides.css';

window.PimGuides = startGuides();
