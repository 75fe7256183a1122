// The download page. In the application: it is already installed, the running
// version (app_version) and whether an update waits (update_state), through
// the page object the bridge lends; putting an update in is the tab bar's
// restart, never this page's. On the web: the three platforms, each with the
// package "/downloads/latest.json" names.
import { readRelease, RELEASE_MAX, type Release } from './release';

const doc = document;
const win = window;
const $ = (id: string): HTMLElement => doc.getElementById(id) as HTMLElement;
const LOOK_MS = 8000;

type Invoke = <T = unknown>(name: string, args?: unknown) => Promise<T>;

function invoker(): Invoke | null {
  try {
    const core = win.__KERNWELL__?.core;
    return core && typeof core.invoke === 'function' ? core.invoke.bind(core) as Invoke : null;
  } catch {
    return null;
  }
}

const inApp = (): boolean => doc.documentElement.getAttribute('data-shell') === 'desktop';

/** The waiting version an update_state answer names, or "" for none. */
export function waitingVersion(answer: unknown): string {
  if (typeof answer === 'string') return answer.trim().slice(0, 40);
  if (answer && typeof answer === 'object' && typeof (answer as { version?: unknown }).version === 'string') {
    return (answer as { version: string }).version.trim().slice(0, 40);
  }
  return '';
}

async function showInstalled(invoke: Invoke): Promise<void> {
  $('dlHere').hidden = false;
  $('dlWeb').hidden = true;
  const version = $('dlVersion');
  const update = $('dlUpdate');
  update.hidden = true;
  try {
    const v = await invoke<unknown>('app_version');
    version.textContent = typeof v === 'string' && v.trim() ? v.trim().slice(0, 40) : 'unknown';
  } catch {
    version.textContent = 'unknown';
  }
  try {
    const waiting = waitingVersion(await invoke<unknown>('update_state'));
    update.textContent = waiting
      ? `Version ${waiting} is ready. Restart from the tab bar to put it in: your open pages are kept first.`
      : 'No update is waiting. You have the newest kernwell this computer has found.';
  } catch {
    update.textContent = 'Whether an update waits could not be asked just now.';
  }
  update.hidden = false;
}

async function fetchRelease(): Promise<Release | null> {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), LOOK_MS);
  try {
    const res = await fetch('/downloads/latest.json', { signal: stop.signal, cache: 'no-store' });
    if (!res.ok) return null;
    const size = Number(res.headers.get('content-length'));
    if (size > RELEASE_MAX) return null;
    return readRelease(await res.text());
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

async function showWeb(): Promise<void> {
  const latest = $('dlLatest');
  const release = await fetchRelease();
  if (!release) {
    latest.textContent = 'The newest release could not be found just now. It needs a connection; try again later.';
    return;
  }
  latest.textContent = `The newest release is version ${release.version}.`;
  for (const li of doc.querySelectorAll<HTMLElement>('#dlPlatforms [data-platform]')) {
    const pkg = release.packages.find((p) => p.platform === li.dataset.platform);
    const line = li.querySelector<HTMLElement>('.dl-pkg');
    if (!line) continue;
    li.querySelector('.dl-get')?.remove();
    if (!pkg) {
      line.textContent = 'Not in this release.';
      continue;
    }
    line.textContent = pkg.name;
    line.classList.remove('muted');
    const a = doc.createElement('a');
    a.className = 'btn ink dl-get';
    a.href = pkg.url;
    a.rel = 'noopener';
    a.textContent = 'Download';
    li.append(a);
  }
}

const invoke = invoker();
if (invoke && inApp()) void showInstalled(invoke);
else void showWeb();
