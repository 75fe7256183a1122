// The face maker: a dialog with seven tabs of choices drawn as small faces,
// "Surprise me" and the ready faces, each part's type and motion, up to three
// stickers placed by dragging, undo and redo, and a question before leaving
// with changes. Saving keeps the face on this computer ("kernwell:avatar"); this
// build has no account to send it to.
import './maker.css';
import { keys } from '../ui/keys';
import { readHidden, readShow } from '../stickers/book';
import { stickerOf } from '../stickers/list';
import { readEarned } from '../stickers/store';
import { OPEN_FONTS } from '../openfonts/catalogue';
import type { KeyStore } from '../store-kit/storage';
import { addSticker, applyTemplate, choiceNames, DETAILS, History, surprise, TEMPLATES } from './maker-model';
import { HOUSE_FONTS, MAX_STICKERS, MOTIONS, PARTS, partType, STORE_KEY, TOUCHES, weightName, weights } from './record';
import type { AvatarCore } from './api';
import type { Face, FaceSticker, Part, Touch } from './types';

type Win = Window & typeof globalThis;
type Field = Exclude<keyof Face, 'v' | 'font' | 'wt' | 'pf' | 'ia' | 'stk'>;

export const TABS = ['Face', 'Hair', 'Eyes', 'Mouth', 'Details', 'Type and motion', 'Stickers'] as const;
export const PART_NAMES: Readonly<Record<Part, string>> = {
  face: 'Face', hair: 'Hair', eyes: 'Eyes', brows: 'Brows', nose: 'Nose', mouth: 'Mouth', beard: 'Beard', glass: 'Glasses', hat: 'Hat',
};
/** Each tab's groups of tiles: [heading, field, the part the tiles bring forward, tile size]. */
const GROUPS: Readonly<Record<string, ReadonlyArray<readonly [string, Field, Part | null, number]>>> = {
  Face: [['Skin tone', 'shade', null, 76], ['Face width', 'face', null, 76], ['Head tilt', 'tilt', null, 76], ['Detail', 'det', null, 76]],
  Hair: [['Hair or a covering', 'hair', 'hair', 76], ['Colour', 'hairc', 'hair', 76], ['Beard', 'beard', 'beard', 64], ['Hat', 'hat', 'hat', 76]],
  Eyes: [['Eyes', 'eyes', 'eyes', 64], ['Brows', 'brows', 'brows', 64], ['Between the eyes', 'gap', 'eyes', 64], ['Glasses', 'glass', 'glass', 64]],
  Mouth: [['Mouth', 'mood', 'mouth', 64], ['Nose', 'nose', 'nose', 64]],
};
const PREVIEW = 280;
const DRAG_PX = 4;

const el = <K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls = '', text = ''): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text) e.textContent = text;
  return e;
};

