#include "print/pdf_renderer.h"

#include "cash_api/cash_error.h"
#include "print/page_canvas.h"
#include "print/pdf_file.h"
#include "ui/palette.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace ledravine {

namespace {

constexpr double kBodySize = 9;
constexpr double kCellPadding = 5;
constexpr double kHeaderMarkGap = 14;
constexpr double kFooterGap = 6;
constexpr double kLineLabelWidth = 110;
constexpr double kLineSpaceBelow = 10;
constexpr int kResolution = 1200;
// Texts that come back (a day, a kind, a method) are worth shaping once; the
// numbers and amounts of a long journal are each met once or twice, and
// keeping them all would hold hundreds of megabytes: a font's cache starts
// again once it holds this many texts.
constexpr qsizetype kShapedTextsKept = 512;
// The characters whose glyph and advance a font keeps at hand: Latin,
// punctuation, the euro and the arrows' neighbours; past them a text goes
// through the text layout.
constexpr char16_t kCharsKept = 0x2100;

const QColor kNavy = ui::colors::navy;
const QColor kAccent = ui::colors::primary;
const QColor kPaleBlue(0xEA, 0xF6, 0xFA);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kGrey(0x61, 0x61, 0x61);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kText(0x21, 0x21, 0x21);

QColor colorOf(TextTone tone)
{
    switch (tone) {
    case TextTone::grey:
        return kGrey;
    case TextTone::navy:
        return kNavy;
    case TextTone::red:
        return kRed;
    case TextTone::plain:
        break;
    }
    return kText;
}

int registerFont(const QString& file, QString& family)
{
    QFile font(QStringLiteral(":/ledravine/fonts/") + file);
    const int id = font.open(QIODevice::ReadOnly) ? QFontDatabase::addApplicationFontFromData(font.readAll()) : -1;
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty())
        throw CashError(QStringLiteral("Police d’impression introuvable : ") + file);
    family = families.first();
    return id;
}

using DrawOp = std::function<void(PageCanvas&)>;

template <typename Value>
const Value& remember(QHash<QString, Value>& cache, const QString& key, Value value)
{
    if (cache.size() >= kShapedTextsKept)
        cache.clear();
    return *cache.insert(key, std::move(value));
}

// A text shaped once: its glyphs placed from its top left corner, on one
// line or wrapped, and the width of its single line.
struct ShapedLine
{
    QList<QGlyphRun> glyphs;
    double advance = 0;
};

// A text laid out for a width.
struct Paragraph
{
    double height = 0;
    // Horizontal shift of a single line (centred cells).
    double indent = 0;
    std::shared_ptr<const ShapedLine> line;

    void draw(PageCanvas& canvas, QPointF topLeft, const QColor& color) const
    {
        for (const QGlyphRun& run : line->glyphs)
            canvas.drawGlyphs(QPointF(topLeft.x() + indent, topLeft.y()), run, color);
    }
};

// The pages drawn through QPainter on a printer.
class PainterCanvas final : public PageCanvas
{
public:
    PainterCanvas(QPainter& painter, QPagedPaintDevice& device)
        : m_painter(painter)
        , m_device(device)
    {
    }

    void newPage() override { m_device.newPage(); }

    void fillRects(const QList<QRectF>& rects, const QColor& color) override
    {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(color);
        m_painter.drawRects(rects);
        m_painter.setBrush(Qt::NoBrush);
    }

    void drawGlyphs(QPointF origin, const QGlyphRun& run, const QColor& color) override
    {
        m_painter.setPen(color);
        m_painter.drawGlyphRun(origin, run);
    }

private:
    QPainter& m_painter;
    QPagedPaintDevice& m_device;
};

