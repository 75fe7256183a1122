// The price guide on the page (an element with data-calc): its number field
// holds the base price; the base readout ([data-calc-base]) and the table's
// body are rewritten on every input.
import { price, priceRows, readBase } from './price';

export function startCalc(box: HTMLElement): void {
  const field = box.querySelector<HTMLInputElement>('input');
  const out = box.querySelector<HTMLElement>('[data-calc-base]');
  const body = box.querySelector<HTMLTableSectionElement>('tbody');
  if (!field || !body) return;
  const draw = (): void => {
    const b = readBase(field.value);
    if (out) out.textContent = price(b);
    body.replaceChildren(...priceRows(b).map((cells) => {
      const tr = document.createElement('tr');
      for (const c of cells) {
        const td = document.createElement('td');
        td.textContent = c;
        tr.append(td);
      }
      return tr;
    }));
  };
  field.addEventListener('input', draw);
  draw();
}
