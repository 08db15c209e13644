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

QList<std::pair<QString, QString>> JournalSection::query(bool more) const
{
    return {
        {QStringLiteral("date_from"), m_host.dateFrom()},
        {QStringLiteral("date_to"), m_host.dateTo()},
        {QStringLiteral("kind"), m_kindFilter},
        {QStringLiteral("limit"), QString::number(pageSize)},
        {QStringLiteral("offset"), QString::number(more ? m_movements.size() : 0)},
    };
}

QCoro::Task<> JournalSection::load(bool more)
{
    QPointer<JournalSection> guard(this);
    CashApi& api = m_host.api();
    MetaAndPage answer = co_await metaAndPage(api, endpoints::movements, query(more));
    const qint64 total = totalOf(answer.page);
    if (!guard)
        co_return;
    JsonList items = listOf(valueAt(answer.page, "items"));
    m_host.adoptMeta(std::move(answer.meta));
    // The meta reply set the locked day first; the journal's own word wins.
    api.adoptLockedUntil(textAt(answer.page, "locked_until"));
    m_movementsTotal = total;
    if (!more) {
        m_movements.clear();
        ++m_generation;
    }
    m_movements.insert(m_movements.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

}  // namespace ledravine
