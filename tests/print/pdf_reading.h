#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace ledravine::testsupport {

// One word as poppler places it on its page, in points from the top left.
struct PdfWord
{
    QString text;
    QRectF box;
};

// A PDF read back with poppler's command-line tools, as a reader would see
// it: its pages' text, their size and the fonts it carries.
class PdfReading
{
public:
    explicit PdfReading(const QByteArray& pdf);
    ~PdfReading();

    bool valid() const { return m_pageCount > 0; }
    int pageCount() const { return m_pageCount; }
    // Points, as pdfinfo gives them.
    QSizeF pageSize() const { return m_pageSize; }
    // The text of one page (from 1), in reading order; "" for no such page.
    QString pageText(int page) const;
    // The text of every page.
    QString text() const;
    // The words of one page (from 1) with their boxes, in reading order.
    QList<PdfWord> words(int page) const;
    // One entry per font: "name type embedded subset", as pdffonts lists it.
    QStringList fonts() const;
    // What qpdf's strict check finds wrong in the file's structure (its
    // objects, streams, cross-reference table and fonts); "" when nothing.
    QString structureProblems() const;
    // One page (from 1) drawn by poppler at `dpi`; null for no such page.
    QImage pageImage(int page, int dpi) const;

private:
    QString run(const QString& program, const QStringList& arguments) const;

    QString m_path;
    int m_pageCount = 0;
    QSizeF m_pageSize;
};

}  // namespace ledravine::testsupport
