// @vitest-environment happy-dom
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { PimShareApi, PimSheetApi, PimTipApi, TipCloseReason } from './types';

type W = Omit<Window, 'PimStickers'> & { PimTip: PimTipApi; PimSheet: PimSheetApi; PimShare: PimShareApi; PimStickers?: { flag(n: string): void } };
const w = window as unknown as W;
beforeAll(async () => { await import('./tip'); await import('./sheet'); await import('./share'); });
// The tests run under automation: the test key lets tips show, as in the page tests.
beforeEach(() => { localStorage.setItem('kernwell:tips-test', '1'); });
afterEach(() => { w.PimTip.hide(); localStorage.clear(); document.body.replaceChildren(); delete w.PimStickers; vi.useRealTimers(); });

describe('tips', () => {
  test('a tip with an id shows once; once false shows it again; a new tip replaces the shown one and marks it seen', () => {
    const reasons: TipCloseReason[] = [];
    expect(w.PimTip.show({ id: 'a', title: 'One', onClose: (r) => reasons.push(r) })).toBe(true);
    expect(document.querySelector('.tt .tt-title')?.textContent).toBe('One');
    expect(w.PimTip.show({ id: 'b', title: 'Two' })).toBe(true);
    expect(reasons).toEqual(['replaced']);
    expect(w.PimTip.seen('a')).toBe(true);
    w.PimTip.hide('close');
    expect(w.PimTip.show({ id: 'a', title: 'One' })).toBe(false);
    expect(w.PimTip.show({ id: 'a', title: 'One', once: false })).toBe(true);
  });

  test('a caller\'s text stays text', () => {
    w.PimTip.show({ title: '<img src=x onerror=alert(1)>', body: '<b>bold</b>', actions: [] });
    const card = document.querySelector('.tt')!;
    expect(card.querySelector('img, b')).toBeNull();
    expect(card.querySelector('.tt-body')?.textContent).toBe('<b>bold</b>');
    expect(card.getAttribute('role')).toBe('status');
  });

  test('the tenth distinct tip closed flags "tipster"; unreadable storage reads as none seen', () => {
    localStorage.setItem('kernwell:tips', 'not json');
    expect(w.PimTip.seen('t0')).toBe(false);
    const flags: string[] = [];
    w.PimStickers = { flag: (n) => flags.push(n) };
    for (let i = 0; i < 9; i++) w.PimTip.mark('t' + i);
    w.PimTip.mark('t3');
    expect(flags).toEqual([]);
    w.PimTip.mark('t9');
    expect(flags).toEqual(['tipster']);
    expect(Object.keys(JSON.parse(localStorage.getItem('kernwell:tips')!))).toHaveLength(10);
    localStorage.removeItem('kernwell:tips-test');
    expect(w.PimTip.show({ id: 'new', title: 'x' })).toBe(!navigator.webdriver);
  });

  test('a tip anchored to an element with no width floats free near the bottom', () => {
    const hidden = document.createElement('button');
    hidden.hidden = true;
    document.body.append(hidden);
    w.PimTip.show({ anchor: hidden, spot: true, title: 'Here' });
    const card = document.querySelector<HTMLElement>('.tt')!;
    expect(card.classList.contains('free')).toBe(true);
    expect(document.querySelector('.tt-veil')).toBeNull();
    expect(hidden.classList.contains('tt-lit')).toBe(false);
  });

  test('Escape and a press outside close the tip with their reasons, and buttons run after closing', () => {
    const reasons: TipCloseReason[] = [];
    const ran: string[] = [];
    w.PimTip.show({ title: 'A', onClose: (r) => reasons.push(r) });
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    w.PimTip.show({ title: 'B', onClose: (r) => reasons.push(r) });
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    w.PimTip.show({ title: 'C', actions: [['Open', () => ran.push(String(document.querySelector('.tt.on')))]], onClose: (r) => reasons.push(r) });
    [...document.querySelectorAll('.tt')].pop()!.querySelector<HTMLButtonElement>('button.ink')!.click();
    expect(reasons).toEqual(['escape', 'outside', 'action']);
    expect(ran).toEqual(['null']);
  });

  test('a toast with an action stays while the pointer rests on it and leaves 4000 ms after it moves away', () => {
    vi.useFakeTimers();
    const el = w.PimTip.toast({ title: 'Saved.', action: { label: 'Open', run: () => {} } });
    expect([...el.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Open', 'Not now']);
    el.dispatchEvent(new Event('pointerenter'));
    vi.advanceTimersByTime(10000);
    expect(el.isConnected).toBe(true);
    el.dispatchEvent(new Event('pointerleave'));
    vi.advanceTimersByTime(3900);
    expect(el.isConnected).toBe(true);
    vi.advanceTimersByTime(400);
    expect(el.isConnected).toBe(false);
    const plain = w.PimTip.toast('Copied.');
    vi.advanceTimersByTime(2600 + 260);
    expect(plain.isConnected).toBe(false);
  });

  test.each([
    ['Next, Next, Done', ['Next', 'Next', 'Done'], false],
    ['Next, then Escape', ['Next', 'Escape'], true],
    ['Skip', ['Skip'], true],
  ])('a tour: %s', (_n, presses, skipped) => {
    const done: boolean[] = [];
    const a = document.createElement('div');
    document.body.append(a);
    w.PimTip.mark('seen-before');
    w.PimTip.tour([{ id: 's1', title: '1' }, { id: 's2', title: '2' }, { id: 'seen-before', title: '3' }], (s) => done.push(s));
    const steps: string[] = [];
    for (const p of presses) {
      const card = [...document.querySelectorAll('.tt')].pop()!;
      steps.push(card.querySelector('.tt-step')!.textContent!);
      if (p === 'Escape') document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      else [...card.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === p)!.click();
    }
    expect(steps).toEqual(['1 of 3', '2 of 3', '3 of 3'].slice(0, presses.length));
    expect(done).toEqual([skipped]);
  });

  test('a field warning marks the field, and the first input clears it and closes the tip', () => {
    const reasons: TipCloseReason[] = [];
    document.body.innerHTML = '<div class="field"><label for="n">Name</label><input id="n"></div>';
    const input = document.getElementById('n') as HTMLInputElement;
    w.PimTip.warn(input, 'A name, first.');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(document.activeElement).toBe(input);
    expect(document.querySelectorAll('.tt button')).toHaveLength(0);
    input.dispatchEvent(new Event('input'));
    expect(input.hasAttribute('aria-invalid')).toBe(false);
    expect(document.querySelector('.tt.on, .tt:not(.tt-toast)')?.classList.contains('on') ?? false).toBe(false);
    void reasons;
  });
});

describe('the sheet', () => {
  test('borrows a hidden node, shows it, and puts it back hidden in its place; onClose runs once; focus returns', () => {
    document.body.innerHTML = '<section id="s"><button id="opener">Open</button><div id="n" hidden>Details</div><p id="after">after</p></section>';
    const node = document.getElementById('n')!;
    const opener = document.getElementById('opener')!;
    opener.focus();
    let closed = 0;
    const dlg = w.PimSheet.open({ title: '', node, onClose: () => closed++ });
    expect(dlg.getAttribute('aria-label')).toBe('Details');
    expect(node.parentElement?.className).toBe('tsheet-body');
    expect(node.hidden).toBe(false);
    expect(document.documentElement.classList.contains('tsheet-on')).toBe(true);
    w.PimSheet.close();
    w.PimSheet.close();
    expect(closed).toBe(1);
    expect(node.hidden).toBe(true);
    expect(node.nextElementSibling?.id).toBe('after');
    expect(node.parentElement?.id).toBe('s');
    expect(document.documentElement.classList.contains('tsheet-on')).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  test('opening again while open closes the first (its node goes home) and markup text stays text', () => {
    document.body.innerHTML = '<div id="home"><p id="n">Mine</p></div>';
    const node = document.getElementById('n')!;
    w.PimSheet.open({ title: 'First', node });
    const dlg = w.PimSheet.open({ title: 'Second', html: '<img src=x onerror=alert(1)>' });
    expect(node.parentElement?.id).toBe('home');
    expect(node.hidden).toBe(false);
    expect(dlg.querySelector('img')).toBeNull();
    expect(dlg.querySelector('.tsheet-body')?.textContent).toBe('<img src=x onerror=alert(1)>');
    w.PimSheet.close();
  });
});

describe('sharing', () => {
  const toasts = (): string[] => [...document.querySelectorAll('.tt-toast')].map((t) => [...t.querySelectorAll('.tt-title, .tt-body')].map((e) => e.textContent).join(' / '));

  test('on a desktop computer send copies the text and the address and says so', async () => {
    const copied: string[] = [];
    const flags: string[] = [];
    w.PimStickers = { flag: (n) => flags.push(n) };
    vi.spyOn(navigator.clipboard, 'writeText').mockImplementation(async (t: string) => { copied.push(t); });
    const share = vi.fn();
    Object.defineProperty(navigator, 'share', { configurable: true, value: share });
    expect(await w.PimShare.send({ kind: 'invite', text: 'Come draw letters', url: 'https://kernwell.test/?from=ada' })).toBe('copied');
    expect(copied).toEqual(['Come draw letters https://kernwell.test/?from=ada']);
    expect(share).not.toHaveBeenCalled();
    expect(flags).toEqual(['inviter']);
    expect(toasts()).toEqual(['Copied. / Paste it anywhere.']);
    vi.restoreAllMocks();
  });

  test('when nothing can copy it says so, with the address', async () => {
    vi.spyOn(navigator.clipboard, 'writeText').mockRejectedValue(new Error('denied'));
    (document as unknown as { execCommand: () => boolean }).execCommand = () => false;
    expect(await w.PimShare.send({ url: 'https://kernwell.test/x' })).toBe('failed');
    expect(toasts()).toEqual(["That didn't copy. / https://kernwell.test/x"]);
    await expect(w.PimShare.copy('x')).rejects.toThrow("That didn't copy.");
    vi.restoreAllMocks();
  });
});
