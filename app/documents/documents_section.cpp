/*
 * Keeps the search, the filters and the loaded pages of the documents list, and builds the server
 * query from them. Typed text waits in m_searchField until the timer or searchNow moves it to
 * m_search, while a filter is stored at once; both paths then tell the host. load() remembers the
 * query of the last first page, which lets listIsCurrent judge the list.
 */
#include "documents/documents_section.h"

#include "cash_api/endpoints.h"
#include "common/section_host.h"
#include "common/section_requests.h"

#include <QPointer>

namespace ledravine {

using namespace std::chrono_literals;

DocumentsSection::DocumentsSection(SectionHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(350ms);
    connect(&m_searchDebounce, &QTimer::timeout, this, &DocumentsSection::applySearch);
}

DocumentsSection::~DocumentsSection() = default;

void DocumentsSection::setSearchField(const QString& text)
{
    m_searchField = text;
    m_searchDebounce.start();
}

void DocumentsSection::applySearch()
{
    m_search = m_searchField.trimmed();
    m_host.filterChanged();
}

void DocumentsSection::searchNow()
{
    // With no search waiting, Enter must not reload a list for the same text.
    if (!m_searchDebounce.isActive())
        return;
    m_searchDebounce.stop();
    applySearch();
}

bool DocumentsSection::listIsCurrent() const
{
    // The text is compared as well as the timer, because cancelSearch stops the timer and leaves
    // typed text unapplied. Using the first page's query keeps the list current after further
    // pages are appended.
    return !m_searchDebounce.isActive() && m_search == m_searchField.trimmed() && m_shownQuery == query(false);
}

void DocumentsSection::applyFilter(QString& filter, const QString& value)
{
    filter = value;
    m_host.filterChanged();
}

void DocumentsSection::setStatusFilter(const QString& status)
{
    applyFilter(m_statusFilter, status);
}

void DocumentsSection::setTypeFilter(const QString& type)
{
    applyFilter(m_typeFilter, type);
}

QList<std::pair<QString, QString>> DocumentsSection::query(bool more) const
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("q"), m_search},
                                             {QStringLiteral("status"), m_statusFilter}};
    if (!m_typeFilter.isEmpty())
        query.append({QStringLiteral("type_doc"), m_typeFilter});
    query.append({QStringLiteral("date_from"), m_host.dateFrom()});
    query.append({QStringLiteral("date_to"), m_host.dateTo()});
    query.append({QStringLiteral("limit"), QString::number(pageSize)});
    // With 80 documents loaded, the next page starts at offset 80.
    query.append({QStringLiteral("offset"), QString::number(more ? m_documents.records().size() : 0)});
    return query;
}

QCoro::Task<> DocumentsSection::load(bool more)
{
    // The section may be destroyed during the wait; its members must not be touched afterwards
    // unless the guard still holds.
    QPointer<DocumentsSection> guard(this);
    // Kept from before the wait: filters may change meanwhile, and a query built afterwards would
    // pass off an old answer as current.
    const QList<std::pair<QString, QString>> asked = query(more);
    MetaAndPage answer = co_await metaAndPage(m_host.api(), endpoints::documents, asked);
    if (!guard)
        co_return;
    m_documents.take(answer.page, more);
    m_host.adoptMeta(std::move(answer.meta));
    if (!more)
        m_shownQuery = asked;
}

}  // namespace ledravine
