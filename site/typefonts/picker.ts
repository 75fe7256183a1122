// The picker: a modal dialog listing the type fonts in three groups, with a
// search. Names and descriptions are set as text; a stroke font's sample is its
// name drawn in its own strokes.
import type { PimTypeFontsApi, TypeFont, TypeFontGroup } from './types';

export const GROUPS: ReadonlyArray<[TypeFontGroup, string]> = [['yours', 'Your fonts'], ['house', 'The house'], ['open', 'Free and open source']];
export const NONE_YET = 'Draw a few letters in the studio and they show up here.';
export const NO_MATCH = 'No font by that name.';
export const WHERE_FROM = 'Open-source fonts ship with Kernwell and load only when you pick one.';

type Api = PimTypeFontsApi & { reload(): Promise<void>; loadOpen?(font: TypeFont): Promise<unknown> };

/** The fonts a search keeps: name and description joined by a space hold the trimmed lower-case query. */
export function matches(font: TypeFont, query: string): boolean {
  const q = query.trim().toLowerCase();
  return !q || (font.name + ' ' + font.about).toLowerCase().includes(q);
}

export function createPicker(doc: Document = document): (api: Api) => void {
  let dialog: HTMLDialogElement | null = null;
  let listEl: HTMLElement;
  let search: HTMLInputElement;
  let api: Api;

  function paint(): void {
    const q = search.value;
    listEl.replaceChildren();
    let shown = 0;
    for (const [group, title] of GROUPS) {
      const fonts = api.list.filter((f) => f.group === group && matches(f, q));
      const mine = group === 'yours' && !q.trim() && !api.list.some((f) => f.group === 'yours');
      if (!fonts.length && !mine) continue;
      const sec = doc.createElement('section');
      sec.className = 'tfp-group';
      const h = doc.createElement('h3');
      h.textContent = title;
      sec.append(h);
      if (mine) {
        const p = doc.createElement('p');
        p.className = 'tfp-none';
        p.textContent = NONE_YET;
        sec.append(p);
      }
      for (const f of fonts) {
        shown++;
        const b = doc.createElement('button');
        b.type = 'button';
        b.className = 'tfp-font';
        b.dataset.id = f.id;
        b.setAttribute('aria-pressed', String(f.id === api.current.id));
        const sample = doc.createElement('span');
        sample.className = 'tfp-sample';
        if (f.kind === 'stroke') {
          sample.classList.add('tf-stroke');
          sample.innerHTML = api.word(Array.from(f.name).slice(0, 18).join(''), f);
          sample.setAttribute('aria-label', f.name);
        } else {
          sample.textContent = f.sample ?? f.name;
          api.apply(sample, f);
          if (f.group === 'open') void api.loadOpen?.(f);
        }
        const about = doc.createElement('span');
        about.className = 'tfp-about';
        about.textContent = f.about + (f.license ? ' · ' + f.license : '');
        b.append(sample, about);
        b.addEventListener('click', () => {
          void api.set(f.id);
          dialog?.close();
        });
        sec.append(b);
      }
      listEl.append(sec);
    }
    if (!shown && !listEl.childElementCount) {
      const p = doc.createElement('p');
      p.className = 'tfp-none';
      p.textContent = NO_MATCH;
      listEl.append(p);
    }
  }

  function build(): HTMLDialogElement {
    const d = doc.createElement('dialog');
    d.className = 'dlg tfp';
    d.setAttribute('aria-label', 'Choose a font to type in');
    const head = doc.createElement('div');
    head.className = 'tfp-head';
    const h = doc.createElement('h2');
    h.textContent = 'Type in';
    const x = doc.createElement('button');
    x.type = 'button';
    x.className = 'btn sm ghost';
    x.textContent = 'Close';
    x.addEventListener('click', () => d.close());
    head.append(h, x);
    const field = doc.createElement('div');
    field.className = 'field tfp-find';
    search = doc.createElement('input');
    search.type = 'search';
    search.placeholder = 'Find a font';
    search.setAttribute('aria-label', 'Find a font');
    search.autocomplete = 'off';
    search.addEventListener('input', paint);
    field.append(search);
    listEl = doc.createElement('div');
    listEl.className = 'tfp-list';
    const note = doc.createElement('p');
    note.className = 'tfp-note';
    note.textContent = WHERE_FROM;
    d.append(head, field, listEl, note);
    // A click on the backdrop lands on the dialog itself, outside its box.
    d.addEventListener('click', (e) => {
      if (e.target !== d) return;
      const r = d.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) d.close();
    });
    doc.body.append(d);
    return d;
  }

  return (given: Api) => {
    api = given;
    if (!dialog || !dialog.isConnected) dialog = build();
    const d = dialog;
    search.value = '';
    paint();
    if (!d.open) d.showModal();
    const focus = (): void => {
      const pressed = listEl.querySelector<HTMLElement>('.tfp-font[aria-pressed="true"]') ?? listEl.querySelector<HTMLElement>('.tfp-font');
      pressed?.focus();
    };
    focus();
    // The person's fonts are looked for again each time the picker opens.
    void api.reload().then(() => {
      if (!d.open) return;
      const had = listEl.querySelectorAll('.tfp-font').length;
      const active = doc.activeElement;
      paint();
      if (listEl.querySelectorAll('.tfp-font').length !== had || !listEl.contains(active)) focus();
    });
  };
}
