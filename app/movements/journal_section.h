#pragma once

#include "cash_api/json.h"
#include "common/section_requests.h"
#include "seams/choice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace ledravine {

class SectionHost;

// The journal's "Type" drop-down: "Tous" (no filter), then one choice per
// kind, each with the value of the kind filter.
const QList<Choice>& kindChoices();

// The journal's data: the kind filter, the movements of the period loaded so
// far and the server's total. It never loads by itself: the home screen's
// refresh calls load().
class JournalSection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalSection)

public:
    // Movements per page, sent as "limit".
    static constexpr int pageSize = 100;

    explicit JournalSection(SectionHost& host, QObject* parent = nullptr);
    ~JournalSection() override;

    const QString& kindFilter() const { return m_kindFilter; }
    const JsonList& movements() const { return m_movements.records(); }
    qint64 movementsTotal() const { return m_movements.total(); }
    bool hasMore() const { return m_movements.hasMore(); }
    // Grows by one every time the list is replaced rather than appended to,
    // so a view can tell a new page from a new list.
    int generation() const { return m_movements.generation(); }

    // Stores the kind filter ("" for all) and reloads from the first page.
    void setKindFilter(const QString& kind);

    // The query of a load: "date_from", "date_to", "kind" (also empty),
    // "limit", "offset".
    QList<std::pair<QString, QString>> query(bool more) const;

    // Loads meta and a page together; applies both or neither. A non-empty
    // "locked_until" of the page replaces the session's locked day (after
    // the meta reply set it). Fails with the first failure.
    QCoro::Task<> load(bool more);

private:
    SectionHost& m_host;
    QString m_kindFilter;
    PagedRecords m_movements;
};

}  // namespace ledravine