// Lays a report out on pages twice: once to count them and to decide where
// each table breaks, then again painting each page as it is reached, so
// that the device writes a page and forgets it before the next one is built
// (the footer's "Page n/N" needs the count before the first page is drawn).
// All positions are in the device's units, from the corner of the paper; the
// report's sizes are in points. `numbered`: "Page n/N" at the foot of every
// page.
class PageComposer
{
public:
    PageComposer(QPagedPaintDevice& device, const PrintFonts& fonts, const ReportDocument& document, bool numbered)
        : m_device(device)
        , m_fonts(fonts)
        , m_document(document)
        , m_scale(device.logicalDpiX() / 72.0)
        , m_numbered(numbered)
    {
        const QSizeF paper = device.pageLayout().fullRectPoints().size();
        m_pageWidth = paper.width() * m_scale;
        m_pageHeight = paper.height() * m_scale;
        m_left = pt(document.frame.margin);
        m_width = m_pageWidth - 2 * m_left;
        m_top = pt(document.frame.margin);
        const QFontMetricsF footerMetrics = metrics(font(8, false));
        m_footerHeight = numbered ? pt(kFooterGap) + footerMetrics.height() : 0;
        m_bottom = m_pageHeight - pt(document.frame.margin) - m_footerHeight;
        composeHeader();
        composeContinuation();
    }

    // Lays the report out without drawing; the first pass.
    int countPages()
    {
        m_tables.clear();
        compose();
        m_pageCount = m_page + 1;
        return m_pageCount;
    }

    // Paints the pages `wanted` selects (all when empty), each numbered
    // among all of them, after countPages(), telling `progress` after each
    // one. The canvas starts on its first page.
    void paint(PageCanvas& canvas, const QPageRanges& wanted, const PageProgress& progress = {})
    {
        m_canvas = &canvas;
        m_progress = progress;
        m_painted = 0;
        m_wanted = wanted;
        m_anyPainted = false;
        compose();
        m_canvas = nullptr;
    }

private:
    double pt(double points) const { return points * m_scale; }

    // A report uses a handful of sizes: each font and its metrics are made
    // once, and the width of a text that comes back (a date, a kind, a
    // method) is measured once.
    struct FontUse
    {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
        double ascent = 0;
        double height = 0;
        // By character below kCharsKept, read from the font when first met.
        struct CharGlyph
        {
            quint32 glyph = 0;
            double advance = -1;
        };
        std::vector<CharGlyph> chars;
        QHash<QString, std::shared_ptr<const ShapedLine>> lines;
        struct Wrapped
        {
            std::shared_ptr<const ShapedLine> lines;
            double height = 0;
        };
        QHash<QString, Wrapped> wrapped;
    };

    FontUse& fontUse(double size, bool bold) const
    {
        const double points = size > 0 ? size : kBodySize;
        const int key = int(points * 10) * 2 + (bold ? 1 : 0);
        auto found = m_fontUses.find(key);
        if (found == m_fontUses.end()) {
            // A character Barlow lacks (an arrow, a narrow space) comes from
            // our own symbols, not from whatever font the machine has: every
            // PDF embeds the same fonts everywhere.
            QFont font;
            font.setFamilies({bold ? m_fonts.boldFamily() : m_fonts.regularFamily(), m_fonts.symbolFamily()});
            font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
            font.setPointSizeF(points);
            font.setKerning(true);
            font.setHintingPreference(QFont::PreferNoHinting);
            // Latin needs no shaping: a wrapped text gets the same glyphs,
            // kerning included, as one on a single line, and no ligature
            // hides the letters it stands for from a reader copying them.
            font.setStyleStrategy(QFont::PreferNoShaping);
            // The font as the writer uses it, taken from a laid-out sample.
            QTextLayout sample(QStringLiteral("0"), font, &m_device);
            sample.beginLayout();
            sample.createLine();
            sample.endLayout();
            const QList<QGlyphRun> runs = sample.glyphRuns();
            const QFontMetricsF metrics(font, &m_device);
            found = m_fontUses
                        .emplace(key,
                                 std::make_unique<FontUse>(FontUse{font,
                                                                   metrics,
                                                                   runs.isEmpty() ? QRawFont() : runs.first().rawFont(),
                                                                   metrics.ascent(),
                                                                   metrics.height(),
                                                                   std::vector<FontUse::CharGlyph>(kCharsKept),
                                                                   {},
                                                                   {}}))
                        .first;
        }
        return *found->second;
    }

