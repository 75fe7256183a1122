// The ledger of finished lessons ("kernwell:ledger"): only on this device.
import type { LedgerEntry, PimLedgerApi } from './types';

export const LEDGER_KEY = 'kernwell:ledger';

export function readLedger(store: Storage | null): Record<string, LedgerEntry> {
  try {
    const v = JSON.parse(store?.getItem(LEDGER_KEY) ?? '{}') as unknown;
    if (!v || typeof v !== 'object' || Array.isArray(v)) return {};
    const out: Record<string, LedgerEntry> = {};
    for (const [id, e] of Object.entries(v as Record<string, Partial<LedgerEntry>>)) {
      if (!e || typeof e !== 'object') continue;
      out[id] = { at: Number(e.at) || 0, t: String(e.t ?? ''), steps: Number(e.steps) || 0, ms: Number(e.ms) || 0, n: Math.max(0, Math.floor(Number(e.n) || 0)) };
    }
    return out;
  } catch {
    return {};
  }
}

/** Writes a pass of a lesson; answers the entry. */
export function recordPass(store: Storage | null, id: string, entry: Omit<LedgerEntry, 'n'>): LedgerEntry {
  const all = readLedger(store);
  const e: LedgerEntry = { ...entry, n: (all[id]?.n ?? 0) + 1 };
  all[id] = e;
  try {
    store?.setItem(LEDGER_KEY, JSON.stringify(all));
  } catch {
    /* the dialog still says well done */
  }
  return e;
}

export function ledgerApi(store: () => Storage | null): PimLedgerApi {
  return {
    all: () => readLedger(store()),
    has: (id) => Object.prototype.hasOwnProperty.call(readLedger(store()), id),
  };
}
