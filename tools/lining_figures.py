#!/usr/bin/python3
"""Writes a copy of an OpenType face whose digits are its lining figures.

    lining_figures.py SOURCE.otf OUTPUT.otf

EB Garamond's default digits are old-style ("1" reads as "I"); its lining ones are alternates reached only
through the OpenType feature lnum, which our rasteriser cannot ask for. So the digits' cmap entries are
pointed at the glyphs that lnum substitutes, and the face gets a name of its own. Nothing else changes,
and the face keeps its licence (SIL OFL 1.1, which allows modified versions).
"""
import sys

from fontTools.ttLib import TTFont


def lnum_map(font):
    gsub = font["GSUB"].table
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "lnum":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:  # extension: the real subtable inside
                    sub = sub.ExtSubTable
                mapping.update(getattr(sub, "mapping", {}) or {})
    return mapping


def main(source, output):
    font = TTFont(source)
    lining = lnum_map(font)
    changed = 0
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for cp in range(ord("0"), ord("9") + 1):
            glyph = table.cmap.get(cp)
            if glyph in lining:
                table.cmap[cp] = lining[glyph]
                changed += 1
    if changed == 0:
        sys.exit(f"lining_figures: {source} has no lining figures (OpenType lnum)")

    names = font["name"]
    family = names.getDebugName(1) + " Lining"
    postscript = names.getDebugName(6).split("-")[0] + "-Lining"
    for record in names.names:
        if record.nameID in (1, 16):
            record.string = family if record.nameID == 1 else names.getDebugName(16) + " Lining"
        elif record.nameID in (3, 4):
            record.string = family + " Regular"
        elif record.nameID == 6:
            record.string = postscript
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FullName = family + " Regular"
        top.FamilyName = family
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
