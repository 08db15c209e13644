/*
 * Fetches what the reports section shows, one request after the other, and turns the failures into
 * one banner text. The closings stay here, while the company block and the day summary are handed
 * to the host.
 */
#include "reports/reports_section.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "common/section_host.h"

#include <QPointer>

#include <exception>

namespace ledravine {

ReportsSection::ReportsSection(SectionHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

ReportsSection::~ReportsSection() = default;

QCoro::Task<QString> ReportsSection::load()
{
    // The section may be destroyed during any wait, so each one is followed by a check before a
    // member is used.
    QPointer<ReportsSection> guard(this);
    CashApi& api = m_host.api();
    try {
        JsonObject meta = co_await api.refreshSageCompany();
        if (guard)
            m_host.adoptMeta(std::move(meta));
    } catch (const CashError&) {
        // The reports can be drawn with the previous company block.
    }
    if (!guard)
        co_return QString();

    std::exception_ptr closingsFailure;
    try {
        const JsonObject reply = co_await api.get(endpoints::closings);
        if (guard)
            m_closings = listOf(valueAt(reply, "items"));
    } catch (...) {
        // Kept for the end rather than reported now, so the summary is still fetched when the
        // closings fail.
        closingsFailure = std::current_exception();
    }
    if (!guard)
        co_return QString();
    // Closings of an earlier load would otherwise remain on screen under the failure banner.
    if (closingsFailure)
        m_closings.clear();

    std::exception_ptr summaryFailure;
    try {
        // The day is read at this point, not when the load began, so a change made during the
        // earlier requests counts.
        const Query day{{QStringLiteral("day"), m_host.day()}};
        JsonObject summary = co_await api.get(endpoints::summary, day);
        if (guard)
            m_host.adoptSummary(std::move(summary));
    } catch (...) {
        summaryFailure = std::current_exception();
    }
    if (!guard)
        co_return QString();

    if (closingsFailure && summaryFailure)
        co_return clean(closingsFailure);
    if (closingsFailure)
        co_return QStringLiteral("Clôtures : ") + clean(closingsFailure);
    if (summaryFailure)
        co_return QStringLiteral("Résumé du jour : ") + clean(summaryFailure);
    co_return QString();
}

}  // namespace ledravine
