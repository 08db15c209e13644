#include "home/cash_home_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <memory>

namespace ledravine {

namespace {

using namespace std::chrono_literals;

const QString unavailableMessage = QString::fromUtf8("Fonction disponible prochainement.");

// One of several requests started together: its reply, or none when it
// failed. The first failure in time is kept for the error banner.
QCoro::Task<std::optional<JsonObject>> settle(QCoro::Task<JsonObject> request,
                                              std::shared_ptr<std::exception_ptr> firstFailure)
{
    try {
        co_return co_await std::move(request);
    } catch (...) {
        if (!*firstFailure)
            *firstFailure = std::current_exception();
    }
    co_return std::nullopt;
}

// The meta answer and one page, asked together. Fails with the first failure
// once both are over, so that neither is applied without the other.
struct MetaAndPage
{
    JsonObject meta;
    JsonObject page;
};

QCoro::Task<MetaAndPage> metaAndPage(CashApi& api, QString path, Query query)
{
    auto failure = std::make_shared<std::exception_ptr>();
    auto metaRequest = settle(api.refreshSageCompany(), failure);
    auto pageRequest = settle(api.get(std::move(path), std::move(query)), failure);
    auto meta = co_await std::move(metaRequest);
    auto page = co_await std::move(pageRequest);
    if (*failure)
        std::rethrow_exception(*failure);
    co_return MetaAndPage{std::move(*meta), std::move(*page)};
}

// The "total" of a paged reply: missing counts as 0, anything but a number
// fails the refresh.
qint64 totalOf(const JsonObject& reply)
{
    const Json& total = valueAt(reply, "total");
    if (total.is_null())
        return 0;
    if (!total.is_number())
        throw CashError(QString::fromUtf8("Réponse serveur illisible : total des résultats invalide."));
    return integerOf(total);
}

// A history of a payment; its failure reads as an empty history.
QCoro::Task<JsonList> historyOf(CashApi& api, QString path)
{
    try {
        const JsonObject reply = co_await api.get(std::move(path));
        co_return listOf(valueAt(reply, "items"));
    } catch (...) {
        co_return JsonList{};
    }
}

// Stands for the operations of screens that are not built yet, so that their
// buttons say so instead of doing nothing.
QCoro::Task<> unavailableOperation()
{
    throw CashError(unavailableMessage);
    co_return;
}

QDate dateOf(const QString& day, const QDate& fallback)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? date : fallback;
}

QString dayText(const QDate& date)
{
    return date.toString(Qt::ISODate).left(10);
}

}  // namespace

CashHomeState::CashHomeState(CashApi& api, HomeDialogs& dialogs, std::function<void()> onLogout, Clock clock,
                             QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_dialogs(dialogs)
    , m_onLogout(std::move(onLogout))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    m_day = today();
    m_dateFrom = m_day;
    m_dateTo = m_day;
    m_autoRefresh.setInterval(30s);
    connect(&m_autoRefresh, &QTimer::timeout, this, &CashHomeState::autoRefreshTick);
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(350ms);
    connect(&m_searchDebounce, &QTimer::timeout, this, [this] {
        m_search = m_searchField.trimmed();
        startRefresh();
    });
}

CashHomeState::~CashHomeState() = default;

QString CashHomeState::today() const
{
    return ledravine::today(m_clock());
}

void CashHomeState::start()
{
    startRefresh();
    m_autoRefresh.start();
}

void CashHomeState::select(int index)
{
    m_section = index;
    Q_EMIT changed();
    startRefresh();
}

void CashHomeState::startRefresh(bool more)
{
    // A refresh never fails, so nothing is lost by not waiting for it.
    QCoro::Task<> running = refresh(more);
    Q_UNUSED(running);
}

QCoro::Task<> CashHomeState::refresh(bool more)
{
    if (m_loading)
        co_return;
    QPointer<CashHomeState> guard(this);
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        switch (m_section) {
        case 0:
            co_await loadDay();
            break;
        case 1:
            co_await loadDocuments(more);
            break;
        case 2:
            co_await loadNewEntry();
            break;
        case 3:
            co_await loadJournal(more);
            break;
        default:
            co_await loadReports();
            break;
        }
    } catch (...) {
        if (guard)
            m_error = clean(std::current_exception());
    }
    if (!guard)
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> CashHomeState::loadDay()
{
    QPointer<CashHomeState> guard(this);
    auto failure = std::make_shared<std::exception_ptr>();
    const Query day{{QString::fromUtf8("day"), m_day}};
    auto metaRequest = settle(m_api.refreshSageCompany(), failure);
    auto summaryRequest = settle(m_api.get(QString::fromUtf8("/api/v1/caisse/summary"), day), failure);
    auto reportRequest = settle(m_api.get(QString::fromUtf8("/api/v1/caisse/reports/daily"), day), failure);
    auto meta = co_await std::move(metaRequest);
    auto summary = co_await std::move(summaryRequest);
    auto report = co_await std::move(reportRequest);
    if (*failure)
        std::rethrow_exception(*failure);
    if (!guard)
        co_return;
    m_meta = std::move(*meta);
    m_summary = std::move(*summary);
    m_report = std::move(*report);
}

