// The drawing toolbar's kept choices and names.

export type Trackpad = 'off' | 'click';
export type Finish = 'standard' | 'matte' | 'metallic';
/** The open tray, named on the pill as `data-tray`. */
export type TrayName = 'size' | 'more' | 'view';

export interface PimToolbarPrefs {
  /** "kernwell:trackpad" */
  trackpad: Trackpad;
  /** "kernwell:finish", set as `data-finish` on the root element */
  finish: Finish;
  /** "kernwell:zoom" */
  zoom: number;
}
