#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>

namespace ledravine {

// What a report's pages are drawn with: filled rectangles and runs of
// shaped glyphs, in the units of the device the report was laid out for,
// from the corner of the paper. A printer gets them through QPainter; a PDF
// file is written by our own writer.
class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    // Ends the page drawn so far and starts the next one.
    virtual void newPage() = 0;
    virtual void fillRects(const QList<QRectF>& rects, const QColor& color) = 0;
    // Each glyph at `origin` plus its own position, on its baseline.
    virtual void drawGlyphs(QPointF origin, const QGlyphRun& run, const QColor& color) = 0;
    // What `draw` draws, the same on every page it is asked for with the
    // same key (the header of each page): a PDF holds it once.
    virtual void drawRepeated(int /*key*/, const std::function<void(PageCanvas&)>& draw) { draw(*this); }
};

}  // namespace ledravine
