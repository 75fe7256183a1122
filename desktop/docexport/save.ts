// Saving a file: through the host's Save dialog when the page runs in the
// application, else as a download link.
import type { OstraApi, OstraDownloads } from '../../host/bridge/types';

export const MSG_EXPORT_FAILED = "That export didn't work.";
const RELEASE_MS = 20000;

/** The last part of a path the host wrote to, either slash. */
const baseOf = (path: string) => path.split(/[\\/]/).pop() ?? '';

/**
 * Saves a file. Resolves with the name of the file written (the one the
 * person chose in the Save dialog, when the host says so), or false when the
 * person closed the dialog.
 */
export async function saveFile(name: string, data: Blob | Uint8Array | ArrayBuffer, scope: { ostra?: OstraApi; document?: Document } = globalThis as never): Promise<string | false> {
  let downloads: OstraDownloads | null = null;
  const ostra = scope.ostra;
  if (ostra && typeof ostra.use === 'function') {
    try {
      downloads = await ostra.use('downloads');
    } catch {
      downloads = null;
    }
  }
  if (downloads && typeof downloads.save === 'function') {
    try {
      const path = await downloads.save({ filename: name, data });
      return (typeof path === 'string' && baseOf(path)) || name;
    } catch (err) {
      if (err && typeof err === 'object' && (err as { code?: unknown }).code === 'declined') return false;
      const message = err instanceof Error && err.message ? err.message : typeof err === 'string' && err ? err : MSG_EXPORT_FAILED;
      throw new Error(message);
    }
  }
  const doc = scope.document ?? document;
  const blob = data instanceof Blob ? data : new Blob([data as BlobPart]);
  const url = URL.createObjectURL(blob);
  const a = doc.createElement('a');
  a.href = url;
  a.download = name;
  a.rel = 'noopener';
  a.style.display = 'none';
  doc.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_MS);
  return name;
}
