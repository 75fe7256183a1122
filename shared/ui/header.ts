// The site header's menu: on a narrow window the places fold behind one
// "Menu" button. Any page with a .hdr imports this once; the header's own
// markup stays the same everywhere.
export {};

const doc = document;

function enhance(hdr: HTMLElement): void {
  const nav = hdr.querySelector<HTMLElement>('nav');
  if (!nav || hdr.querySelector('.hdr-menu')) return;
  if (!nav.id) nav.id = 'hdrNav';
  const btn = doc.createElement('button');
  btn.type = 'button';
  btn.className = 'hdr-menu';
  btn.setAttribute('aria-expanded', 'false');
  btn.setAttribute('aria-controls', nav.id);
  const bars = doc.createElementNS('http://www.w3.org/2000/svg', 'svg');
  bars.setAttribute('viewBox', '0 0 20 20');
  bars.setAttribute('width', '18');
  bars.setAttribute('height', '18');
  bars.setAttribute('aria-hidden', 'true');
  const path = doc.createElementNS('http://www.w3.org/2000/svg', 'path');
  path.setAttribute('d', 'M3 5.5h14M3 10h14M3 14.5h14');
  path.setAttribute('stroke', 'currentColor');
  path.setAttribute('stroke-width', '1.8');
  path.setAttribute('stroke-linecap', 'round');
  bars.append(path);
  const label = doc.createElement('span');
  label.textContent = 'Menu';
  btn.append(bars, label);
  nav.before(btn);
  hdr.classList.add('has-menu');

  const set = (open: boolean): void => {
    hdr.classList.toggle('menu-open', open);
    btn.setAttribute('aria-expanded', String(open));
  };
  btn.addEventListener('click', () => {
    const open = !hdr.classList.contains('menu-open');
    set(open);
    if (open) nav.querySelector<HTMLElement>('a')?.focus({ preventScroll: true });
  });
  nav.addEventListener('click', (e) => { if ((e.target as Element | null)?.closest('a')) set(false); });
  doc.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && hdr.classList.contains('menu-open')) { set(false); btn.focus(); }
  });
  doc.addEventListener('pointerdown', (e) => {
    const t = e.target as Node | null;
    if (hdr.classList.contains('menu-open') && t && !hdr.contains(t)) set(false);
  });
  // Widened past the fold: the menu's state no longer applies
  try {
    const wide = matchMedia('(min-width: 641px)');
    wide.addEventListener('change', () => { if (wide.matches) set(false); });
  } catch { /* an engine without media lists keeps the last state */ }
}

const run = (): void => doc.querySelectorAll<HTMLElement>('.hdr').forEach(enhance);
if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', run, { once: true });
else run();
