/*
 * Fetches the data of one day and cuts the latest movements out of its report. The three requests
 * overlap, and nothing is stored until all of them have succeeded. Meta and the summary then go to
 * the host, while the report stays here.
 */
#include "home/day_section.h"

#include "cash_api/endpoints.h"
#include "cash_api/records.h"
#include "common/section_host.h"
#include "common/section_requests.h"

#include <QPointer>

#include <algorithm>

namespace ledravine {

DaySection::DaySection(SectionHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

DaySection::~DaySection() = default;

JsonList DaySection::latestMovements() const
{
    JsonList all = DailyReport(m_report).movements();
    // Reversed before the cut, so that the end of the report survives: of 11 movements, the last 8
    // remain.
    std::reverse(all.begin(), all.end());
    if (all.size() > latestCount)
        all.resize(latestCount);
    return all;
}

QCoro::Task<> DaySection::load()
{
    QPointer<DaySection> guard(this);
    CashApi& api = m_host.api();
    auto failure = std::make_shared<std::exception_ptr>();
    const Query day{{QStringLiteral("day"), m_host.day()}};
    auto metaRequest = settle(api.refreshSageCompany(), failure);
    auto summaryRequest = settle(api.get(endpoints::summary, day), failure);
    auto reportRequest = settle(api.get(endpoints::dailyReport, day), failure);
    auto meta = co_await std::move(metaRequest);
    auto summary = co_await std::move(summaryRequest);
    auto report = co_await std::move(reportRequest);
    // Tested before any result is dereferenced. Only locals are read up to the guard, because the
    // section may have been destroyed during the waits.
    if (*failure)
        std::rethrow_exception(*failure);
    if (!guard)
        co_return;
    m_host.adoptMeta(std::move(*meta));
    m_host.adoptSummary(std::move(*summary));
    m_report = std::move(*report);
}

}  // namespace ledravine
