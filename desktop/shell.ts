// The tab shell's page script: publishes `PimTabs` on the window's top page.
// The stores are loaded first, in this order, so the shell can check what its
// restored tabs hold.
import '../shared/library/install';
import './docs-store/install';
import './motion-store/install';
import './shell/shell.css';
import { createShell } from './shell/tabs';
import type { PimTabsApi } from './shell/types';

export type { PimTabsApi } from './shell/types';

const byId = <T extends HTMLElement>(id: string): T => {
  const el = document.getElementById(id);
  if (!el) throw new Error('the shell page lacks #' + id);
  return el as T;
};

document.documentElement.dataset.page = 'shell';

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
