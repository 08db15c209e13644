#pragma once

#include "cash_api/json.h"
#include "home/home_dialogs.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// One entry of the account menu.
struct AccountMenuEntry
{
    enum class Kind { Identity, Users, Logout };

    Kind kind = Kind::Identity;
    QString text;
    // The identity line is shown greyed and cannot be chosen.
    bool enabled = true;

    bool operator==(const AccountMenuEntry&) const = default;
};

// Everything the five sections of the home screen show: the selected section,
// day and period, the filters, the loaded lists and replies, and the timers.
// Only refresh() loads them. The screen redraws on changed().
class CashHomeState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashHomeState)

public:
    // The local time; tests fix it.
    using Clock = std::function<QDateTime()>;

    // Page sizes sent as "limit".
    static constexpr int documentsPage = 80;
    static constexpr int movementsPage = 100;

    // `api` and `dialogs` must outlive the state; `onLogout` runs once the
    // session has been cleared. Day and period start on today.
    CashHomeState(CashApi& api, HomeDialogs& dialogs, std::function<void()> onLogout, Clock clock = {},
                  QObject* parent = nullptr);
    ~CashHomeState() override;

    CashApi& api() const { return m_api; }

    int section() const { return m_section; }
    const QString& day() const { return m_day; }
    const QString& dateFrom() const { return m_dateFrom; }
    const QString& dateTo() const { return m_dateTo; }
    const QString& search() const { return m_search; }
    const QString& statusFilter() const { return m_statusFilter; }
    const QString& typeFilter() const { return m_typeFilter; }
    const QString& kindFilter() const { return m_kindFilter; }
    bool loading() const { return m_loading; }
    bool syncing() const { return m_syncing; }
    const QString& error() const { return m_error; }
    const JsonObject& meta() const { return m_meta; }
    const JsonObject& summary() const { return m_summary; }
    const JsonObject& report() const { return m_report; }
    const JsonList& documents() const { return m_documents; }
    qint64 documentsTotal() const { return m_documentsTotal; }
    const JsonList& movements() const { return m_movements; }
    qint64 movementsTotal() const { return m_movementsTotal; }
    const JsonList& closings() const { return m_closings; }
    const QTimer& searchDebounce() const { return m_searchDebounce; }
    const QTimer& autoRefresh() const { return m_autoRefresh; }
    // The text of the documents search field, as typed.
    const QString& searchField() const { return m_searchField; }

    // Grows by one every time `movements` is replaced rather than appended
    // to, so a view can tell a new page from a new list.
    int movementsGeneration() const { return m_movementsGeneration; }

    // Today in the state's clock, YYYY-MM-DD.
    QString today() const;

    // The screen is shown for the first time: starts a refresh without
    // waiting, then the 30-second automatic refresh.
    void start();

    // Shows section `index` (any value outside 0..4 shows the reports) and
    // starts a refresh, also when it was already shown.
    void select(int index);

    // Loads what the selected section needs. Dropped at once while another
    // refresh runs. Never fails: a failure leaves every field of the failed
    // step as it was and its cleaned message in error(). With `more`, the
    // documents and the journal append their next page.
    QCoro::Task<> refresh(bool more = false);

    // The refresh button of the top bar.
    QCoro::Task<> refreshAction();

    // The day picker: a chosen day becomes the day and the whole period, then
    // a refresh starts. Dismissed: nothing changes.
    QCoro::Task<> selectDay();

    // The period picker: a chosen period is stored (a single day also moves
    // the day), then a refresh starts. Dismissed: nothing changes.
    QCoro::Task<> selectRange();

    // "Aujourd’hui": day and period become today, then a refresh starts.
    void showToday();

    // The period is exactly today to today ("Aujourd’hui" is then absent).
    bool periodIsToday() const;

    // "Du DD/MM/YYYY au DD/MM/YYYY".
    QString rangeLabel() const;

    // Filters: each stores the value and starts a first-page refresh.
    void setKindFilter(const QString& kind);
    void setStatusFilter(const QString& status);
    void setTypeFilter(const QString& type);
    // A keystroke in the documents search: restarts the 350 ms debounce,
    // after which `search` takes the trimmed text and a refresh starts.
    void setSearchField(const QString& text);

    // Runs an operation of another screen: on success "Opération terminée."
    // for 4 seconds then a refresh; on failure only the cleaned message.
    QCoro::Task<> action(std::function<QCoro::Task<>()> operation);

    // Clears the session, then runs the logout callback.
    QCoro::Task<> logout();

    // Opens the new movement form for `kind` (tied to `document` when
    // given); after a recorded movement the journal is shown and reloaded.
    QCoro::Task<> entry(QString kind = QStringLiteral("versement"), std::optional<JsonObject> document = std::nullopt);

    // Loads the histories of a payment (allocations first, then
    // corrections; a failed one reads as empty), then shows the detail of
    // `movement` and runs the operation of the button that closed it.
    QCoro::Task<> showMovement(JsonObject movement);

    // The entries of the account menu, built when it opens.
    QList<AccountMenuEntry> accountMenu() const;

    // Opens the cashier accounts screen ("Comptes caissiers").
    QCoro::Task<> openUsers();

    // Up to eight movements of the daily report, newest first.
    JsonList latestMovements() const;

    // More movements or documents are left on the server than are loaded.
    bool hasMoreMovements() const { return qint64(m_movements.size()) < m_movementsTotal; }
    bool hasMoreDocuments() const { return qint64(m_documents.size()) < m_documentsTotal; }

    // What the 30-second timer runs: a first-page refresh, only in the
    // documents section and while nothing is loading or reading Sage.
    void autoRefreshTick();

Q_SIGNALS:
    void changed();

private:
    void startRefresh(bool more = false);
    // Sets a list filter, then reloads from the first page.
    void applyFilter(QString& filter, const QString& value);
    void setDayAndPeriod(const QString& day);
    QCoro::Task<> loadDay();
    QCoro::Task<> loadDocuments(bool more);
    QCoro::Task<> loadNewEntry();
    QCoro::Task<> loadJournal(bool more);
    QCoro::Task<> loadReports();

    CashApi& m_api;
    HomeDialogs& m_dialogs;
    std::function<void()> m_onLogout;
    Clock m_clock;

    int m_section = 0;
    QString m_day;
    QString m_dateFrom;
    QString m_dateTo;
    QString m_search;
    QString m_statusFilter;
    QString m_typeFilter;
    QString m_kindFilter;
    bool m_loading = false;
    bool m_syncing = false;
    QString m_error;
    JsonObject m_meta = JsonObject::object();
    JsonObject m_summary = JsonObject::object();
    JsonObject m_report = JsonObject::object();
    JsonList m_documents;
    qint64 m_documentsTotal = 0;
    JsonList m_movements;
    qint64 m_movementsTotal = 0;
    JsonList m_closings;
    QTimer m_searchDebounce;
    QTimer m_autoRefresh;
    QString m_searchField;
    int m_movementsGeneration = 0;
};

}  // namespace ledravine