QCoro::Task<> CashHomeState::loadDocuments(bool more)
{
    QPointer<CashHomeState> guard(this);
    Query query{{QString::fromUtf8("q"), m_search}, {QString::fromUtf8("status"), m_statusFilter}};
    if (!m_typeFilter.isEmpty())
        query.append({QString::fromUtf8("type_doc"), m_typeFilter});
    query.append({QString::fromUtf8("date_from"), m_dateFrom});
    query.append({QString::fromUtf8("date_to"), m_dateTo});
    query.append({QString::fromUtf8("limit"), QString::number(documentsPage)});
    query.append({QString::fromUtf8("offset"), QString::number(more ? m_documents.size() : 0)});
    MetaAndPage answer = co_await metaAndPage(m_api, QString::fromUtf8("/api/v1/caisse/documents"), query);
    const qint64 total = totalOf(answer.page);
    if (!guard)
        co_return;
    JsonList items = listOf(valueAt(answer.page, "items"));
    m_meta = std::move(answer.meta);
    m_documentsTotal = total;
    if (!more)
        m_documents.clear();
    m_documents.insert(m_documents.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

QCoro::Task<> CashHomeState::loadNewEntry()
{
    QPointer<CashHomeState> guard(this);
    JsonObject meta = co_await m_api.refreshSageCompany();
    if (guard)
        m_meta = std::move(meta);
}

QCoro::Task<> CashHomeState::loadJournal(bool more)
{
    QPointer<CashHomeState> guard(this);
    const Query query{
        {QString::fromUtf8("date_from"), m_dateFrom},
        {QString::fromUtf8("date_to"), m_dateTo},
        {QString::fromUtf8("kind"), m_kindFilter},
        {QString::fromUtf8("limit"), QString::number(movementsPage)},
        {QString::fromUtf8("offset"), QString::number(more ? m_movements.size() : 0)},
    };
    MetaAndPage answer = co_await metaAndPage(m_api, QString::fromUtf8("/api/v1/caisse/mouvements"), query);
    const qint64 total = totalOf(answer.page);
    if (!guard)
        co_return;
    JsonList items = listOf(valueAt(answer.page, "items"));
    m_meta = std::move(answer.meta);
    // The meta reply set the locked day first; the journal's own word wins.
    m_api.adoptLockedUntil(textAt(answer.page, "locked_until"));
    m_movementsTotal = total;
    if (!more) {
        m_movements.clear();
        ++m_movementsGeneration;
    }
    m_movements.insert(m_movements.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

QCoro::Task<> CashHomeState::loadReports()
{
    QPointer<CashHomeState> guard(this);
    try {
        JsonObject meta = co_await m_api.refreshSageCompany();
        if (guard)
            m_meta = std::move(meta);
    } catch (...) {
        // The reports can be drawn with the previous company block.
    }
    if (!guard)
        co_return;

    std::exception_ptr closingsFailure;
    try {
        const JsonObject reply = co_await m_api.get(QString::fromUtf8("/api/v1/caisse/closings"));
        if (guard)
            m_closings = listOf(valueAt(reply, "items"));
    } catch (...) {
        closingsFailure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (closingsFailure)
        m_closings.clear();

    std::exception_ptr summaryFailure;
    try {
        const Query day{{QString::fromUtf8("day"), m_day}};
        JsonObject summary = co_await m_api.get(QString::fromUtf8("/api/v1/caisse/summary"), day);
        if (guard)
            m_summary = std::move(summary);
    } catch (...) {
        summaryFailure = std::current_exception();
    }
    if (!guard)
        co_return;

    if (closingsFailure && summaryFailure)
        m_error = clean(closingsFailure);
    else if (closingsFailure)
        m_error = QString::fromUtf8("Clôtures : ") + clean(closingsFailure);
    else if (summaryFailure)
        m_error = QString::fromUtf8("Résumé du jour : ") + clean(summaryFailure);
}

QCoro::Task<> CashHomeState::refreshAction()
{
    co_await refresh();
}

void CashHomeState::setDayAndPeriod(const QString& day)
{
    m_day = day;
    m_dateFrom = day;
    m_dateTo = day;
}

QCoro::Task<> CashHomeState::selectDay()
{
    QPointer<CashHomeState> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen = co_await m_dialogs.pickDay(dateOf(m_day, last), QDate(2000, 1, 1), last);
    if (!guard || !chosen)
        co_return;
    setDayAndPeriod(dayText(*chosen));
    Q_EMIT changed();
    startRefresh();
}

QCoro::Task<> CashHomeState::selectRange()
{
    QPointer<CashHomeState> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen =
        co_await m_dialogs.pickRange(dateOf(m_dateFrom, last), dateOf(m_dateTo, last), QDate(2000, 1, 1), last);
    if (!guard || !chosen)
        co_return;
    m_dateFrom = dayText(chosen->first);
    m_dateTo = dayText(chosen->second);
    if (m_dateFrom == m_dateTo)
        m_day = m_dateFrom;
    Q_EMIT changed();
    startRefresh();
}

void CashHomeState::showToday()
{
    setDayAndPeriod(today());
    Q_EMIT changed();
    startRefresh();
}

bool CashHomeState::periodIsToday() const
{
    const QString now = today();
    return m_dateFrom == now && m_dateTo == now;
}

QString CashHomeState::rangeLabel() const
{
    return QString::fromUtf8("Du ") + shortDay(m_dateFrom) + QString::fromUtf8(" au ") + shortDay(m_dateTo);
}

void CashHomeState::applyFilter(QString& filter, const QString& value)
{
    filter = value;
    Q_EMIT changed();
    startRefresh();
}

void CashHomeState::setKindFilter(const QString& kind)
{
    applyFilter(m_kindFilter, kind);
}

void CashHomeState::setStatusFilter(const QString& status)
{
    applyFilter(m_statusFilter, status);
}

void CashHomeState::setTypeFilter(const QString& type)
{
    applyFilter(m_typeFilter, type);
}

void CashHomeState::setSearchField(const QString& text)
{
    m_searchField = text;
    m_searchDebounce.start();
}

QCoro::Task<> CashHomeState::action(std::function<QCoro::Task<>()> operation)
{
    QPointer<CashHomeState> guard(this);
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        m_dialogs.showMessage(clean(failure), HomeDialogs::defaultMessageTime);
        co_return;
    }
    m_dialogs.showMessage(QString::fromUtf8("Opération terminée."), 4s);
    co_await refresh();
}

QCoro::Task<> CashHomeState::logout()
{
    QPointer<CashHomeState> guard(this);
    co_await m_api.logout();
    if (guard)
        m_onLogout();
}

QCoro::Task<> CashHomeState::entry(QString kind, std::optional<JsonObject> document)
{
    QPointer<CashHomeState> guard(this);
    const bool recorded = co_await m_dialogs.openEntry(kind, document);
    if (guard && recorded)
        select(3);
}

QCoro::Task<> CashHomeState::showMovement(JsonObject movement)
{
    QPointer<CashHomeState> guard(this);
    CashApi& api = m_api;
    if (textAt(movement, "kind") == QLatin1String("versement")) {
        JsonList allocations;
        JsonList corrections;
        const Json& id = valueAt(movement, "id");
        // The id becomes part of a path: only a whole number may.
        if (id.is_number_integer()) {
            const QString base = QString::fromUtf8("/api/v1/caisse/mouvements/%1").arg(integerOf(id));
            allocations = co_await historyOf(api, base + QString::fromUtf8("/affectations"));
            corrections = co_await historyOf(api, base + QString::fromUtf8("/modifications"));
        }
        movement["allocation_history"] = Json(std::move(allocations));
        movement["edit_history"] = Json(std::move(corrections));
    }
    if (!guard)
        co_return;
    // The prints run through action() while the dialog stays open.
    const auto stayOpen = [guard](DetailAction) {
        if (!guard)
            return;
        QCoro::Task<> running = guard->action(unavailableOperation);
        Q_UNUSED(running);
    };
    const DetailAction chosen = co_await m_dialogs.showMovementDetail(movementDetail(movement, api), stayOpen);
    // Correction, reconciliation, reallocation and reversal are screens of
    // their own that are not built yet.
    if (guard && chosen != DetailAction::Close)
        m_dialogs.showMessage(unavailableMessage, HomeDialogs::defaultMessageTime);
}

QList<AccountMenuEntry> CashHomeState::accountMenu() const
{
    QString identity = m_api.username() + QString::fromUtf8(" • ") + m_api.company();
    if (m_api.lanActive())
        identity += QString::fromUtf8(" • LAN");
    QList<AccountMenuEntry> entries{{AccountMenuEntry::Kind::Identity, identity, false}};
    if (m_api.accountOwner())
        entries.append({AccountMenuEntry::Kind::Users, QString::fromUtf8("Comptes caissiers"), true});
    entries.append({AccountMenuEntry::Kind::Logout, QString::fromUtf8("Se déconnecter"), true});
    return entries;
}

QCoro::Task<> CashHomeState::openUsers()
{
    co_await m_dialogs.openUsers();
}

JsonList CashHomeState::latestMovements() const
{
    JsonList all = listOf(valueAt(m_report, "movements"));
    std::reverse(all.begin(), all.end());
    if (all.size() > 8)
        all.resize(8);
    return all;
}

void CashHomeState::autoRefreshTick()
{
    if (m_section == 1 && !m_loading && !m_syncing)
        startRefresh();
}

}  // namespace ledravine