export function createMaker(win: Win, core: AvatarCore): () => Promise<Face | null> {
  const doc = win.document;
  let running: Promise<Face | null> | null = null;
  return () => (running ??= run().finally(() => { running = null; }));

  function run(): Promise<Face | null> {
    return new Promise((resolve) => {
      let store: KeyStore | null = null;
      try { store = win.localStorage; } catch { store = null; }
      const start = core.mine() ?? core.norm({ v: 4 })!;
      const hist = new History(start);
      let face = hist.face;
      let tab = 0;
      let chosenSticker = -1;
      const rnd = (): number => win.crypto?.getRandomValues ? win.crypto.getRandomValues(new Uint32Array(1))[0] / 2 ** 32 : Math.random();

      const dlg = el(doc, 'dialog', 'dlg avm');
      dlg.setAttribute('aria-labelledby', 'avm-h');
      const inner = el(doc, 'div', 'avm-in');
      dlg.append(inner);

      // Top: the title, undo and redo, close.
      const top = el(doc, 'div', 'avm-top');
      const h = el(doc, 'h2', '', 'Your face, in type');
      h.id = 'avm-h';
      const undoB = el(doc, 'button', 'btn sm', 'Undo');
      const redoB = el(doc, 'button', 'btn sm', 'Redo');
      undoB.type = redoB.type = 'button';
      undoB.title = 'Undo (' + keys('Mod Z') + ')';
      redoB.title = 'Redo (' + keys('Mod Shift Z') + ')';
      undoB.dataset.act = 'undo';
      redoB.dataset.act = 'redo';
      const closeB = el(doc, 'button', 'btn ghost icon avm-x');
      closeB.type = 'button';
      closeB.setAttribute('aria-label', 'Close the face maker');
      closeB.innerHTML = '<svg viewBox="0 0 20 20" width="18" height="18" aria-hidden="true"><path d="M5 5l10 10M15 5L5 15" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"/></svg>';
      const hist2 = el(doc, 'div', 'avm-hist');
      hist2.append(undoB, redoB);
      top.append(h, hist2, closeB);

      // The stage: the living face with its stickers, Surprise me, the ready faces.
      const stage = el(doc, 'div', 'avm-stage');
      const pv = el(doc, 'div', 'avm-pv');
      const pvFace = el(doc, 'div', 'avm-pv-face');
      const layer = el(doc, 'div', 'avm-layer');
      pv.append(pvFace, layer);
      const surpriseB = el(doc, 'button', 'btn avm-surprise', 'Surprise me');
      surpriseB.type = 'button';
      const tplH = el(doc, 'h3', 'avm-h3', 'Ready faces');
      const tpl = el(doc, 'div', 'avm-tpl');
      tpl.setAttribute('role', 'group');
      tpl.setAttribute('aria-label', 'Ready faces');
      const tplTiles = TEMPLATES.map((t, i) => {
        const b = el(doc, 'button', 'avm-tile');
        b.type = 'button';
        b.dataset.tpl = String(i);
        b.append(el(doc, 'canvas'), el(doc, 'span', '', t.name));
        b.addEventListener('click', () => change(applyTemplate(face, i), t.name));
        tpl.append(b);
        return b;
      });
      stage.append(pv, surpriseB, tplH, tpl);

      // The choices: tabs and their panel.
      const edit = el(doc, 'div', 'avm-edit');
      const tabs = el(doc, 'div', 'avm-tabs');
      tabs.setAttribute('role', 'tablist');
      tabs.setAttribute('aria-label', 'Parts of the face');
      const panel = el(doc, 'div', 'avm-panel');
      panel.setAttribute('role', 'tabpanel');
      panel.id = 'avm-panel';
      panel.tabIndex = 0;
      const tabBs = TABS.map((name, i) => {
        const b = el(doc, 'button', 'avm-tab', name);
        b.type = 'button';
        b.id = 'avm-tab-' + i;
        b.setAttribute('role', 'tab');
        b.setAttribute('aria-controls', panel.id);
        b.addEventListener('click', () => showTab(i));
        b.addEventListener('keydown', (e) => {
          const d = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
          if (!d) return;
          e.preventDefault();
          const j = (i + d + TABS.length) % TABS.length;
          showTab(j);
          tabBs[j].focus();
        });
        tabs.append(b);
        return b;
      });
      edit.append(tabs, panel);
      const body = el(doc, 'div', 'avm-body');
      body.append(stage, edit);

      // Bottom: what happened, Cancel and Save.
      const foot = el(doc, 'div', 'avm-foot');
      const note = el(doc, 'p', 'avm-note');
      note.setAttribute('aria-live', 'polite');
      const cancelB = el(doc, 'button', 'btn', 'Cancel');
      const saveB = el(doc, 'button', 'btn ink', 'Save face');
      cancelB.type = saveB.type = 'button';
      foot.append(note, cancelB, saveB);

      // The question before leaving with changes.
      const ask = el(doc, 'div', 'avm-ask');
      ask.hidden = true;
      ask.setAttribute('role', 'alertdialog');
      ask.setAttribute('aria-labelledby', 'avm-ask-h');
      ask.setAttribute('aria-describedby', 'avm-ask-p');
      const askBox = el(doc, 'div', 'avm-ask-box');
      const askH = el(doc, 'h3', '', 'Leave without saving?');
      askH.id = 'avm-ask-h';
      const askP = el(doc, 'p', '', 'Your changes to this face are not saved yet.');
      askP.id = 'avm-ask-p';
      const keepB = el(doc, 'button', 'btn', 'Keep editing');
      const leaveB = el(doc, 'button', 'btn danger', 'Leave without saving');
      const saveLeaveB = el(doc, 'button', 'btn ink', 'Save and close');
      keepB.type = leaveB.type = saveLeaveB.type = 'button';
      const askRow = el(doc, 'div', 'dlg-actions');
      askRow.append(leaveB, keepB, saveLeaveB);
      askBox.append(askH, askP, askRow);
      ask.append(askBox);

      inner.append(top, body, foot, ask);

      // ---- drawing ----
      const dpr = (): number => Math.min(3, Math.max(1, win.devicePixelRatio || 1));
      let living: HTMLElement | null = null;
      let drawnAt = 0;
      const drawPreview = (): void => {
        const size = pv.clientWidth || PREVIEW;
        drawnAt = size;
        const next = core.el(face, size, { stickers: false, label: 'Your face as it is now' });
        living?.remove();
        living = next;
        pvFace.replaceChildren(next);
        drawStickers(size);
      };
      // Tiles are drawn a few at a time, so a change never holds the page.
      let queue: Array<() => void> = [];
      let pump = 0;
      const drawSoon = (jobs: Array<() => void>): void => {
        queue = jobs;
        dlg.dataset.drawing = '';
        if (!pump) pump = win.requestAnimationFrame(step);
      };
      const step = (): void => {
        pump = 0;
        const t = win.performance.now();
        while (queue.length && win.performance.now() - t < 12) queue.shift()!();
        if (queue.length) pump = win.requestAnimationFrame(step);
        else delete dlg.dataset.drawing;
      };
      const tileJob = (b: HTMLElement, f: Face, size: number, focus: Part | null) => (): void => {
        const cv = b.querySelector('canvas');
        if (cv) core.draw(cv, f, size, { dpr: dpr(), focus });
      };

      // ---- the panel of each tab ----
      const group = (title: string, field: Field, focus: Part | null, size: number, jobs: Array<() => void>): HTMLElement => {
        const sec = el(doc, 'section', 'avm-group');
        const hh = el(doc, 'h3', 'avm-h3', title);
        const grid = el(doc, 'div', 'avm-tiles');
        grid.setAttribute('role', 'group');
        grid.setAttribute('aria-label', title);
        grid.style.setProperty('--tile', size + 'px');
        const names = choiceNames(field, face);
        // Glasses would hide what the eye tiles show.
        const base = field === 'eyes' || field === 'brows' || field === 'gap' ? { ...face, glass: 0 } : face;
        const lo = field === 'tilt' ? -1 : field === 'shade' ? 1 : 0;
        names.forEach((name, i) => {
          const v = lo + i;
          const b = el(doc, 'button', 'avm-tile');
          b.type = 'button';
          b.dataset.field = field;
          b.dataset.value = String(v);
          b.setAttribute('aria-pressed', String(face[field] === v));
          b.title = name;
          b.append(el(doc, 'canvas'), el(doc, 'span', '', name));
          b.addEventListener('click', () => change({ ...face, [field]: v }, title + ': ' + name));
          grid.append(b);
          jobs.push(tileJob(b, { ...base, [field]: v }, size, focus));
        });
        sec.append(hh, grid);
        return sec;
      };

      const detailsPanel = (jobs: Array<() => void>): HTMLElement[] => {
        const sec = el(doc, 'section', 'avm-group');
        const grid = el(doc, 'div', 'avm-tiles');
        grid.setAttribute('role', 'group');
        grid.setAttribute('aria-label', 'Details');
        grid.style.setProperty('--tile', '64px');
        for (const [field, name] of DETAILS) {
          const b = el(doc, 'button', 'avm-tile');
          b.type = 'button';
          b.dataset.field = field;
          b.setAttribute('aria-pressed', String(face[field] === 1));
          b.title = name;
          b.append(el(doc, 'canvas'), el(doc, 'span', '', name));
          b.addEventListener('click', () => change({ ...face, [field]: face[field] ? 0 : 1 }, name + (face[field] ? ' off' : ' on')));
          grid.append(b);
          jobs.push(tileJob(b, { ...face, [field]: 1 }, 64, null));
        }
        sec.append(el(doc, 'h3', 'avm-h3', 'Details'), grid);
        const tsec = el(doc, 'section', 'avm-group');
        const list = el(doc, 'div', 'avm-checks');
        for (const [k, label] of Object.entries(TOUCHES) as Array<[Touch, string]>) {
          const lab = el(doc, 'label', 'check');
          const cb = el(doc, 'input');
          cb.type = 'checkbox';
          cb.dataset.touch = k;
          cb.checked = !!face.ia[k];
          cb.addEventListener('change', () => {
            const ia = { ...face.ia };
            if (cb.checked) ia[k] = 1; else delete ia[k];
            change({ ...face, ia }, label + (cb.checked ? ': on' : ': off'));
          });
          lab.append(cb, doc.createTextNode(label));
          list.append(lab);
        }
        tsec.append(el(doc, 'h3', 'avm-h3', 'Touches it answers'), list);
        return [sec, tsec];
      };

      const fontSelect = (value: string, same: boolean): HTMLSelectElement => {
        const s = el(doc, 'select');
        if (same) s.append(new Option('As the face', ''));
        const house = el(doc, 'optgroup');
        house.label = 'House fonts';
        for (const f of HOUSE_FONTS) house.append(new Option(f, f));
        const open = el(doc, 'optgroup');
        open.label = 'Open families';
        for (const r of OPEN_FONTS) open.append(new Option(r.family, r.family));
        s.append(house, open);
        s.value = value;
        return s;
      };
      const weightSelect = (font: string, value: number | undefined, same: boolean): HTMLSelectElement => {
        const s = el(doc, 'select');
        if (same) s.append(new Option('As the face', ''));
        for (const w of weights(font)) s.append(new Option(`${weightName(w)} (${w})`, String(w)));
        s.value = value === undefined ? '' : String(value);
        s.disabled = !same && s.options.length < 2;
        return s;
      };
      const field = (label: string, control: HTMLElement): HTMLElement => {
        const f = el(doc, 'div', 'field');
        const id = 'avm-f-' + Math.random().toString(36).slice(2, 8);
        control.id = id;
        const l = el(doc, 'label', '', label);
        l.htmlFor = id;
        f.append(l, control);
        return f;
      };
      const typePanel = (): HTMLElement[] => {
        const whole = el(doc, 'section', 'avm-group');
        const row = el(doc, 'div', 'avm-row');
        const fs = fontSelect(face.font, false);
        fs.dataset.whole = 'font';
        const ws = weightSelect(face.font, face.wt, false);
        ws.dataset.whole = 'wt';
        fs.addEventListener('change', () => change({ ...face, font: fs.value, wt: face.wt }, 'Font: ' + fs.value));
        ws.addEventListener('change', () => change({ ...face, wt: Number(ws.value) }, 'Weight: ' + ws.selectedOptions[0]?.text));
        row.append(field('Font', fs), field('Weight', ws));
        const acts = el(doc, 'div', 'avm-row');
        const oneB = el(doc, 'button', 'btn sm', 'One font for all');
        const stillB = el(doc, 'button', 'btn sm', 'All still');
        oneB.type = stillB.type = 'button';
        oneB.dataset.act = 'one-font';
        stillB.dataset.act = 'all-still';
        oneB.addEventListener('click', () => {
          const pf: Face['pf'] = {};
          for (const p of PARTS) if (face.pf[p]?.m !== undefined) pf[p] = { m: face.pf[p]!.m };
          change({ ...face, pf }, 'Every part in ' + face.font);
        });
        stillB.addEventListener('click', () => {
          const pf: Face['pf'] = {};
          for (const p of PARTS) {
            const { m: _m, ...rest } = face.pf[p] ?? {};
            if (Object.keys(rest).length) pf[p] = rest;
          }
          change({ ...face, pf }, 'Every part still');
        });
        acts.append(oneB, stillB);
        whole.append(el(doc, 'h3', 'avm-h3', 'The whole face'), row, acts);

        const parts = el(doc, 'section', 'avm-group');
        const table = el(doc, 'div', 'avm-parts');
        for (const p of PARTS) {
          const t = face.pf[p] ?? {};
          const r = el(doc, 'div', 'avm-part');
          r.dataset.part = p;
          const pfs = fontSelect(t.f ?? '', true);
          const pws = weightSelect(t.f ?? face.font, t.w, true);
          const ms = el(doc, 'select');
          MOTIONS[p].forEach((m, i) => ms.append(new Option(m, String(i))));
          ms.value = String(t.m ?? 0);
          pfs.dataset.pf = 'f';
          pws.dataset.pf = 'w';
          ms.dataset.pf = 'm';
          const set = (upd: { f?: string; w?: number; m?: number }, what: string): void => {
            const e = { ...(face.pf[p] ?? {}), ...upd };
            for (const k of Object.keys(e) as Array<keyof typeof e>) if (e[k] === undefined) delete e[k];
            if (e.m === 0) delete e.m;
            const pf = { ...face.pf };
            if (Object.keys(e).length) pf[p] = e; else delete pf[p];
            change({ ...face, pf }, PART_NAMES[p] + ': ' + what);
          };
          pfs.addEventListener('change', () => set({ f: pfs.value || undefined, w: undefined }, pfs.value || 'as the face'));
          pws.addEventListener('change', () => set({ w: pws.value ? Number(pws.value) : undefined }, pws.selectedOptions[0]?.text ?? ''));
          ms.addEventListener('change', () => set({ m: Number(ms.value) }, ms.selectedOptions[0]?.text ?? ''));
          const name = el(doc, 'span', 'avm-part-n', PART_NAMES[p]);
          r.append(name, field(PART_NAMES[p] + ' font', pfs), field('Weight', pws), field('Motion', ms));
          // The part's own characters come forward while its row is in use.
          const focusOn = (): void => { (living as { focus?: (x: Part | null) => void } | null)?.focus?.(p); };
          const focusOff = (): void => { (living as { focus?: (x: Part | null) => void } | null)?.focus?.(null); };
          r.addEventListener('pointerenter', focusOn);
          r.addEventListener('pointerleave', focusOff);
          r.addEventListener('focusin', focusOn);
          r.addEventListener('focusout', focusOff);
          table.append(r);
        }
        parts.append(el(doc, 'h3', 'avm-h3', 'Each part'), table);
        return [whole, parts];
      };

      const offered = (): string[] => {
        if (!readShow(store)) return [];
        const hidden = readHidden(store);
        const earned = readEarned(store);
        return Object.keys(earned).filter((k) => !hidden.has(k) && win.PIM_STK_IMG?.[k]).sort((a, b) => earned[b] - earned[a]);
      };
      const stickersPanel = (): HTMLElement[] => {
        const sec = el(doc, 'section', 'avm-group');
        const keysHere = offered();
        const tray = el(doc, 'div', 'avm-tray');
        tray.setAttribute('role', 'group');
        tray.setAttribute('aria-label', 'Your stickers');
        const full = face.stk.length >= MAX_STICKERS;
        for (const k of keysHere) {
          const b = el(doc, 'button', 'avm-stk');
          b.type = 'button';
          b.dataset.stk = k;
          const title = stickerOf(k)?.title ?? k;
          b.setAttribute('aria-label', 'Put ' + title + ' on your face');
          b.title = title;
          b.disabled = full;
          const img = el(doc, 'img');
          img.src = win.PIM_STK_IMG![k];
          img.alt = '';
          img.draggable = false;
          b.append(img);
          dragFromTray(b, k);
          tray.append(b);
        }
        const hint = el(doc, 'p', 'avm-hint', keysHere.length
          ? (full ? 'Your face holds three stickers, the most it can. Remove one to add another.' : 'Drag a sticker onto your face, or choose it. Up to three.')
          : !readShow(store)
            ? 'Your stickers are hidden from your profile, so none can go on your face. Show them in your sticker book.'
            : 'Stickers you earn and show on your profile can go on your face. You have none to show yet.');
        sec.append(el(doc, 'h3', 'avm-h3', 'Your stickers'), hint, tray);
        const out = [sec];
        if (face.stk.length) {
          const on = el(doc, 'section', 'avm-group');
          const list = el(doc, 'div', 'avm-on');
          face.stk.forEach((s, i) => {
            const r = el(doc, 'div', 'avm-on-row' + (i === chosenSticker ? ' chosen' : ''));
            r.dataset.i = String(i);
            const img = el(doc, 'img');
            img.src = win.PIM_STK_IMG?.[s.n] ?? '';
            img.alt = '';
            const title = stickerOf(s.n)?.title ?? s.n;
            const size = el(doc, 'input');
            size.type = 'range'; size.min = '0.1'; size.max = '0.6'; size.step = '0.02'; size.value = String(s.z);
            size.setAttribute('aria-label', 'Size of ' + title);
            const turn = el(doc, 'input');
            turn.type = 'range'; turn.min = '-45'; turn.max = '45'; turn.step = '1'; turn.value = String(s.r);
            turn.setAttribute('aria-label', 'Turn of ' + title);
            const upd = (p: Partial<FaceSticker>, commit: boolean): void => {
              const stk = face.stk.map((x, j) => (j === i ? { ...x, ...p } : x));
              if (commit) change({ ...face, stk }, null, false); else live({ ...face, stk });
            };
            size.addEventListener('input', () => upd({ z: Number(size.value) }, false));
            size.addEventListener('change', () => upd({ z: Number(size.value) }, true));
            turn.addEventListener('input', () => upd({ r: Number(turn.value) }, false));
            turn.addEventListener('change', () => upd({ r: Number(turn.value) }, true));
            const rm = el(doc, 'button', 'btn sm ghost', 'Remove');
            rm.type = 'button';
            rm.setAttribute('aria-label', 'Remove ' + title);
            rm.addEventListener('click', () => { chosenSticker = -1; change({ ...face, stk: face.stk.filter((_, j) => j !== i) }, title + ' removed'); });
            const lab = (t: string, c: HTMLElement): HTMLElement => { const l = el(doc, 'label', 'avm-slider'); l.append(el(doc, 'span', '', t), c); return l; };
            r.append(img, el(doc, 'span', 'avm-on-n', title), lab('Size', size), lab('Turn', turn), rm);
            list.append(r);
          });
          on.append(el(doc, 'h3', 'avm-h3', 'On your face'), list);
          out.push(on);
        }
        return out;
      };

      const showTab = (i: number): void => {
        tab = i;
        tabBs.forEach((b, j) => {
          b.setAttribute('aria-selected', String(j === i));
          b.tabIndex = j === i ? 0 : -1;
        });
        panel.setAttribute('aria-labelledby', tabBs[i].id);
        fillPanel();
      };
      const fillPanel = (): void => {
        const jobs: Array<() => void> = [];
        const name = TABS[tab];
        const scroll = panel.scrollTop;
        let kids: HTMLElement[];
        if (GROUPS[name]) kids = GROUPS[name].map(([title, f, focus, size]) => group(title, f, focus, size, jobs));
        else if (name === 'Details') kids = detailsPanel(jobs);
        else if (name === 'Type and motion') kids = typePanel();
        else kids = stickersPanel();
        // The control in use keeps the focus across the redraw.
        const was = doc.activeElement instanceof win.HTMLElement && panel.contains(doc.activeElement) ? doc.activeElement : null;
        const again = was ? Object.entries(was.dataset).map(([k, v]) => `[data-${k.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}="${v}"]`).join('') : '';
        const row = was?.closest<HTMLElement>('[data-part]')?.dataset.part;
        panel.replaceChildren(...kids);
        panel.scrollTop = scroll;
        if (again) (panel.querySelector<HTMLElement>((row ? `[data-part="${row}"] ` : '') + again) ?? panel).focus();
        const ts = tpl.clientWidth < 200 ? 60 : 72;
        TEMPLATES.forEach((_, i) => jobs.push(tileJob(tplTiles[i], applyTemplate(face, i), ts, null)));
        drawSoon(jobs);
      };

      // ---- stickers on the face, moved by dragging ----
      const drawStickers = (size: number): void => {
        const imgs = face.stk.map((s, i) => {
          const b = el(doc, 'button', 'avm-placed' + (i === chosenSticker ? ' chosen' : ''));
          b.type = 'button';
          b.dataset.i = String(i);
          const title = stickerOf(s.n)?.title ?? s.n;
          b.setAttribute('aria-label', title + ' on your face: drag it, or move it with the arrow keys; Delete removes it');
          const w = s.z * size;
          b.style.cssText = `width:${w}px;height:${w}px;left:${s.x * size - w / 2}px;top:${s.y * size - w / 2}px;transform:rotate(${s.r}deg)`;
          const img = el(doc, 'img');
          img.src = win.PIM_STK_IMG?.[s.n] ?? '';
          img.alt = '';
          img.draggable = false;
          b.append(img);
          movePlaced(b, i);
          return b;
        });
        layer.replaceChildren(...imgs);
      };
      const placeAt = (e: PointerEvent): [number, number] | null => {
        const r = pv.getBoundingClientRect();
        const x = (e.clientX - r.left) / r.width, y = (e.clientY - r.top) / r.height;
        return x >= 0 && x <= 1 && y >= 0 && y <= 1 ? [x, y] : null;
      };
      const movePlaced = (b: HTMLElement, i: number): void => {
        b.addEventListener('pointerdown', (e) => {
          if (e.button !== 0) return;
          e.preventDefault();
          b.setPointerCapture?.(e.pointerId);
          chosenSticker = i;
          const at0 = [e.clientX, e.clientY];
          let moved = false;
          const mv = (ev: PointerEvent): void => {
            if (!moved && Math.hypot(ev.clientX - at0[0], ev.clientY - at0[1]) < DRAG_PX) return;
            moved = true;
            const r = pv.getBoundingClientRect();
            const x = Math.min(1, Math.max(0, (ev.clientX - r.left) / r.width)), y = Math.min(1, Math.max(0, (ev.clientY - r.top) / r.height));
            const s = face.stk[i];
            face = { ...face, stk: face.stk.map((q, j) => (j === i ? { ...q, x, y } : q)) };
            const w = s.z * r.width;
            b.style.left = x * r.width - w / 2 + 'px';
            b.style.top = y * r.height - w / 2 + 'px';
          };
          const up = (): void => {
            b.removeEventListener('pointermove', mv);
            b.removeEventListener('pointerup', up);
            b.removeEventListener('pointercancel', up);
            if (moved) change(face, (stickerOf(face.stk[i].n)?.title ?? 'Sticker') + ' moved');
            else { if (TABS[tab] !== 'Stickers') showTab(TABS.indexOf('Stickers')); else fillPanel(); drawStickers(pv.clientWidth || PREVIEW); }
          };
          b.addEventListener('pointermove', mv);
          b.addEventListener('pointerup', up);
          b.addEventListener('pointercancel', up);
        });
        b.addEventListener('keydown', (e) => {
          const s = face.stk[i];
          const d = e.shiftKey ? 0.1 : 0.02;
          const mv: Record<string, [number, number]> = { ArrowLeft: [-d, 0], ArrowRight: [d, 0], ArrowUp: [0, -d], ArrowDown: [0, d] };
          if (mv[e.key]) {
            e.preventDefault();
            const x = Math.min(1, Math.max(0, s.x + mv[e.key][0])), y = Math.min(1, Math.max(0, s.y + mv[e.key][1]));
            change({ ...face, stk: face.stk.map((q, j) => (j === i ? { ...q, x, y } : q)) }, null, false);
            layer.querySelector<HTMLElement>(`[data-i="${i}"]`)?.focus();
          } else if (e.key === 'Delete' || e.key === 'Backspace') {
            e.preventDefault();
            chosenSticker = -1;
            change({ ...face, stk: face.stk.filter((_, j) => j !== i) }, (stickerOf(s.n)?.title ?? 'Sticker') + ' removed');
            pv.querySelector<HTMLElement>('.avm-layer button, canvas')?.focus?.();
          }
        });
      };
      const dragFromTray = (b: HTMLButtonElement, k: string): void => {
        let dragged = false;
        b.addEventListener('pointerdown', (e) => {
          if (e.button !== 0 || b.disabled) return;
          e.preventDefault();
          b.setPointerCapture?.(e.pointerId);
          dragged = false;
          const at0 = [e.clientX, e.clientY];
          let ghost: HTMLImageElement | null = null;
          const mv = (ev: PointerEvent): void => {
            if (!ghost && Math.hypot(ev.clientX - at0[0], ev.clientY - at0[1]) < DRAG_PX) return;
            if (!ghost) {
              ghost = el(doc, 'img', 'avm-ghost');
              ghost.src = win.PIM_STK_IMG?.[k] ?? '';
              ghost.alt = '';
              inner.append(ghost);
              dragged = true;
            }
            const r = inner.getBoundingClientRect();
            ghost.style.left = ev.clientX - r.left + 'px';
            ghost.style.top = ev.clientY - r.top + 'px';
            pv.classList.toggle('drop', !!placeAt(ev));
          };
          const up = (ev: PointerEvent): void => {
            b.removeEventListener('pointermove', mv);
            b.removeEventListener('pointerup', up);
            b.removeEventListener('pointercancel', up);
            pv.classList.remove('drop');
            ghost?.remove();
            if (!dragged) return;
            const at = ev.type === 'pointerup' ? placeAt(ev) : null;
            if (at) { chosenSticker = face.stk.length; change(addSticker(face, k, at[0], at[1]), (stickerOf(k)?.title ?? 'Sticker') + ' placed'); }
            else say('Drop the sticker on the face to place it.');
          };
          b.addEventListener('pointermove', mv);
          b.addEventListener('pointerup', up);
          b.addEventListener('pointercancel', up);
        });
        // A choice without dragging (a tap, Enter or Space) puts it on the face, to be dragged there.
        b.addEventListener('click', () => {
          if (dragged) { dragged = false; return; }
          chosenSticker = face.stk.length;
          change(addSticker(face, k), (stickerOf(k)?.title ?? 'Sticker') + ' placed: drag it where you like');
        });
      };

      // ---- changes, undo and redo ----
      const say = (t: string): void => { note.textContent = t; note.classList.remove('bad'); };
      const paintAll = (): void => {
        undoB.disabled = !hist.canUndo;
        redoB.disabled = !hist.canRedo;
        drawPreview();
        fillPanel();
      };
      /** Shows a face without making it a step (a slider being moved). */
      const live = (f: Face): void => {
        face = core.norm(f) ?? face;
        drawStickers(pv.clientWidth || PREVIEW);
      };
      const change = (f: Face, what: string | null, redrawPanel = true): void => {
        const n = core.norm(f);
        if (!n) return;
        face = n;
        if (!hist.push(n)) { if (!redrawPanel) drawStickers(pv.clientWidth || PREVIEW); return; }
        if (what) say(what);
        if (redrawPanel) paintAll();
        else { undoB.disabled = !hist.canUndo; redoB.disabled = !hist.canRedo; drawPreview(); }
        whenFonts();
      };
      // Tiles are drawn again once a font the face asks for is in (the first time only).
      const fontsIn = new Set<string>(['Pim Display|400']);
      const whenFonts = (): void => {
        const want = PARTS.map((p) => { const t = partType(face, p); return t.font + '|' + t.wt; });
        if (want.every((k) => fontsIn.has(k))) return;
        core.fonts(face).then(() => {
          want.forEach((k) => fontsIn.add(k));
          if (dlg.open) fillPanel();
        }, () => undefined);
      };
      const undo = (): void => { const f = hist.undo(); if (f) { face = f; chosenSticker = -1; say('Undone'); paintAll(); whenFonts(); } };
      const redo = (): void => { const f = hist.redo(); if (f) { face = f; chosenSticker = -1; say('Redone'); paintAll(); whenFonts(); } };
      undoB.addEventListener('click', undo);
      redoB.addEventListener('click', redo);
      surpriseB.addEventListener('click', () => change(surprise(face, rnd), 'A face by chance'));

      // ---- leaving ----
      let done = false;
      const finish = (saved: Face | null): void => {
        if (done) return;
        done = true;
        win.cancelAnimationFrame(pump);
        ro?.disconnect();
        living?.remove();
        dlg.close();
        dlg.remove();
        doc.documentElement.classList.remove('avm-open');
        doc.removeEventListener('keydown', onKey, true);
        if (opener?.isConnected) opener.focus();
        resolve(saved);
      };
      const save = (): void => {
        const f = hist.face;
        try {
          if (!store) throw new Error('no storage');
          store.setItem(STORE_KEY, JSON.stringify(f));
        } catch {
          say('Your face could not be kept on this computer: its storage is full or closed. Nothing is lost yet; try again after making room.');
          note.classList.add('bad');
          return;
        }
        doc.dispatchEvent(new CustomEvent('kernwell:avatar', { detail: f }));
        finish(f);
      };
      const changed = (): boolean => hist.differs(start);
      const askLeave = (): void => {
        if (!changed()) { finish(null); return; }
        ask.hidden = false;
        keepB.focus();
      };
      const keepEditing = (): void => { ask.hidden = true; cancelB.focus(); };
      saveB.addEventListener('click', save);
      saveLeaveB.addEventListener('click', save);
      cancelB.addEventListener('click', askLeave);
      closeB.addEventListener('click', askLeave);
      keepB.addEventListener('click', keepEditing);
      leaveB.addEventListener('click', () => finish(null));
      // Escape asks first (or, while asking, keeps editing).
      dlg.addEventListener('cancel', (e) => {
        e.preventDefault();
        if (!ask.hidden) keepEditing(); else askLeave();
      });
      // The key is taken here too: a page may close a dialog on a second Escape without asking it.
      const onKey = (e: KeyboardEvent): void => {
        if (!dlg.open) return;
        if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          if (!ask.hidden) keepEditing(); else askLeave();
          return;
        }
        if (!ask.hidden) return;
        const mod = e.ctrlKey || e.metaKey;
        if (!mod || e.altKey) return;
        const k = e.key.toLowerCase();
        const t = e.target as HTMLElement | null;
        if (t && (t.tagName === 'INPUT' && (t as HTMLInputElement).type === 'text')) return;
        if (k === 'z' && !e.shiftKey) { e.preventDefault(); undo(); }
        else if ((k === 'z' && e.shiftKey) || k === 'y') { e.preventDefault(); redo(); }
      };
      doc.addEventListener('keydown', onKey, true);
      // Closed some other way with changes: it opens again, asking.
      dlg.addEventListener('close', () => {
        if (done) return;
        if (!changed()) { finish(null); return; }
        dlg.showModal();
        askLeave();
      });

      const opener = doc.activeElement instanceof win.HTMLElement ? doc.activeElement : null;
      doc.body.append(dlg);
      doc.documentElement.classList.add('avm-open');
      undoB.disabled = redoB.disabled = true;
      dlg.showModal();
      // The face follows its frame's size (a narrow window stacks the maker).
      const ro = typeof win.ResizeObserver === 'function'
        ? new win.ResizeObserver(() => { if (pv.clientWidth && pv.clientWidth !== drawnAt) drawPreview(); })
        : null;
      ro?.observe(pv);
      showTab(0);
      drawPreview();
      tabBs[0].focus();
      whenFonts();
    });
  }
}