    QFont font(double size, bool bold) const { return fontUse(size, bold).font; }

    QFontMetricsF metrics(const QFont& font) const { return QFontMetricsF(font, &m_device); }

    // The glyphs of a text the font covers whole, straight from it, and
    // the text's width; false for one that needs the text layout and its
    // fallback (a symbol Barlow lacks, a character past the table). Our
    // fonts have no kerning table and the report asks for no shaping, so a
    // text's width is the sum of its glyphs' advances.
    bool fromFont(FontUse& use, const QString& text, double& advance, QList<quint32>* glyphs = nullptr,
                  QList<QPointF>* positions = nullptr) const
    {
        if (!use.raw.isValid())
            return false;
        advance = 0;
        for (const QChar c : text) {
            if (c.unicode() >= kCharsKept)
                return false;
            FontUse::CharGlyph& known = use.chars[c.unicode()];
            if (known.advance < 0) {
                const QList<quint32> glyph = use.raw.glyphIndexesForString(QString(c));
                known.glyph = glyph.value(0);
                known.advance = known.glyph == 0 ? 0 : use.raw.advancesForGlyphIndexes(glyph).value(0).x();
            }
            if (known.glyph == 0)
                return false;
            if (glyphs) {
                glyphs->append(known.glyph);
                positions->append(QPointF(advance, use.ascent));
            }
            advance += known.advance;
        }
        return true;
    }

