#pragma once

#include "print/page_canvas.h"
#include "print/true_type.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace ledravine {

// Writes a report's pages as a PDF file, each page compressed and set down
// as soon as it is finished, so that what is held while writing is the file
// itself. Each piece of text is one string placed from the one before, the
// glyphs' own advances taken from the font and only the differences
// written; what every page repeats is held once; the fonts are embedded as
// subsets of the glyphs drawn, with the map from glyphs back to characters
// that copying and searching need.
class PdfFile final : public PageCanvas
{
    Q_DISABLE_COPY_MOVE(PdfFile)

public:
    // `pageSize` in points; the canvas's units are `unitsPerPoint` to the
    // point, from the top left corner. The first page is started.
    PdfFile(QSizeF pageSize, double unitsPerPoint, const QString& title);
    ~PdfFile() override;

    void newPage() override;
    void fillRects(const QList<QRectF>& rects, const QColor& color) override;
    void drawGlyphs(QPointF origin, const QGlyphRun& run, const QColor& color) override;
    void drawRepeated(int key, const std::function<void(PageCanvas&)>& draw) override;

    // Ends the last page and gives the whole file.
    QByteArray finish();

private:
    struct Font;

    Font& fontOf(const QRawFont& raw);
    int newObject();
    void startObject(int number);
    void writeStream(int number, const QByteArray& data, const QByteArray& dictionary = {});
    void endPage();
    void setColor(const QColor& color);
    void endText();
    void writeFont(const Font& font);
    // The glyphs' outlines filled, for a font that cannot be embedded (one
    // without TrueType outlines, which the machine's fallback may bring):
    // the text is seen and printed, though a reader cannot copy it.
    void drawOutlines(QPointF origin, const QGlyphRun& run, const QColor& color);

    QByteArray m_out;
    QList<qsizetype> m_offsets;
    QList<int> m_pages;
    QSizeF m_pageSize;
    double m_unitsPerPoint = 1;
    QString m_title;
    QByteArray m_content;
    QColor m_color;
    // The text object open on the page, its font and size, and where its
    // last piece started, in hundredths of a point.
    bool m_inText = false;
    int m_textFont = 0;
    qint64 m_textSize = 0;
    qint64 m_pieceX = 0;
    qint64 m_pieceY = 0;
    std::vector<std::unique_ptr<Font>> m_fonts;
    // The object of each repeated drawing, by key.
    QMap<int, int> m_forms;
    // The font of each size drawn at.
    QList<std::pair<QRawFont, Font*>> m_sizes;
};

}  // namespace ledravine
