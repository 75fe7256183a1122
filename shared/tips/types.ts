// Types of the site's small helpers: tips and toasts, the sheet, and sharing.

/** Text, or a node the helper shows as it is: a caller's data never becomes markup. */
export type Content = string | Node;

export type TipCloseReason = 'action' | 'outside' | 'escape' | 'scroll' | 'time' | 'replaced' | 'veil' | 'typed' | 'close';

export interface TipOptions {
  /** remembered once closed */
  id?: string;
  /** an element or a selector */
  anchor?: Element | string | null;
  title?: Content;
  body?: Content;
  /** a sticker's name: its picture from PIM_STK_IMG, 64 by 64 */
  sticker?: string;
  side?: 'below' | 'above';
  /** default true: a seen id does not show again */
  once?: boolean;
  /** [label, run] pairs; absent: one "Got it"; empty: no buttons */
  actions?: Array<[string, () => void]>;
  /** dim the rest of the page around the anchor */
  spot?: boolean;
  /** a small line above the title ("2 of 3") */
  step?: string;
  /** close by itself after so many milliseconds */
  ms?: number;
  onClose?: (reason: TipCloseReason) => void;
}

export interface ToastOptions {
  title: Content;
  body?: Content;
  sticker?: string;
  /** default 2600 */
  ms?: number;
  action?: { label: string; run: () => void };
}

/** window.PimTip */
export interface PimTipApi {
  /** true when shown; false when its id was seen, or under automation without "kernwell:tips-test" */
  show(options: TipOptions): boolean;
  hide(reason?: TipCloseReason): void;
  /** a confirmation that floats up and leaves; answers its card */
  toast(options: ToastOptions | string): HTMLElement;
  /** tips in a row; done(true) when skipped */
  tour(steps: TipOptions[], done?: (skipped: boolean) => void): void;
  /** points at a field that needs something */
  warn(field: Element | string, title: Content, body?: Content): void;
  seen(id: string): boolean;
  mark(id: string): void;
}

export interface SheetOptions {
  title?: string;
  /** a node of the page: borrowed, shown, and given back (hidden again if it was) when the sheet closes */
  node?: Node;
  /** text, set as text; a node is borrowed like `node` */
  html?: Content;
  onClose?: () => void;
}

/** window.PimSheet */
export interface PimSheetApi {
  /** opens the sheet; answers the dialog */
  open(options: SheetOptions): HTMLDialogElement;
  close(): void;
}

export interface SendOptions {
  title?: string;
  text?: string;
  url?: string;
  kind?: 'invite' | 'share';
  /** the toast after copying (default "Copied.") */
  copied?: string;
  /** its body (default "Paste it anywhere.") */
  copiedBody?: string;
  /** the toast's body after the system's share sheet */
  sent?: string;
}

/** How a send ended. */
export type SendResult = 'shared' | 'copied' | 'cancelled' | 'failed';

/** window.PimShare */
export interface PimShareApi {
  /** the clipboard when the page has one, else a hidden text area selected and copied */
  copy(text: string): Promise<void>;
  /** shares (phones) or copies (elsewhere) and says so */
  send(options: SendOptions): Promise<SendResult>;
}
