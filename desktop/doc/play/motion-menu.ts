// The motion menu of the selected layer: "No motion", the types that come in
// and, for text, the letters' types; the current one marked; below a rule, when
// the layer moves, when it starts and how long it takes, in seconds. Choosing
// a type keeps the menu open and plays that layer alone.
import type { Layer, LayerMotion, MediaLayer, ShapeLayer, TextLayer } from '../../docs-store/types';
import { chooseMotion, fieldMs, fieldText, menuGroups, motionName, TEXT } from '../../docmotion/editing';
import { menu, placeMenu } from '../../ui/menu';
import type { EditorCtx } from '../types';

export interface MotionMenuDeps {
  el: { motionBtn: HTMLElement; motionName: HTMLElement; motionMenu: HTMLElement };
  /** Plays one layer alone. */
  playLayer(id: string): void;
}

export function createMotionMenu(ctx: EditorCtx, deps: MotionMenuDeps) {
  const { el } = deps;
  const d = ctx.win.document;
  type Moving = TextLayer | ShapeLayer | MediaLayer;
  const selected = (): Moving | null => {
    const l: Layer | null = ctx.layers?.selected() ?? null;
    return l && l.kind !== 'flow' ? l : null;
  };
  const m = menu(ctx.win, el.motionBtn, el.motionMenu, { align: 'start', fill: () => draw() });

  /** Gives the layer a motion (or none): one undo step, the label and the menu follow. */
  function setMotion(id: string, motion: LayerMotion | null): void {
    const doc = ctx.doc();
    const layer = doc?.layers.find((l) => l.id === id) as (Layer & { motion?: LayerMotion | null }) | undefined;
    if (!layer) return;
    const was = layer.motion ?? null;
    if (JSON.stringify(was) === JSON.stringify(motion)) return;
    ctx.act('action', () => {
      layer.motion = motion;
    });
    ctx.emit('layer', undefined);
  }

  function item(label: string, checked: boolean, onChoose: () => void): HTMLButtonElement {
    const b = d.createElement('button');
    b.type = 'button';
    b.setAttribute('role', 'menuitemradio');
    b.setAttribute('aria-checked', String(checked));
    b.tabIndex = -1;
    const span = d.createElement('span');
    span.className = 'mi-label';
    span.textContent = label;
    b.append(span);
    b.addEventListener('click', onChoose);
    return b;
  }

  function field(id: string, label: string, title: string, ms: number, which: 'start' | 'dur', layerId: string): HTMLElement {
    const row = d.createElement('label');
    row.className = 'mfield';
    const name = d.createElement('span');
    name.textContent = label;
    const input = d.createElement('input');
    input.id = id;
    input.type = 'text';
    input.inputMode = 'decimal';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.title = title;
    input.value = fieldText(ms);
    const unit = d.createElement('span');
    unit.className = 'munit';
    unit.textContent = TEXT.seconds;
    row.append(name, input, unit);
    let shown = input.value;
    const commit = (): boolean => {
      const layer = selected();
      if (!layer || layer.id !== layerId || !layer.motion) return false;
      const v = fieldMs(input.value, which);
      input.value = fieldText(v);
      shown = input.value;
      if (layer.motion[which] !== v) setMotion(layerId, { ...layer.motion, [which]: v });
      return true;
    };
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') return;
      // The field keeps its own keys (Tab to the next field, Home, End, arrows).
      e.stopPropagation();
      if (e.key === 'Enter') {
        e.preventDefault();
        if (commit()) deps.playLayer(layerId);
      }
    });
    input.addEventListener('change', () => {
      if (input.value !== shown) commit();
    });
    input.addEventListener('blur', () => {
      if (input.value !== shown) commit();
    });
    return row;
  }

  /** Draws the menu for the selected layer. */
  function draw(): void {
    const layer = selected();
    const box = el.motionMenu;
    const focusId = d.activeElement && box.contains(d.activeElement) ? (d.activeElement as HTMLElement).id : '';
    box.replaceChildren();
    if (!layer) return;
    const motion = (layer as { motion?: LayerMotion | null }).motion ?? null;
    box.append(
      item(TEXT.none, !motion, () => {
        setMotion(layer.id, null);
        redraw();
      }),
    );
    for (const group of menuGroups(layer.kind)) {
      const h = d.createElement('div');
      h.className = 'dmenu-head';
      h.textContent = group.heading;
      box.append(h);
      for (const t of group.types) {
        box.append(
          item(t.name, motion?.type === t.type, () => {
            const now = selected();
            if (!now || now.id !== layer.id) return;
            const next = chooseMotion((now as { motion?: LayerMotion | null }).motion, t.type, now.kind);
            if (next) setMotion(layer.id, next);
            redraw();
            deps.playLayer(layer.id);
          }),
        );
      }
    }
    if (motion) {
      const rule = d.createElement('div');
      rule.className = 'dmenu-rule';
      rule.setAttribute('role', 'separator');
      const times = d.createElement('div');
      times.className = 'mtimes';
      times.append(
        field('mStart', TEXT.starts, TEXT.startTitle, motion.start, 'start', layer.id),
        field('mDur', TEXT.takes, TEXT.durTitle, motion.dur, 'dur', layer.id),
      );
      box.append(rule, times);
    }
    if (focusId) d.getElementById(focusId)?.focus();
  }

  /** Draws the menu again in place, the chosen item keeping the focus. */
  function redraw(): void {
    if (!m.isOpen()) return;
    draw();
    // The button's label may have changed its width and its place in the bar.
    placeMenu(ctx.win, el.motionMenu, el.motionBtn, 'start');
    const checked = el.motionMenu.querySelector<HTMLElement>('[aria-checked="true"]');
    if (!el.motionMenu.contains(d.activeElement)) checked?.focus();
  }

  /** The button's label follows the selected layer; the menu closes when it is let go. */
  function sync(): void {
    const layer = selected();
    const motion = (layer as { motion?: LayerMotion | null } | null)?.motion ?? null;
    if (el.motionName.textContent !== motionName(motion)) el.motionName.textContent = motionName(motion);
    (el.motionBtn as HTMLButtonElement).disabled = !layer;
    if (!layer) m.close();
  }

  el.motionBtn.addEventListener('mousedown', (e) => e.preventDefault());
  el.motionMenu.addEventListener('mousedown', (e) => {
    if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
  });
  ctx.on('layer', sync);
  ctx.on('changed', sync);
  ctx.on('restored', () => {
    sync();
    redraw();
  });
  ctx.on('opened', sync);
  sync();

  return { close: () => m.close(), isOpen: () => m.isOpen(), sync };
}
