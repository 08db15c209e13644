#pragma once

#include "cash_api/json.h"
#include "reports/report_progress.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace ledravine {

class SectionHost;

// The reports section's data: the recent closings. Its load also refreshes
// the company block and the day summary that the closing block shows.
class ReportsSection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsSection)

public:
    explicit ReportsSection(SectionHost& host, QObject* parent = nullptr);
    ~ReportsSection() override;

    const JsonList& closings() const { return m_closings; }
    // The reports being built from this section.
    ReportProgress& progress() { return m_progress; }
    const ReportProgress& progress() const { return m_progress; }

    // Loads, one after the other: meta (a failure is silent), the closings
    // (a failure empties them), the summary of the day (a failure keeps the
    // previous one). Never fails; completes with the banner text: "" when
    // all went well, the closings failure alone when both failed, else
    // "Clôtures : " or "Résumé du jour : " and the failure.
    QCoro::Task<QString> load();

private:
    SectionHost& m_host;
    JsonList m_closings;
    ReportProgress m_progress;
};

}  // namespace ledravine
