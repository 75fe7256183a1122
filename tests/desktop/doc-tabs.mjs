// Documents in the application's tabs: the tab shell opened past its welcome,
// the document tab now active, and scripts run inside a document's frame.
import { By } from 'selenium-webdriver';
import { until, ORIGIN } from './harness.mjs';

export async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
  await driver.executeScript('localStorage.setItem("kernwell:desktop:welcomed", "1")');
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
}

/** The key of the document tab now active. */
export const activeDoc = (driver) => until(driver, 'const t = PimTabs.list().find((t) => t.active && t.kind === "doc" && t.id); return t && t.key', 20000);

/** Runs `fn` inside a document tab's frame once its document is shown. */
export async function inFrame(driver, key, fn) {
  await until(driver, `return !!document.querySelector('#frames iframe[data-tab="${key}"]')`);
  await driver.switchTo().frame(await driver.findElement(By.css(`#frames iframe[data-tab="${key}"]`)));
  try {
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    return await fn();
  } finally {
    await driver.switchTo().defaultContent();
  }
}