    // A table repeats many texts (days, kinds, methods): each one is shaped
    // once per font. Texts the font covers whole take their glyphs straight
    // from it, which is many times faster than a full text layout for the
    // tens of thousands of cells of a long journal; the others go through
    // the text layout and its font fallback.
    std::shared_ptr<const ShapedLine> shaped(FontUse& use, const QString& text) const
    {
        auto known = use.lines.constFind(text);
        if (known != use.lines.constEnd())
            return *known;
        auto shapedLine = std::make_shared<ShapedLine>();
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        double advance = 0;
        if (fromFont(use, text, advance, &glyphs, &positions)) {
            QGlyphRun run;
            run.setRawFont(use.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            shapedLine->glyphs = {run};
            shapedLine->advance = advance;
        } else {
            QTextLayout layout(text, use.font, &m_device);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            shapedLine->glyphs = layout.glyphRuns();
            shapedLine->advance = line.naturalTextWidth();
        }
        return remember(use.lines, text, std::shared_ptr<const ShapedLine>(std::move(shapedLine)));
    }

    // The width of `text` on one line, measured without keeping its glyphs
    // for the texts that are only measured.
    double advanceOf(FontUse& use, const QString& text) const
    {
        double advance = 0;
        return fromFont(use, text, advance) ? advance : shaped(use, text)->advance;
    }

    Paragraph paragraph(const QString& text, double size, bool bold, double width, bool centred = false) const
    {
        FontUse& use = fontUse(size, bold);
        Paragraph laid{use.height, 0, nullptr};
        if (!text.contains(QLatin1Char('\n'))) {
            std::shared_ptr<const ShapedLine> line = shaped(use, text);
            if (line->advance <= width) {
                laid.indent = centred ? (width - line->advance) / 2 : 0;
                laid.line = std::move(line);
                return laid;
            }
        }
        // A column wraps the same texts the same way ("Sortie de caisse"
        // in a narrow one): each is laid out once for its width.
        const QString key =
            QString::number(width, 'f', 1) + (centred ? QStringLiteral("|c|") : QStringLiteral("|l|")) + text;
        auto known = use.wrapped.constFind(key);
        if (known == use.wrapped.constEnd()) {
            QTextLayout layout(text, use.font, &m_device);
            QTextOption option(centred ? Qt::AlignHCenter : Qt::AlignLeft);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            double y = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            auto lines = std::make_shared<const ShapedLine>(ShapedLine{layout.glyphRuns(), width});
            const FontUse::Wrapped& kept = remember(use.wrapped, key, FontUse::Wrapped{std::move(lines), y});
            laid.line = kept.lines;
            laid.height = kept.height;
            return laid;
        }
        laid.line = known->lines;
        laid.height = known->height;
        return laid;
    }

    // Adds a paragraph of the header, drawn again on every page that has it.
    static void addText(QList<DrawOp>& ops, Paragraph text, QPointF at, QColor color)
    {
        ops.append([text = std::move(text), at, color](PageCanvas& canvas) { text.draw(canvas, at, color); });
    }

    // Draws a paragraph of the body when its page is being painted.
    void drawText(const Paragraph& text, QPointF at, const QColor& color)
    {
        if (m_visible)
            text.draw(*m_canvas, at, color);
    }

    // The cells of one table row. Those drawn from one font's glyphs go out
    // as a single glyph run: the PDF then holds one text object per row
    // instead of one per cell, which keeps a long journal small and quick.
    void drawRow(const QList<Paragraph>& cells, const QList<QPointF>& corners)
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const Paragraph& cell = cells[column];
            const bool mergeable =
                cell.line->glyphs.size() == 1 && (!font.isValid() || cell.line->glyphs.first().rawFont() == font);
            if (!mergeable) {
                if (!cell.line->glyphs.isEmpty())
                    drawText(cell, corners[column], kText);
                continue;
            }
            const QGlyphRun& run = cell.line->glyphs.first();
            font = run.rawFont();
            glyphs.append(run.glyphIndexes());
            const QPointF shift = corners[column] + QPointF(cell.indent, 0);
            for (const QPointF& position : run.positions())
                positions.append(position + shift);
        }
        if (glyphs.isEmpty())
            return;
        QGlyphRun row;
        row.setRawFont(font);
        row.setGlyphIndexes(glyphs);
        row.setPositions(positions);
        m_canvas->drawGlyphs(QPointF(0, 0), row, kText);
    }

    void composeHeader()
    {
        const ReportHeader& header = m_document.header;
        const QFont markFont = font(13, true);
        const double markWidth = metrics(markFont).horizontalAdvance(QStringLiteral("LEDRAVINE"));
        const double nameWidth = std::max(pt(20), m_width - markWidth - pt(kHeaderMarkGap));
        double y = m_top;

        const Paragraph name = paragraph(header.company.company, 16, true, nameWidth);
        addText(m_header, name, {m_left, y}, kNavy);
        double left = name.height;
        if (!header.company.profession.isEmpty()) {
            const Paragraph profession = paragraph(header.company.profession, 9, false, nameWidth);
            addText(m_header, profession, {m_left, y + left}, kGrey);
            left += profession.height;
        }
        const Paragraph mark = paragraph(QStringLiteral("LEDRAVINE"), 13, true, markWidth + 1);
        addText(m_header, mark, {m_left + m_width - markWidth, y}, kAccent);
        y += std::max(left, mark.height);

        const auto fullWidthLine = [&](const QString& text, double size, bool bold, QColor color) {
            if (text.isEmpty())
                return;
            const Paragraph line = paragraph(text, size, bold, m_width);
            addText(m_header, line, {m_left, y}, color);
            y += line.height;
        };
        fullWidthLine(header.company.address, 8, false, kText);
        fullWidthLine(header.company.contact, 8, false, kText);
        fullWidthLine(header.company.legal, 8, false, kText);
        y += pt(7);
        const QRectF rule(m_left, y, m_width, pt(2));
        m_header.append([rule](PageCanvas& canvas) { canvas.fillRects({rule}, kAccent); });
        y += pt(2) + pt(9);
        fullWidthLine(header.title, 16, true, kNavy);
        fullWidthLine(header.period, 9, false, kText);
        fullWidthLine(header.subtitle, 8, false, kGrey);
        y += pt(10);
        m_headerBottom = y;
    }

    // The heading of the pages after the first of a report whose header is
    // drawn once: the document's name, and a rule as under the full header.
    void composeContinuation()
    {
        m_continuationBottom = m_top;
        if (m_document.frame.headerOnEveryPage || m_document.header.continued.isEmpty())
            return;
        const Paragraph heading = paragraph(m_document.header.continued, 12, true, m_width);
        addText(m_continuation, heading, {m_left, m_top}, kNavy);
        const QRectF rule(m_left, m_top + heading.height + pt(5), m_width, pt(1));
        m_continuation.append([rule](PageCanvas& canvas) { canvas.fillRects({rule}, kAccent); });
        m_continuationBottom = rule.bottom() + pt(14);
    }

    void paintFooter(int page, int pageCount) const
    {
        FontUse& use = fontUse(8, false);
        const double top = m_pageHeight - pt(m_document.frame.margin) - use.height;
        const std::shared_ptr<const ShapedLine> pageText = shaped(use, pageLabel(page, pageCount));
        const QString left =
            use.metrics.elidedText(m_document.footer, Qt::ElideRight, m_width - pageText->advance - pt(20));
        Paragraph{0, 0, shaped(use, left)}.draw(*m_canvas, {m_left, top}, kGrey);
        Paragraph{0, 0, pageText}.draw(*m_canvas, {m_left + m_width - pageText->advance, top}, kGrey);
    }

    void compose()
    {
        m_page = -1;
        m_tableIndex = 0;
        startPage();
        for (const ReportBlock& block : m_document.body)
            std::visit([this](const auto& part) { place(part); }, block);
        placeFoot();
        finishPage();
    }

    // Ends the page being painted and starts the next one, painted when it
    // is wanted: the device writes the previous page out at newPage().
    void startPage()
    {
        finishPage();
        ++m_page;
        m_y = m_page == 0 ? m_headerBottom : nextPagesBodyTop();
        m_pageTop = m_y;
        m_visible = m_canvas && (m_wanted.isEmpty() || m_wanted.contains(m_page + 1));
        if (!m_visible)
            return;
        if (m_anyPainted)
            m_canvas->newPage();
        m_anyPainted = true;
        const bool header = m_page == 0 || m_document.frame.headerOnEveryPage;
        m_canvas->drawRepeated(header ? 1 : 2, [this, header](PageCanvas& canvas) {
            for (const DrawOp& op : header ? m_header : m_continuation)
                op(canvas);
        });
    }

    void finishPage()
    {
        if (m_visible && m_numbered)
            paintFooter(m_page + 1, m_pageCount);
        if (m_visible && m_progress && !m_progress(++m_painted, m_pageCount))
            throw CashError(QStringLiteral("Le rapport a été interrompu."));
        m_visible = false;
    }

    double remaining() const { return m_bottom - m_y; }
    bool atPageTop() const { return m_y <= m_pageTop; }

    // A new page when `height` does not fit below what the page holds.
    void makeRoom(double height)
    {
        if (height > remaining() && !atPageTop())
            startPage();
    }

    void place(const TextBlock& block)
    {
        const Paragraph text = paragraph(block.text, block.size, block.bold, m_width);
        makeRoom(text.height);
        drawText(text, {m_left, m_y}, colorOf(block.tone));
        m_y += text.height;
    }

    void place(const GapBlock& gap)
    {
        m_y += pt(gap.points);
        // A gap never carries over: the next page starts at its top.
        if (m_y > m_bottom)
            startPage();
    }

    void place(const LineBlock& line)
    {
        if (line.value.trimmed().isEmpty())
            return;
        const double valueWidth = m_width - pt(kLineLabelWidth);
        const Paragraph label = paragraph(line.label, 0, false, pt(kLineLabelWidth) - pt(4));
        const Paragraph value = paragraph(line.value, 0, true, valueWidth);
        const double height = std::max(label.height, value.height);
        makeRoom(height);
        drawText(label, {m_left, m_y}, kText);
        drawText(value, {m_left + pt(kLineLabelWidth), m_y}, kText);
        m_y += height + pt(kLineSpaceBelow);
    }

    // Where a table's columns and rows fall, worked out by the counting
    // pass and followed by the painting one.
    struct TableLayout
    {
        QList<double> widths;
        QList<double> offsets;
        double headerHeight = 0;
        QList<double> heights;
        QList<PageRows> chunks;
    };

    // The cells of one row laid out in their columns.
    QList<Paragraph> cellsOf(const QStringList& cells, const QList<double>& widths, bool header) const
    {
        const double padding = pt(kCellPadding);
        QList<Paragraph> row;
        row.reserve(widths.size());
        for (qsizetype column = 0; column < widths.size(); ++column)
            row.append(paragraph(cells.value(column), 8, header, widths[column] - 2 * padding, header));
        return row;
    }

    // The height of a row, measured without shaping the texts that fit on
    // one line: most of a journal's are met once, when their page is drawn.
    double rowHeight(const QStringList& cells, const QList<double>& widths, bool header) const
    {
        const double padding = pt(kCellPadding);
        FontUse& use = fontUse(8, header);
        double height = 0;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            const QString text = cells.value(column);
            const double width = widths[column] - 2 * padding;
            const bool oneLine = !text.contains(QLatin1Char('\n')) && advanceOf(use, text) <= width;
            height = std::max(height, oneLine ? use.height : paragraph(text, 8, header, width, header).height);
        }
        return height + 2 * padding;
    }

    TableLayout layOut(const TableBlock& table) const
    {
        TableLayout layout;
        double x = m_left;
        for (const double width : columnWidths(table.widths, m_width / m_scale, unbreakableWidths(table))) {
            layout.offsets.append(x);
            layout.widths.append(pt(width));
            x += pt(width);
        }
        layout.headerHeight = rowHeight(table.headers, layout.widths, true);
        layout.heights.reserve(table.rows.size());
        for (const QStringList& cells : table.rows)
            layout.heights.append(rowHeight(cells, layout.widths, false));
        layout.chunks = paginateRows(layout.heights, layout.headerHeight, remaining(), m_bottom - nextPagesBodyTop());
        return layout;
    }

    void place(const TableBlock& table)
    {
        if (!m_canvas)
            m_tables.append(layOut(table));
        const TableLayout& layout = m_tables.at(m_tableIndex++);
        const QList<double>& widths = layout.widths;
        const double padding = pt(kCellPadding);
        const double tableWidth = layout.offsets.isEmpty() ? 0 : layout.offsets.last() + widths.last() - m_left;
        const bool hasRows = !table.rows.isEmpty();
        for (qsizetype chunk = 0; chunk < layout.chunks.size(); ++chunk) {
            const PageRows& rowsOfPage = layout.chunks[chunk];
            if (chunk > 0 || (rowsOfPage.count == 0 && hasRows))
                startPage();
            if (rowsOfPage.count == 0 && hasRows)
                continue;
            const int end = rowsOfPage.first + rowsOfPage.count;
            if (!m_visible) {
                // The same sums as when painted, so that both passes break
                // the pages after the table at the same place.
                m_y += layout.headerHeight;
                for (int index = rowsOfPage.first; index < end; ++index)
                    m_y += layout.heights[index];
                continue;
            }
            m_canvas->fillRects({QRectF(m_left, m_y, tableWidth, layout.headerHeight)}, kNavy);
            const QList<Paragraph> headerCells = cellsOf(table.headers, widths, true);
            for (qsizetype column = 0; column < widths.size(); ++column)
                drawText(headerCells[column], {layout.offsets[column] + padding, m_y + padding}, Qt::white);
            m_y += layout.headerHeight;
            // The shading and the lines of the page's rows go out as two
            // shapes, drawn under the texts.
            QList<QRectF> shading;
            QList<QRectF> lines;
            const double lineWidth = pt(0.5);
            double y = m_y;
            for (int index = rowsOfPage.first; index < end; ++index) {
                if (rowShaded(index))
                    shading.append(QRectF(m_left, y, tableWidth, layout.heights[index]));
                if (index > rowsOfPage.first)
                    lines.append(QRectF(m_left, y - lineWidth / 2, tableWidth, lineWidth));
                y += layout.heights[index];
            }
            m_canvas->fillRects(shading, kPaleBlue);
            m_canvas->fillRects(lines, kLightGrey);
            QList<QPointF> corners(widths.size());
            for (int index = rowsOfPage.first; index < end; ++index) {
                for (qsizetype column = 0; column < widths.size(); ++column)
                    corners[column] = {layout.offsets[column] + padding, m_y + padding};
                drawRow(cellsOf(table.rows[index], widths, false), corners);
                m_y += layout.heights[index];
            }
        }
    }

    // The width in points each fixed column needs so that no text of it
    // breaks inside a word (a movement number, a day, an amount): its widest
    // piece between two line-break opportunities, with the cell's padding.
    // Texts that fit their column whole are not looked into, nor is the
    // flexible column, which may break anywhere.
    QList<double> unbreakableWidths(const TableBlock& table) const
    {
        QList<double> needed;
        for (qsizetype column = 0; column < table.widths.size(); ++column) {
            const ColumnWidth& width = table.widths[column];
            const double room = pt(width.points - 2 * kCellPadding);
            double widest = 0;
            const auto measure = [&](const QString& text, bool bold) {
                FontUse& use = fontUse(8, bold);
                if (advanceOf(use, text) > room)
                    widest = std::max(widest, widestWord(use, text));
            };
            if (width.flex <= 0) {
                measure(table.headers.value(column), true);
                for (const QStringList& cells : table.rows)
                    measure(cells.value(column), false);
            }
            // Half a point more, so that rounding never tips a word that
            // just fits back over the edge.
            needed << (widest > 0 ? widest / m_scale + 2 * kCellPadding + 0.5 : 0);
        }
        return needed;
    }

    // The advance of the widest piece of `text` that a line cannot break:
    // what lies between two break opportunities, its trailing blanks left out.
    double widestWord(FontUse& use, const QString& text) const
    {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        double widest = 0;
        qsizetype start = 0;
        for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
            qsizetype wordEnd = end;
            while (wordEnd > start && text.at(wordEnd - 1).isSpace())
                --wordEnd;
            if (wordEnd > start)
                widest = std::max(widest, advanceOf(use, text.sliced(start, wordEnd - start)));
            start = end;
        }
        return widest;
    }

    // Where the body starts on a page after the first.
    double nextPagesBodyTop() const
    {
        return m_document.frame.headerOnEveryPage ? m_headerBottom : m_continuationBottom;
    }

    void placeFoot()
    {
        if (m_document.foot.isEmpty())
            return;
        struct Placed
        {
            Paragraph text;
            QColor color;
            double y;
        };
        QList<Placed> parts;
        double height = 0;
        for (const ReportBlock& block : m_document.foot) {
            if (const auto* gap = std::get_if<GapBlock>(&block)) {
                height += pt(gap->points);
            } else if (const auto* text = std::get_if<TextBlock>(&block)) {
                Paragraph laid = paragraph(text->text, text->size, text->bold, m_width);
                const double textHeight = laid.height;
                parts.append({std::move(laid), colorOf(text->tone), height});
                height += textHeight;
            }
        }
        if (height > remaining())
            startPage();
        const double top = m_bottom - height;
        for (const Placed& part : parts)
            drawText(part.text, {m_left, top + part.y}, part.color);
        m_y = m_bottom;
    }

    QPagedPaintDevice& m_device;
    const PrintFonts& m_fonts;
    const ReportDocument& m_document;
    double m_scale = 1;
    bool m_numbered = false;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_left = 0;
    double m_width = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_footerHeight = 0;
    double m_headerBottom = 0;
    double m_continuationBottom = 0;
    double m_y = 0;
    double m_pageTop = 0;
    mutable std::map<int, std::unique_ptr<FontUse>> m_fontUses;
    QList<DrawOp> m_header;
    QList<DrawOp> m_continuation;
    QList<TableLayout> m_tables;
    qsizetype m_tableIndex = 0;
    int m_page = -1;
    int m_pageCount = 0;
    // Set while painting; the counting pass draws nothing.
    PageCanvas* m_canvas = nullptr;
    QPageRanges m_wanted;
    PageProgress m_progress;
    int m_painted = 0;
    // Whether the page being laid out is painted, and whether any was.
    bool m_visible = false;
    bool m_anyPainted = false;
};

}  // namespace

