#pragma once

#include "print/frame_texts.h"
#include "print/table_layout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace ledravine {

// What a printed report says, in order, before any of it is measured or
// drawn: the PDF renderer lays it out on pages, the tests read it as it is.

// The colours of the house style a text may take.
enum class TextTone { plain, grey, navy, red };

// One paragraph, wrapped to the page width.
struct TextBlock
{
    QString text;
    // Points; 0 takes the body size.
    double size = 0;
    bool bold = false;
    TextTone tone = TextTone::plain;
};

// Vertical space in points.
struct GapBlock
{
    double points = 0;
};

// A table in the house style: a dark header row repeated on every page the
// table continues onto, then one row per entry.
struct TableBlock
{
    QStringList headers;
    QList<QStringList> rows;
    QList<ColumnWidth> widths;
};

// "Label     value" with the value in bold, wrapping in its column. A blank
// value leaves the line out.
struct LineBlock
{
    QString label;
    QString value;
};

using ReportBlock = std::variant<TextBlock, GapBlock, TableBlock, LineBlock>;

// The paper, the margins and which parts of the frame repeat.
struct PageFrame
{
    bool landscape = true;
    double margin = 30;
    // The header on every page (multi-page reports) or only at the top of
    // the first one (the voucher).
    bool headerOnEveryPage = true;
    // "Company  •  Établi par user" and "Page n/N" at the foot of each page.
    // Without it, a report that runs onto a second page still has "Page n/N"
    // at the foot of every page.
    bool pageFooter = true;
};

struct ReportHeader
{
    HeaderTexts company;
    QString title;
    QString period;
    QString subtitle;
    // Heads the pages after the first when the header is drawn only once,
    // so that every page names its document ("Versement N° 270 • 03/06/2024
    // (suite)"); none when empty.
    QString continued;
};

struct ReportDocument
{
    PageFrame frame;
    ReportHeader header;
    // The footer's left text, when the frame has a footer.
    QString footer;
    QList<ReportBlock> body;
    // Held at the bottom of the last page (the voucher's signatures).
    QList<ReportBlock> foot;
};

}  // namespace ledravine
