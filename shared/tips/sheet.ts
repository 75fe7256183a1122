// The floating sheet (window.PimSheet): one modal dialog for looking at
// something without leaving the page. It borrows a node of the page and gives
// it back, in its place and with its hidden state, when it closes. Text is set
// as text; nothing a caller passes becomes markup.
import type { PimSheetApi, SheetOptions } from './types';

const doc = document;
const w = window as unknown as Window & { PimSheet?: PimSheetApi };

interface Parts { dialog: HTMLDialogElement; title: HTMLElement; body: HTMLElement; x: HTMLButtonElement }
let parts: Parts | null = null;
let borrowed: { node: Node; parent: Node | null; next: Node | null; hidden: boolean } | null = null;
let onClose: (() => void) | null = null;
let focused: Element | null = null;
/** True from opening until the closing work is done. */
let live = false;

const make = (): Parts => {
  if (parts && parts.dialog.isConnected) return parts;
  const dialog = doc.createElement('dialog');
  dialog.className = 'tsheet';
  const head = doc.createElement('div');
  head.className = 'tsheet-head';
  const title = doc.createElement('h2');
  title.className = 'tsheet-title';
  const x = doc.createElement('button');
  x.type = 'button';
  x.className = 'tsheet-x';
  x.textContent = 'Close';
  const body = doc.createElement('div');
  body.className = 'tsheet-body';
  head.append(title, x);
  dialog.append(head, body);
  doc.body.append(dialog);
  x.addEventListener('click', () => close());
  // A click on the backdrop lands on the dialog itself, outside its box.
  dialog.addEventListener('click', (e) => {
    if (e.target !== dialog) return;
    const r = dialog.getBoundingClientRect();
    const inside = e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
    if (!inside || (e.clientX === 0 && e.clientY === 0 && e.detail === 0)) close();
  });
  dialog.addEventListener('close', () => { if (!dialog.open) finish(); });
  parts = { dialog, title, body, x };
  return parts;
};

/** Everything closing does, whichever way the dialog closed (button, backdrop, Escape). */
function finish(): void {
  const p = parts;
  if (!p || !live) return;
  live = false;
  doc.documentElement.classList.remove('tsheet-on');
  const b = borrowed;
  borrowed = null;
  if (b) {
    const el = b.node as HTMLElement;
    if (b.parent && b.parent.isConnected !== false) {
      b.parent.insertBefore(b.node, b.next && b.next.parentNode === b.parent ? b.next : null);
    } else if (b.node.parentNode) {
      b.node.parentNode.removeChild(b.node);
    }
    if ('hidden' in el) el.hidden = b.hidden;
  }
  p.body.replaceChildren();
  const cb = onClose;
  onClose = null;
  if (cb) { try { cb(); } catch (e) { setTimeout(() => { throw e; }); } }
  const f = focused as HTMLElement | null;
  focused = null;
  if (f && f.isConnected && typeof f.focus === 'function') f.focus({ preventScroll: true });
}

const close = (): void => {
  const p = parts;
  if (!p || !p.dialog.open) return;
  p.dialog.close();
  finish();
};

const open = (o: SheetOptions = {}): HTMLDialogElement => {
  const p = make();
  if (p.dialog.open) close();
  live = true;
  focused = doc.activeElement;
  onClose = typeof o.onClose === 'function' ? o.onClose : null;
  const title = typeof o.title === 'string' ? o.title : '';
  p.title.textContent = title;
  p.dialog.setAttribute('aria-label', title || 'Details');
  p.body.replaceChildren();
  const node = o.node instanceof Node ? o.node : o.html instanceof Node ? o.html : null;
  if (node) {
    const el = node as HTMLElement;
    borrowed = { node, parent: node.parentNode, next: node.nextSibling, hidden: 'hidden' in el ? !!el.hidden : false };
    p.body.append(node);
    if ('hidden' in el) el.hidden = false;
  } else if (typeof o.html === 'string') {
    p.body.textContent = o.html;
  }
  p.dialog.showModal();
  doc.documentElement.classList.add('tsheet-on');
  p.body.scrollTop = 0;
  p.x.focus({ preventScroll: true });
  return p.dialog;
};

const api: PimSheetApi = { open, close };
w.PimSheet = api;
