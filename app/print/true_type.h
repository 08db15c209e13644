#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QSet>
#include <QString>

namespace ledravine {

// What a PDF needs to know of a TrueType font to embed it: its metrics in
// font units, the advance of each glyph, and a copy of the font holding only
// the outlines of the glyphs a document draws.
class TrueTypeFont
{
public:
    // Reads the tables of `font`; valid() tells whether they could be read.
    explicit TrueTypeFont(const QRawFont& font);

    bool valid() const { return m_valid; }
    // The font's PostScript name ("Barlow-Regular").
    const QString& postScriptName() const { return m_postScriptName; }
    int unitsPerEm() const { return m_unitsPerEm; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    // xMin, yMin, xMax, yMax.
    const QList<int>& boundingBox() const { return m_boundingBox; }
    int glyphCount() const { return m_glyphCount; }
    // In font units; 0 past the last glyph.
    int advance(quint32 glyph) const;

    // A font file with every table a PDF reader draws from, in which the
    // glyphs outside `used` (and those their outlines borrow from) are
    // empty. Glyph numbers do not change.
    QByteArray subset(const QSet<quint32>& used) const;

private:
    QByteArray glyphData(quint32 glyph) const;

    bool m_valid = false;
    QString m_postScriptName;
    int m_unitsPerEm = 1000;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    QList<int> m_boundingBox{0, 0, 0, 0};
    int m_glyphCount = 0;
    bool m_longOffsets = false;
    QList<quint16> m_advances;
    // The tables a subset is made of, by tag.
    QList<std::pair<QByteArray, QByteArray>> m_tables;
    QByteArray m_glyf;
    QByteArray m_loca;
};

}  // namespace ledravine
