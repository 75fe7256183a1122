// Step 0, Name: the font's name (at most 40 characters) and the designer (at most 60).
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { card, cutChars, plainLine, textField } from './ui';
import { DESIGNER_HINT, DESIGNER_MAX } from './details';

export const NAME_MAX = 40;

const wired = new WeakSet<HTMLInputElement>();

export function drawName(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const nameIn = document.getElementById('fName') as HTMLInputElement | null;
  if (nameIn) {
    // Counted by character, not by UTF-16 unit, so the field's own limit is only a backstop.
    nameIn.maxLength = NAME_MAX * 2;
    nameIn.placeholder = 'My Font';
    if (!wired.has(nameIn)) {
      wired.add(nameIn);
      // Runs before the engine's own listener, which then keeps the cut name.
      nameIn.addEventListener('input', () => {
        const clean = cutChars(plainLine(nameIn.value), NAME_MAX);
        if (clean !== nameIn.value) nameIn.value = clean;
      }, true);
    }
    if (document.activeElement !== nameIn) nameIn.value = S.name ?? '';
  }
  const nameField = nameIn?.closest('.field') as HTMLElement | null;
  const hint = nameField?.querySelector('.hint');
  if (hint) hint.textContent = 'At most 40 characters. You can change it any time.';
  const designer = textField('fDesigner', 'Designer', S.designer ?? '', DESIGNER_MAX, (v) => {
    S.designer = v;
    kit.change([], { preview: false });
  }, { hint: DESIGNER_HINT });
  const box = card(null);
  if (nameField) box.append(nameField);
  box.append(designer);
  section.replaceChildren(box);
}

registerScreen(0, drawName);
