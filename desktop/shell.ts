// The tab shell's page script: publishes `PimTabs` on the window's top page.
// The stores are loaded first, in this order, so the shell can check what its
// restored tabs hold.
import '../shared/library/install';
import './docs-store/install';
import './motion-store/install';
import './shell/shell.css';
import { createShell } from './shell/tabs';
import { settleAtStart, storageOf } from '../shared/tour/backup';
import type { PimTabsApi } from './shell/types';

export type { PimTabsApi } from './shell/types';

const byId = <T extends HTMLElement>(id: string): T => {
  const el = document.getElementById(id);
  if (!el) throw new Error('the shell page lacks #' + id);
  return el as T;
};

document.documentElement.dataset.page = 'shell';
// No lesson runs as the window opens: a practice copy left behind by a closed
// window gives way to the person's own font before any tab is restored.
settleAtStart(storageOf(window), null);

const w = window as unknown as { PimTabs?: PimTabsApi };
if (!w.PimTabs) {
  w.PimTabs = createShell(window, {
    bar: byId('tabbar'),
    strip: byId('tabs'),
    newTab: byId<HTMLButtonElement>('newTab'),
    updateBtn: byId<HTMLButtonElement>('updateBtn'),
    frames: byId('frames'),
    newMenu: byId('newMenu'),
    toast: byId('toast'),
  });
}
