// The house recipes, by @kernwell: the motions and interactions every copy of
// the public motion library knows by id. Plain data; the recipes module checks
// each one before the library lists it.
(function (root) {
  var by = '@kernwell';
  var list = [
    { id: 'drift-up', name: 'Drift up', by: by, kind: 'motion', on: 'view', duration: 900, stagger: 60, ease: 'smooth', order: 'forward',
      keys: [{ t: 0, y: 0.4, o: 0 }, { t: 1 }] },
    { id: 'drop-in', name: 'Drop in', by: by, kind: 'motion', on: 'view', duration: 800, stagger: 70, ease: 'springy', order: 'forward',
      keys: [{ t: 0, y: -0.7, o: 0 }, { t: 0.5, o: 1 }, { t: 1 }] },
    { id: 'spin-in', name: 'Spin in', by: by, kind: 'motion', on: 'view', duration: 900, stagger: 50, ease: 'snappy', order: 'center',
      keys: [{ t: 0, r: -40, s: 0.4, o: 0 }, { t: 1 }] },
    { id: 'slide-in', name: 'Slide in', by: by, kind: 'motion', on: 'load', duration: 700, stagger: 40, ease: 'snappy', order: 'reverse',
      keys: [{ t: 0, x: -0.8, o: 0 }, { t: 1 }] },
    { id: 'grow', name: 'Grow', by: by, kind: 'motion', on: 'load', duration: 750, stagger: 45, ease: 'smooth', order: 'edges',
      keys: [{ t: 0, s: 0.25, o: 0 }, { t: 0.75, s: 1.1 }, { t: 1 }] },
    { id: 'tilt-wave', name: 'Tilt wave', by: by, kind: 'motion', on: 'loop', duration: 1600, stagger: 90, ease: 'linear', order: 'forward',
      keys: [{ t: 0 }, { t: 0.25, r: 12 }, { t: 0.75, r: -12 }, { t: 1 }] },
    { id: 'float', name: 'Float', by: by, kind: 'motion', on: 'loop', duration: 2400, stagger: 140, ease: 'smooth', order: 'forward',
      keys: [{ t: 0 }, { t: 0.5, y: -0.14 }, { t: 1 }] },
    { id: 'heavy', name: 'Heavy', by: by, kind: 'interaction', on: 'hover', duration: 600, stagger: 30, ease: 'smooth', order: 'center',
      keys: [{ t: 0 }, { t: 0.4, y: -0.08, w: 1.8 }, { t: 1 }] },
    { id: 'jump', name: 'Jump', by: by, kind: 'interaction', on: 'press', duration: 650, stagger: 35, ease: 'springy', order: 'forward',
      keys: [{ t: 0 }, { t: 0.35, y: -0.5, s: 1.06 }, { t: 0.7, y: 0.04 }, { t: 1 }] },
    { id: 'shiver', name: 'Shiver', by: by, kind: 'interaction', on: 'click', duration: 500, stagger: 15, ease: 'linear', order: 'forward',
      keys: [{ t: 0 }, { t: 0.2, x: 0.06 }, { t: 0.4, x: -0.06 }, { t: 0.6, x: 0.04 }, { t: 0.8, x: -0.03 }, { t: 1 }] },
    { id: 'breathe', name: 'Breathe', by: by, kind: 'interaction', on: 'focus', duration: 1100, stagger: 60, ease: 'smooth', order: 'center',
      keys: [{ t: 0 }, { t: 0.5, s: 1.18, w: 1.2 }, { t: 1 }] },
    { id: 'swing-in', name: 'Swing in', by: by, kind: 'motion', on: 'view', duration: 1600, stagger: 120, ease: 'smooth', order: 'forward',
      keys: [{ t: 0, o: 0.5, z: -1.2, ry: 70 }, { t: 1 }], body: 0.08 },
    { id: 'flip-up', name: 'Flip up', by: by, kind: 'motion', on: 'view', duration: 1400, stagger: 110, ease: 'smooth', order: 'center',
      keys: [{ t: 0, o: 0.6, rx: -72 }, { t: 0.7, rx: 6 }, { t: 1 }] },
    { id: 'sway', name: 'Sway', by: by, kind: 'motion', on: 'loop', duration: 3200, stagger: 160, ease: 'smooth', order: 'forward',
      keys: [{ t: 0 }, { t: 0.5, z: 0.2, ry: 28 }, { t: 1 }], body: 0.1 },
    { id: 'pop-out', name: 'Pop out', by: by, kind: 'interaction', on: 'press', duration: 1100, stagger: 60, ease: 'smooth', order: 'center',
      keys: [{ t: 0 }, { t: 0.4, z: 1.2, rx: 14 }, { t: 0.65, z: 1.2, rx: 14 }, { t: 1 }], body: 0.06 },
    { id: 'nod', name: 'Nod', by: by, kind: 'interaction', on: 'hover', duration: 900, stagger: 70, ease: 'smooth', order: 'forward',
      keys: [{ t: 0 }, { t: 0.45, rx: 35 }, { t: 1 }] },
    { id: 'echo-in', name: 'Echo', by: by, kind: 'motion', on: 'view', duration: 1000, stagger: 70, ease: 'springy', order: 'forward',
      keys: [{ t: 0, y: 0.35, r: -6, o: 0 }, { t: 0.5, o: 1 }, { t: 1 }],
      shadow: { font: 'open:DM+Serif+Display', x: 0.08, y: 0.07, shade: 'mid', moves: 'later', lag: 220 } },
  ];
  function freeze(o) {
    Object.keys(o).forEach(function (k) {
      if (o[k] && typeof o[k] === 'object') freeze(o[k]);
    });
    return Object.freeze(o);
  }
  root.PIM_RECIPES = freeze(list);
  root.PIM_RECIPES_VERSION = 2;
})(typeof window !== 'undefined' ? window : globalThis);
