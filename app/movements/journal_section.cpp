/*
 * Loads the movements journal page by page and keeps its kind filter. load() asks for the meta
 * data and a page together, stores the page, then passes the meta data on to the host, which also
 * supplies the dates and the API. Changing the filter only notifies the host; no load starts here.
 */
#include "movements/journal_section.h"

#include "cash_api/endpoints.h"
#include "cash_api/movement_kinds.h"
#include "common/section_host.h"
#include "common/section_requests.h"

#include <QPointer>

namespace ledravine {

const QList<Choice>& kindChoices()
{
    static const QList<Choice> choices{
        {QStringLiteral("Tous"), QString()},
        {QStringLiteral("Versements"), kinds::payment},
        {QStringLiteral("Dépenses"), kinds::expense},
        {QStringLiteral("Fonds"), kinds::deposit},
        {QStringLiteral("Sorties"), kinds::withdrawal},
    };
    return choices;
}

JournalSection::JournalSection(SectionHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

JournalSection::~JournalSection() = default;

void JournalSection::setKindFilter(const QString& kind)
{
    m_kindFilter = kind;
    m_host.filterChanged();
}

// The offset is the number of records already held: with 40 in the list, the next page starts at
// 40, while a fresh load starts at 0.
QList<std::pair<QString, QString>> JournalSection::query(bool more) const
{
    return {
        {QStringLiteral("date_from"), m_host.dateFrom()},
        {QStringLiteral("date_to"), m_host.dateTo()},
        {QStringLiteral("kind"), m_kindFilter},
        {QStringLiteral("limit"), QString::number(pageSize)},
        {QStringLiteral("offset"), QString::number(more ? m_movements.records().size() : 0)},
    };
}

QCoro::Task<> JournalSection::load(bool more)
{
    QPointer<JournalSection> guard(this);
    CashApi& api = m_host.api();
    MetaAndPage answer = co_await metaAndPage(api, endpoints::movements, query(more));
    if (!guard)
        co_return;
    // The page is not moved here because its locked_until is read below.
    m_movements.take(answer.page, more);
    m_host.adoptMeta(std::move(answer.meta));
    // The meta reply set the locked day first; the journal's own word wins.
    api.adoptLockedUntil(textAt(answer.page, "locked_until"));
}

}  // namespace ledravine
