"""Reads a built font with fontTools and prints what the checks need, as JSON:
the cmap, units per em, outline format, the copyright and licence names, and for every mapped character its
advance and its outline as SVG path data (font units, y up)."""
import json
import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
glyphset = font.getGlyphSet()
cmap = font.getBestCmap()
out = {
    "unitsPerEm": font["head"].unitsPerEm,
    "cff": "CFF " in font,
    "family": font["name"].getBestFamilyName(),
    "names": {str(i): str(font["name"].getDebugName(i) or "") for i in (0, 13, 14)},
    "cmap": {str(cp): name for cp, name in sorted(cmap.items())},
    "glyphs": {},
}
for cp, name in cmap.items():
    pen = SVGPathPen(glyphset)
    glyphset[name].draw(pen)
    out["glyphs"][chr(cp)] = {"adv": font["hmtx"][name][0], "d": pen.getCommands()}
json.dump(out, sys.stdout)
