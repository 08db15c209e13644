#pragma once

#include "cash_api/json.h"
#include "common/section_requests.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace ledravine {

class SectionHost;

// The documents section's data: the search text and the two filters, the
// documents loaded so far and the server's total, and the search debounce.
// Filters and search survive section switches; every change reloads from
// the first page.
class DocumentsSection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentsSection)

public:
    // Documents per page, sent as "limit".
    static constexpr int pageSize = 80;

    explicit DocumentsSection(SectionHost& host, QObject* parent = nullptr);
    ~DocumentsSection() override;

    // The trimmed search text the last load used.
    const QString& search() const { return m_search; }
    const QString& statusFilter() const { return m_statusFilter; }
    const QString& typeFilter() const { return m_typeFilter; }
    // The text of the search field, as typed.
    const QString& searchField() const { return m_searchField; }
    const QTimer& searchDebounce() const { return m_searchDebounce; }
    const JsonList& documents() const { return m_documents.records(); }
    qint64 documentsTotal() const { return m_documents.total(); }
    // Grows by one every time the list is replaced rather than appended to.
    int generation() const { return m_documents.generation(); }
    // The server has more documents than are loaded.
    bool hasMore() const { return m_documents.hasMore(); }

    // A keystroke in the search field: restarts the 350 ms debounce, after
    // which `search` takes the trimmed text and the section reloads.
    void setSearchField(const QString& text);
    // Each stores the value and reloads from the first page.
    void setStatusFilter(const QString& status);
    void setTypeFilter(const QString& type);
    // Enter in the search field: a search still waiting for its debounce is
    // applied at once.
    void searchNow();
    // The screen goes away: a pending search is dropped.
    void cancelSearch() { m_searchDebounce.stop(); }
    // The documents shown answer the search field as typed and the filters
    // as set: no search waits for its debounce and the last list loaded was
    // asked with today's query.
    bool listIsCurrent() const;

    // The query of a load: "q", "status", "type_doc" (only when set),
    // "date_from", "date_to", "limit", "offset".
    QList<std::pair<QString, QString>> query(bool more) const;

    // Loads meta and a page together; applies both or neither. With `more`
    // the page is appended, else it replaces the list. Fails with the first
    // failure.
    QCoro::Task<> load(bool more);

private:
    void applySearch();
    void applyFilter(QString& filter, const QString& value);

    SectionHost& m_host;
    QString m_search;
    QString m_statusFilter;
    QString m_typeFilter;
    QString m_searchField;
    QTimer m_searchDebounce;
    PagedRecords m_documents;
    // The query the first page of m_documents was asked with.
    QList<std::pair<QString, QString>> m_shownQuery;
};

}  // namespace ledravine
