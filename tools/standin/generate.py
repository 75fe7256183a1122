#!/usr/bin/python3
"""The stand-in faces of the document pages, in public/app/standin/: the
characters a document font has no drawing for show in these, on the page and
in every export, from the same bytes.

- Recursive Casual: the interface face (Recursive, from its npm package) fixed at
  the casual end of its casual axis and weight 400, one file per script subset.
- DejaVu Sans for Greek, Cyrillic, Hebrew, Arabic and the emoticons it draws,
  from Debian's fonts-dejavu-core, cut down to those scripts.

Run after the Recursive package changes:  /usr/bin/python3 tools/standin/generate.py
(with --licences, only LICENSES.txt is written again)
"""
import os
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
from fontTools import subset

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
OUT = os.path.join(ROOT, 'public', 'app', 'standin')
RECURSIVE = os.path.join(ROOT, 'node_modules', '@fontsource-variable', 'recursive', 'files')
DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
SUBSETS = ['latin', 'latin-ext', 'cyrillic-ext', 'vietnamese']
SCRIPTS = [(0x0370, 0x03FF), (0x1F00, 0x1FFF), (0x0400, 0x045F), (0x0590, 0x05FF), (0xFB1D, 0xFB4F),
           (0x0600, 0x06FF), (0x0750, 0x077F), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF), (0x1F600, 0x1F64F)]


def keep(font):
    """Fixed timestamps, so the same sources give the same bytes."""
    font['head'].created = font['head'].modified = 3600 * 24 * 365 * 70
    return font


LICENCE_HEAD = """The stand-in faces of the document pages (public/app/standin/), and their licences.

Recursive Casual (recursive-casual-*.ttf), by Arrow Type (Stephen Nixon and the
Recursive Project Authors): SIL Open Font License 1.1. Static instances of the
Recursive variable font at CASL 1 and weight 400.

DejaVu Sans (dejavu-sans-scripts.ttf), by the DejaVu fonts team (Stepan Roh and
others), after Bitstream Vera: Bitstream Vera licence; the DejaVu changes are in
the public domain. Cut down to Greek, Cyrillic, Hebrew, Arabic and emoticons.
"""


def licences():
    """The notice and full licence text of each face, beside the faces."""
    with open(os.path.join(RECURSIVE, '..', 'LICENSE'), encoding='utf-8') as f:
        recursive = f.read()
    with open('/usr/share/doc/fonts-dejavu-core/copyright', encoding='utf-8') as f:
        dejavu = f.read()
    rule = '\n' + '=' * 72 + '\n\n'
    text = LICENCE_HEAD + rule + 'Recursive Casual\n\n' + recursive + rule + 'DejaVu Sans\n\n' + dejavu
    with open(os.path.join(OUT, 'LICENSES.txt'), 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    licences()
    if '--licences' in sys.argv:
        return 0
    for name in SUBSETS:
        src = TTFont(os.path.join(RECURSIVE, f'recursive-{name}-casl-normal.woff2'))
        axes = {a.axisTag: a.defaultValue for a in src['fvar'].axes}
        axes.update({'CASL': 1, 'wght': 400})
        static = instancer.instantiateVariableFont(src, axes, updateFontNames=False)
        static.flavor = None
        keep(static).save(os.path.join(OUT, f'recursive-casual-{name}.ttf'))
    opts = subset.Options()
    opts.layout_features = ['*']
    opts.name_IDs = ['*']
    opts.notdef_outline = True
    opts.hinting = False
    font = TTFont(DEJAVU)
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=[c for a, b in SCRIPTS for c in range(a, b + 1)])
    sub.subset(font)
    keep(font).save(os.path.join(OUT, 'dejavu-sans-scripts.ttf'))
    for f in sorted(os.listdir(OUT)):
        print(f, os.path.getsize(os.path.join(OUT, f)))


if __name__ == '__main__':
    sys.exit(main())
