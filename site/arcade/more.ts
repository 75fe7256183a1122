// The arcade's games kept in their own files: the word games (with Wordfall's
// dictionary) the eye games and Me vs Me, registered with the game host once it is on the page.
import './pim-words';
import { installNinja } from './ninja';
import { installWordfall } from './wordfall';
import { installEyeGames } from './eye';
import { installMeVsMe } from './mevsme';

installNinja(window);
installWordfall(window);
installEyeGames(window);
installMeVsMe(window);
