// Sharing (window.PimShare): the system's share sheet on a phone, the link
// copied everywhere else, and a toast that says which.
import type { PimShareApi, PimTipApi, SendOptions, SendResult } from './types';

const doc = document;
const w = window as unknown as Window & {
  PimShare?: PimShareApi;
  PimTip?: PimTipApi;
  PimStickers?: { flag?: (name: string) => unknown };
};

const flag = (name: string): void => {
  const s = w.PimStickers;
  if (s && typeof s.flag === 'function') { try { s.flag(name); } catch { /* a reward, never a failure */ } }
};
const toast = (title: string, body?: string, sticker?: string): void => {
  const t = w.PimTip;
  if (t && typeof t.toast === 'function') { try { t.toast({ title, body, sticker }); } catch { /* nothing to say it with */ } }
};

/** Copies through a hidden text area, for pages without the clipboard interface. */
const copyByHand = (text: string): void => {
  const ta = doc.createElement('textarea');
  ta.value = text;
  ta.setAttribute('readonly', '');
  ta.setAttribute('aria-hidden', 'true');
  Object.assign(ta.style, { position: 'fixed', left: '-9999px', top: '0', opacity: '0' });
  const had = doc.activeElement as HTMLElement | null;
  doc.body.append(ta);
  ta.select();
  let done = false;
  try { done = doc.execCommand('copy'); } catch { done = false; }
  ta.remove();
  if (had && typeof had.focus === 'function') had.focus({ preventScroll: true });
  if (!done) throw new Error("That didn't copy.");
};

const copy = async (text: string): Promise<void> => {
  const value = String(text ?? '');
  const clip = navigator.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    try { await clip.writeText(value); return; } catch { /* try by hand */ }
  }
  copyByHand(value);
};

const coarse = (): boolean => { try { return matchMedia('(pointer: coarse)').matches; } catch { return false; } };

const send = async (o: SendOptions = {}): Promise<SendResult> => {
  const sticker = o.kind === 'invite' ? 'inviter' : 'sharer';
  if (coarse() && typeof navigator.share === 'function') {
    try {
      await navigator.share({ title: o.title, text: o.text, url: o.url });
    } catch {
      return 'cancelled'; // a cancelled or failing share sheet says nothing
    }
    flag(sticker);
    toast(o.kind === 'invite' ? 'Invite sent.' : 'Shared.', o.sent, sticker);
    return 'shared';
  }
  const line = [o.text, o.url].filter((s) => typeof s === 'string' && s !== '').join(' ');
  try {
    await copy(line);
  } catch {
    toast("That didn't copy.", o.url);
    return 'failed';
  }
  flag(sticker);
  toast(o.copied || 'Copied.', o.copiedBody || 'Paste it anywhere.', sticker);
  return 'copied';
};

const api: PimShareApi = { copy, send };
w.PimShare = api;
