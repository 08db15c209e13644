/*
 * Reads a PDF back by running command-line tools on a temporary copy of it. The constructor writes
 * the copy and takes page count and size from pdfinfo; the other methods start a tool on the same
 * file when called and parse its output. A tool that cannot run yields empty output in run(),
 * which leaves the page count at 0 and so makes valid() false.
 */
#include "print/pdf_reading.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace ledravine::testsupport {

PdfReading::PdfReading(const QByteArray& pdf)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/reading-XXXXXX.pdf"));
    // The tools need the file after this object is gone, so the destructor deletes it instead.
    file.setAutoRemove(false);
    if (!file.open())
        return;
    file.write(pdf);
    // Closing flushes the bytes to disk before pdfinfo opens the file.
    file.close();
    m_path = file.fileName();
    const QString info = run(QStringLiteral("pdfinfo"), {m_path});
    // "Pages:          3" gives 3.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    m_pageCount = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    // "Page size:      595.28 x 841.89 pts (A4)" gives 595.28 by 841.89.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (size.hasMatch())
        m_pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
}

PdfReading::~PdfReading()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString PdfReading::pageText(int page) const
{
    if (page < 1 || page > m_pageCount)
        return {};
    const QString number = QString::number(page);
    // Equal -f and -l select a single page, and the final "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), number, QStringLiteral("-l"), number, QStringLiteral("-layout"), m_path,
                QStringLiteral("-")});
}

QString PdfReading::text() const
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_path, QStringLiteral("-")});
}

QList<PdfWord> PdfReading::words(int page) const
{
    if (page < 1 || page > m_pageCount)
        return {};
    const QString number = QString::number(page);
    // <word xMin="30.000000" yMin="40.1" xMax="52.3" yMax="48.2">text</word>
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), number, QStringLiteral("-l"), number, QStringLiteral("-bbox"),
                              m_path, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> found;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        QString text = match.captured(5);
        // "&amp;" has to come last: "&amp;lt;" stands for the text "&lt;" and would otherwise end
        // up as "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        found.append({text,
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    }
    return found;
}

QStringList PdfReading::fonts() const
{
    // Two heading lines, then one line per font: name, type, encoding, emb,
    // sub, uni, object, id.
    QStringList lines = run(QStringLiteral("pdffonts"), {m_path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fonts;
    // With fewer than two lines of output the loop does not run and the list is empty.
    for (qsizetype index = 2; index < lines.size(); ++index)
        fonts << lines[index].simplified();
    return fonts;
}

QString PdfReading::structureProblems() const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), m_path});
    // Also false when qpdf could not be started, so a missing program is reported as a problem.
    if (!process.waitForFinished(60000))
        return QStringLiteral("qpdf did not finish");
    const QString output = QString::fromUtf8(process.readAll());
    // qpdf exits 0 for a sound file, 3 for one with warnings.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("qpdf failed") : output;
    return {};
}

QImage PdfReading::pageImage(int page, int dpi) const
{
    if (page < 1 || page > m_pageCount)
        return {};
    const QString number = QString::number(page);
    // With -singlefile pdftoppm adds only ".png" to this stem and no page number.
    const QString stem = m_path + QStringLiteral("-page");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number,
         QStringLiteral("-l"), number, QStringLiteral("-singlefile"), m_path, stem});
    // The constructor loads all the pixels, so the file can go at once. A missing file gives a
    // null image.
    const QImage image(stem + QStringLiteral(".png"));
    QFile::remove(stem + QStringLiteral(".png"));
    return image;
}

// Exit codes and standard error are ignored, so callers see a failure only as empty or partial
// text.
QString PdfReading::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace ledravine::testsupport
