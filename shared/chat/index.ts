// Pim's chat, on every site page and in the studio.
import './chat.css';
import { startChat } from './chat';

function start(): void {
  // A page that promises no field of any kind (the closed account pages) goes without him.
  if (document.body.hasAttribute('data-no-chat')) return;
  try {
    (window as Window & { PimChat?: unknown }).PimChat = startChat();
  } catch {
    /* the page runs without him */
  }
}
if (document.body) start();
else document.addEventListener('DOMContentLoaded', start, { once: true });
