/*
 * Keeps the reports being built in the order they started and turns the last of them into a line
 * of text and the two figures of a bar. A caller gets a number from start() and gives it back with
 * each step until finish(). Every step that finds its report emits changed(), on which the view
 * reads line(), value() and maximum() again.
 */
#include "reports/report_progress.h"

#include "cash_api/formatting.h"

namespace ledravine {

ReportProgress::ReportProgress(QObject* parent)
    : QObject(parent)
{
}

ReportProgress::~ReportProgress() = default;

// Numbers start at 1 and are not reused, so a late call for a finished report cannot touch a newer
// one.
int ReportProgress::start(Records records)
{
    Running report;
    report.id = ++m_lastId;
    report.records = records;
    m_running.append(report);
    Q_EMIT changed();
    return report.id;
}

// The pointer leads into `m_running` and holds only until the list changes; callers use it at
// once.
ReportProgress::Running* ReportProgress::find(int report)
{
    for (Running& running : m_running)
        if (running.id == report)
            return &running;
    return nullptr;
}

// Until the first call here `loaded` is -1, which line() shows as loading without a figure. An
// unknown number is ignored.
void ReportProgress::loaded(int report, qsizetype loaded, qint64 total)
{
    if (Running* running = find(report)) {
        running->loaded = loaded;
        running->total = total;
        Q_EMIT changed();
    }
}

// Nothing resets `layingOut`: from here on the text and the bar follow pages, no longer records.
void ReportProgress::layingOut(int report, int drawn, int pages)
{
    if (Running* running = find(report)) {
        running->layingOut = true;
        running->drawn = drawn;
        running->pages = pages;
        Q_EMIT changed();
    }
}

// When the report shown ends, the one started before it and still running takes its place.
// Finishing twice emits nothing the second time.
void ReportProgress::finish(int report)
{
    if (m_running.removeIf([report](const Running& running) { return running.id == report; }) > 0)
        Q_EMIT changed();
}

QString ReportProgress::line() const
{
    if (m_running.isEmpty())
        return QString();
    const Running& shown = m_running.last();
    // 120 of 1780 gives "120 pages sur 1 780"; 0 or 1 drawn takes the singular.
    if (shown.layingOut && shown.pages > 0)
        return QStringLiteral("Mise en page : ") + groupThousands(QString::number(shown.drawn))
            + (shown.drawn > 1 ? QStringLiteral(" pages sur ") : QStringLiteral(" page sur "))
            + groupThousands(QString::number(shown.pages));
    if (shown.layingOut)
        return QStringLiteral("Mise en page…");
    if (shown.loaded < 0)
        return shown.records == Records::documents ? QStringLiteral("Chargement des documents…")
                                                   : QStringLiteral("Chargement des mouvements…");
    return loadedLine(shown.records, shown.loaded, shown.total);
}

qint64 ReportProgress::value() const
{
    // Also covers the empty list, so last() below has an element to return.
    if (maximum() <= 0)
        return 0;
    const Running& shown = m_running.last();
    return shown.layingOut ? shown.drawn : shown.loaded;
}

// 3000 records of 28767 give 28767. With a total of 0, or one below what is loaded, the result is
// 0, as for pages fewer than those drawn.
qint64 ReportProgress::maximum() const
{
    if (m_running.isEmpty())
        return 0;
    const Running& shown = m_running.last();
    if (shown.layingOut)
        return shown.pages >= shown.drawn ? shown.pages : 0;
    return shown.loaded >= 0 && shown.total >= shown.loaded ? shown.total : 0;
}

QString loadedLine(ReportProgress::Records records, qsizetype loaded, qint64 total)
{
    const QString noun =
        records == ReportProgress::Records::documents ? QStringLiteral(" document") : QStringLiteral(" mouvement");
    QString line = groupThousands(QString::number(loaded)) + noun + (loaded > 1 ? QStringLiteral("s") : QString());
    // 2600 loaded out of an announced 2500 reads "2 600 mouvements", without the total.
    if (total > 0 && total >= loaded)
        line += QStringLiteral(" sur ") + groupThousands(QString::number(total));
    return line;
}

}  // namespace ledravine
