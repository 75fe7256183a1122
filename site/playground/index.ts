// The motion playground's page script: demo words and players, on any page
// that loads the motion engine and the house stroke fonts before it.
import './playground.css';
import { startPlayground } from './playground';

startPlayground(window);
