#pragma once

#include "cash_api/json.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace ledravine {

class SectionHost;

// The day view's data: the daily report of the day (the summary and meta
// are the screen's, shared with other sections).
class DaySection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DaySection)

public:
    // How many of the day's movements the view shows.
    static constexpr int latestCount = 8;

    explicit DaySection(SectionHost& host, QObject* parent = nullptr);
    ~DaySection() override;

    // The last daily report of the day.
    const JsonObject& report() const { return m_report; }

    // The last movements of the report, newest first.
    JsonList latestMovements() const;

    // Meta, the summary and the report of the day, asked at once and applied
    // together, or none of them. Fails with the first failure.
    QCoro::Task<> load();

private:
    SectionHost& m_host;
    JsonObject m_report = JsonObject::object();
};

}  // namespace ledravine
