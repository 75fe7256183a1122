// Files dropped anywhere on the studio page: an overlay while they are dragged over,
// then a list import. A drop of exactly one .json file is left to the project file opener.
import type { Importer } from './types';

export const DROP_TEXT = 'Drop your SVG files';

const hasFiles = (e: DragEvent): boolean => !!e.dataTransfer && Array.from(e.dataTransfer.types ?? []).includes('Files');
export const isProjectDrop = (files: ArrayLike<File>): boolean => files.length === 1 && /\.json$/i.test(files[0].name);

export function bindDrop(doc: Document, importer: Importer): HTMLElement {
  const over = doc.createElement('div');
  over.className = 'imp-drop';
  over.id = 'dropOverlay';
  over.hidden = true;
  over.setAttribute('aria-hidden', 'true');
  const card = doc.createElement('div');
  card.className = 'imp-drop-card';
  card.textContent = DROP_TEXT;
  over.append(card);
  doc.body.append(over);

  // Entering and leaving nested elements are counted, so the overlay does not flicker.
  let depth = 0;
  const hide = (): void => {
    depth = 0;
    over.hidden = true;
  };
  doc.addEventListener('dragenter', (e) => {
    if (!hasFiles(e)) return;
    depth++;
    over.hidden = false;
  });
  doc.addEventListener('dragleave', (e) => {
    if (!hasFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (!depth) over.hidden = true;
  });
  doc.addEventListener('dragend', hide);
  doc.addEventListener('drop', (e) => {
    hide();
    const files = e.dataTransfer?.files;
    if (!files || !files.length || isProjectDrop(files)) return;
    e.preventDefault();
    void importer.importFiles(Array.from(files));
  });
  return over;
}