PrintFonts::PrintFonts()
{
    const std::pair<const char*, QString*> files[] = {{"Barlow-Regular.ttf", &m_regularFamily},
                                                      {"Barlow-SemiBold.ttf", &m_boldFamily},
                                                      {"LedravineSymbols-Regular.ttf", &m_symbolFamily},
                                                      {"LedravineSymbols-Bold.ttf", &m_symbolFamily}};
    try {
        for (const auto& [file, family] : files)
            m_ids << registerFont(QString::fromLatin1(file), *family);
    } catch (...) {
        release();
        throw;
    }
}

PrintFonts::~PrintFonts()
{
    release();
}

void PrintFonts::release()
{
    for (const int id : std::as_const(m_ids))
        QFontDatabase::removeApplicationFont(id);
}

namespace {

// The report laid out on the pages of `device`, counted and ready to paint.
std::unique_ptr<PageComposer> laidOut(QPagedPaintDevice& device, const PrintFonts& fonts,
                                      const ReportDocument& document)
{
    device.setPageOrientation(document.frame.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    auto composer = std::make_unique<PageComposer>(device, fonts, document, document.frame.pageFooter);
    // Every page of a report that overflows says where it stands: laid out
    // again with room for the page numbers at the foot.
    const int pages = composer->countPages();
    if (!document.frame.pageFooter && pages > 1) {
        composer = std::make_unique<PageComposer>(device, fonts, document, true);
        composer->countPages();
    }
    return composer;
}

}  // namespace

QByteArray renderPdf(const ReportDocument& document, const QString& title, const PageProgress& progress)
{
    // The report is measured as on any PDF device of this resolution; the
    // writer below never paints on it.
    QBuffer unused;
    QPdfWriter metrics(&unused);
    metrics.setResolution(kResolution);
    metrics.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    const PrintFonts fonts;
    const std::unique_ptr<PageComposer> composer = laidOut(metrics, fonts, document);
    PdfFile file(metrics.pageLayout().fullRectPoints().size(), metrics.logicalDpiX() / 72.0, title);
    composer->paint(file, {}, progress);
    return file.finish();
}

void paintReport(QPagedPaintDevice& device, const ReportDocument& document, const QPageRanges& wanted)
{
    const PrintFonts fonts;
    const std::unique_ptr<PageComposer> composer = laidOut(device, fonts, document);
    QPainter painter;
    if (!painter.begin(&device))
        throw CashError(QStringLiteral("Impression impossible : l’imprimante n’a pas pu être ouverte."));
    // A printer paints from the corner of its printable area, inside its
    // own margins; the report's margins are measured from the paper's edge.
    painter.translate(-device.pageLayout().paintRectPixels(device.logicalDpiX()).topLeft());
    PainterCanvas canvas(painter, device);
    composer->paint(canvas, wanted);
    painter.end();
}

}  // namespace ledravine
