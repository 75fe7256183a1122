// The studio with its desktop layer, loaded as the page bridge loads it in the
// application: data-shell "desktop", then /app/studio.css and /app/studio.js
// added once the document has loaded.
import type { Page } from '@playwright/test';
import { openStudio } from './toolbar-support';

export async function openDesk(page: Page, draw: Record<string, unknown> = {}, keys: Record<string, string> = {}): Promise<string[]> {
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.dataset.shell = 'desktop';
      const css = document.createElement('link');
      css.rel = 'stylesheet';
      css.href = '/app/studio.css';
      const js = document.createElement('script');
      js.src = '/app/studio.js';
      document.head.append(css, js);
    });
  });
  const errors = await openStudio(page, { tool: 'pen', size: 40, smooth: 0, ...draw }, keys);
  await page.waitForFunction(() => 'PimDesk' in window);
  return errors;
}
