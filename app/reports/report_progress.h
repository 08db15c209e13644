#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace ledravine {

// What the reports being built have done, for the reports section to show
// from the moment one starts: the records fetched out of the server's total,
// then the pages drawn out of the report's. It shows the report started last among those still
// running, and nothing once every report was handed over or failed.
class ReportProgress final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportProgress)

public:
    enum class Records { movements, documents };

    explicit ReportProgress(QObject* parent = nullptr);
    ~ReportProgress() override;

    // A report starts fetching `records`; returns the number it is told by.
    int start(Records records);
    // `loaded` records are in, out of `total` (0: the server did not say).
    void loaded(int report, qsizetype loaded, qint64 total);
    // The records are in: the report is being laid out, `drawn` of its
    // `pages` drawn (0 of 0 until they are counted).
    void layingOut(int report, int drawn, int pages);
    // The report was handed over, or failed: it is no longer shown.
    void finish(int report);

    bool running() const { return !m_running.isEmpty(); }
    // "3 000 mouvements sur 28 767", "Mise en page…", "Mise en page : 120
    // pages sur 1 780"; "" when none runs.
    QString line() const;
    // The bar: the records fetched out of the total, then the pages drawn
    // out of the report's; both 0 while it cannot be measured (before the
    // first page of records, without a total, before the pages are counted).
    qint64 value() const;
    qint64 maximum() const;

Q_SIGNALS:
    void changed();

private:
    struct Running
    {
        int id = 0;
        Records records = Records::movements;
        qsizetype loaded = -1;
        qint64 total = 0;
        bool layingOut = false;
        int drawn = 0;
        int pages = 0;
    };
    Running* find(int report);

    QList<Running> m_running;
    int m_lastId = 0;
};

// "1 000 mouvements sur 2 500", "1 document sur 1"; without " sur …" when
// the total is not known or smaller than what was loaded.
QString loadedLine(ReportProgress::Records records, qsizetype loaded, qint64 total);

}  // namespace ledravine
