// The studio shell's interface, published on the studio page as `PimShell`.

/** window.PimShell */
export interface PimShellApi {
  /** takes up the mode, steps and pace of a project just loaded into the engine, or opens the mode picker */
  reload(): void;
  /** opens the mode picker */
  pickMode(): void;
  /** takes up a mode as the mode picker does (its settings, and Sketch's punctuation); false for an unknown key */
  choose(mode: string): boolean;
}

/** window.KERNWELL_MOTION: opens the "Make it move" sheet. */
export type KernwellMotionFn = () => void;
