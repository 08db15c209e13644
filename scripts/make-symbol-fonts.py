#!/usr/bin/python3
"""Regenerates app/assets/fonts/LedravineSymbols-*.ttf and their licence.

Barlow has no arrows, no thin or narrow no-break spaces, no check marks and
few symbols. Without a font of our own behind it, a PDF that draws one of
them ("50,00 F → 45,00 F") embeds whatever font the machine offers. This
script cuts, from DejaVu Sans and DejaVu Sans Bold (Debian's
fonts-dejavu-core), the symbol blocks' characters Barlow lacks, and renames
the result as the Bitstream Vera licence asks of a modified version.

Needs python3-fonttools (Debian). The build does not run it: the generated
files are committed. Run it again only to change the character set:

    /usr/bin/python3 scripts/make-symbol-fonts.py
"""

import pathlib

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
FONTS = ROOT / "app" / "assets" / "fonts"
DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FAMILY = "Ledravine Symbols"

# General punctuation (spaces, dashes, ‰, ′), letterlike symbols (№, ℃),
# number forms (⅓), arrows, mathematical operators (≠, −), geometric
# shapes (■, ●) and dingbats (✓, ✗).
BLOCKS = [
    (0x2000, 0x206F),
    (0x2100, 0x214F),
    (0x2150, 0x218F),
    (0x2190, 0x21FF),
    (0x2200, 0x22FF),
    (0x25A0, 0x25FF),
    (0x2700, 0x27BF),
]

STYLES = [("DejaVuSans.ttf", "Regular"), ("DejaVuSans-Bold.ttf", "Bold")]

# The names that carry the family; the copyright, version and licence
# records stay as the source has them.
RENAMED_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)


def barlow_characters():
    return set(TTFont(FONTS / "Barlow-Regular.ttf").getBestCmap())


def rename(font, style):
    name = font["name"]
    for name_id in RENAMED_IDS:
        name.removeNames(nameID=name_id)
    postscript = FAMILY.replace(" ", "") + "-" + style
    for value, name_id in ((FAMILY, 1), (style, 2), (postscript, 3), (f"{FAMILY} {style}", 4), (postscript, 6)):
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)


def make(source, style, wanted):
    # The same sources give the same bytes: no date of the run inside.
    font = TTFont(DEJAVU / source, recalcTimestamp=False)
    characters = sorted(code for code in wanted if code in font.getBestCmap())
    options = subset.Options()
    # Qt draws reports unhinted; the hints would only weigh.
    options.hinting = False
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    rename(font, style)
    font.save(FONTS / f"LedravineSymbols-{style}.ttf", reorderTables=True)
    return TTFont(DEJAVU / source)["name"].getDebugName(13)


def main():
    barlow = barlow_characters()
    wanted = {code for first, last in BLOCKS for code in range(first, last + 1) if code not in barlow}
    licences = {make(source, style, wanted) for source, style in STYLES}
    (FONTS / "LedravineSymbols-LICENSE.txt").write_text(
        f"{FAMILY} (LedravineSymbols-Regular.ttf, LedravineSymbols-Bold.ttf) is a\n"
        "subset of DejaVu Sans and DejaVu Sans Bold, renamed; it is made by\n"
        "scripts/make-symbol-fonts.py. The licence of the source fonts:\n\n"
        + "\n\n".join(sorted(licences)).strip()
        + "\n",
        encoding="utf-8",
    )


if __name__ == "__main__":
    main()
