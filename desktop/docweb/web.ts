// `PimDocWeb`: letters and pen strokes of a run, a page's HTML, the stage
// styles and player, the web page and its export.
import { documentHTML } from './document';
import { lettersOf, strokesOf } from './letters';
import { pageHTML, STAGE_CSS } from './page';
import { stagePlayer } from './player';
import type { PimDocWebApi } from './types';
import { webPage } from './webpage';

export function createDocWeb(): PimDocWebApi {
  return Object.freeze({ lettersOf, strokesOf, pageHTML, STAGE_CSS, player: stagePlayer, documentHTML, webPage });
}
