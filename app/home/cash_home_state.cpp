/*
 * Decides when the home screen loads data and turns failures into an error text. Section changes,
 * filter changes, the timer and the refresh button all end in refresh(), which runs one load at a
 * time under m_loading; a choice made meanwhile is remembered and loaded afterwards. The
 * coroutines may outlive the state, so they hold a QPointer to it and test it after an await
 * before touching members again. changed() serves both the redraw and the coroutine waiting for a
 * load to end.
 */
#include "home/cash_home_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "seams/detached.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <exception>
#include <utility>

namespace ledravine {

namespace {

using namespace std::chrono_literals;

}  // namespace

// Members are built in the order the class declares them, whatever the order written here: the
// runner must precede the movement operations, and both must precede the document flow and the
// report actions that take them.
CashHomeState::CashHomeState(CashApi& api, std::function<void()> onLogout, Clock clock, QObject* parent,
                             std::shared_ptr<ClosingCounts> counts)
    : SectionScreen(parent)
    , m_api(api)
    , m_onLogout(std::move(onLogout))
    , m_period(std::move(clock))
    , m_daySection(*this)
    , m_documents(*this)
    , m_journal(*this)
    , m_reports(*this)
    , m_runner(api, [this] { return refreshAfterRunningLoad(); })
    , m_movementOperations(m_runner)
    , m_documentFlow(m_runner, m_movementOperations,
                     [this](EntryOpener open, JsonObject document) {
                         // A payment started from a document passes through entry() too, so it
                         // ends like one opened from a card.
                         return entry(std::move(open), kinds::payment, std::move(document));
                     })
    , m_reportActions(
          m_runner, *this,
          [this] {
              // Read at each call, so a report uses the filters in force when it is asked for.
              return ReportFilters{kindFilter(), search(), typeFilter()};
          },
          std::move(counts))
{
    connect(&m_period, &HomePeriod::changed, this, &CashHomeState::filterChanged);
    m_autoRefresh.setInterval(30s);
    connect(&m_autoRefresh, &QTimer::timeout, this, &CashHomeState::autoRefreshTick);
    connect(&m_runner, &OperationRunner::message, this, &CashHomeState::message);
    connect(&m_movementOperations, &MovementOperations::changed, this, &CashHomeState::changed);
}

CashHomeState::~CashHomeState() = default;

void CashHomeState::start()
{
    startRefresh();
    m_autoRefresh.start();
}

void CashHomeState::stop()
{
    m_autoRefresh.stop();
    m_documents.cancelSearch();
    // Otherwise a load that ends after stop() would start another one.
    m_reloadAfterLoad = false;
}

void CashHomeState::select(HomeSection section)
{
    // Drawn before the load starts, so the new section appears at once with the data it already
    // holds.
    m_section = section;
    Q_EMIT changed();
    reloadShownList();
}

void CashHomeState::filterChanged()
{
    Q_EMIT changed();
    reloadShownList();
}

// Several changes during one load lead to a single reload: going through three sections meanwhile
// loads just the last, because refresh() reads m_section when it starts.
void CashHomeState::reloadShownList()
{
    // The load running now was sent for another section or other filters:
    // its answer would stay on screen under the new choice until the next
    // tick. The first page of what is now asked for follows it instead.
    if (m_loading)
        m_reloadAfterLoad = true;
    else
        startRefresh();
}

void CashHomeState::startRefresh(bool more)
{
    // A refresh never fails, so nothing is lost by not waiting for it.
    startDetached(refresh(more));
}

QCoro::Task<> CashHomeState::refresh(bool more)
{
    // The call is dropped, not queued. Callers that need fresh data afterwards go through
    // refreshAfterRunningLoad() or set m_reloadAfterLoad.
    if (m_loading)
        co_return;
    QPointer<CashHomeState> guard(this);
    // Set before the first await, so a call made while this one is suspended already sees it.
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    // The section is read once: the refresh fills the one selected now.
    const HomeSection section = m_section;
    try {
        co_await loadSection(section, more);
    } catch (...) {
        if (guard)
            m_error = clean(std::current_exception());
    }
    if (!guard)
        co_return;
    // Cleared before the signal, because refreshAfterRunningLoad() wakes on changed() and tests
    // the flag again.
    m_loading = false;
    Q_EMIT changed();
    // The flag is reset as it is read, so one change causes one reload and not an endless chain.
    if (std::exchange(m_reloadAfterLoad, false))
        startRefresh();
}

QCoro::Task<> CashHomeState::loadSection(HomeSection section, bool more)
{
    QPointer<CashHomeState> guard(this);
    switch (section) {
    case HomeSection::Day:
        co_await m_daySection.load();
        break;
    case HomeSection::Documents:
        co_await m_documents.load(more);
        break;
    case HomeSection::NewEntry: {
        JsonObject meta = co_await m_api.refreshSageCompany();
        if (guard)
            adoptMeta(std::move(meta));
        break;
    }
    case HomeSection::Journal:
        co_await m_journal.load(more);
        break;
    case HomeSection::Reports: {
        const QString partialFailure = co_await m_reports.load();
        // A partial failure comes back as text and not as an exception, so refresh()'s handler
        // does not see it; an empty text leaves no error.
        if (guard)
            m_error = partialFailure;
        break;
    }
    }
}

QCoro::Task<> CashHomeState::refreshAction()
{
    if (m_section != HomeSection::Documents) {
        co_await refresh();
        co_return;
    }
    if (m_syncing)
        co_return;
    QPointer<CashHomeState> guard(this);
    m_syncing = true;
    m_error.clear();
    Q_EMIT changed();
    // Named before the await: GCC 12 destroys a temporary inside a co_await
    // expression twice.
    QCoro::Task<> reading = readSage(m_api, m_sageReadTiming, this);
    // The failure arrives as a value here, so both outcomes continue below and m_syncing is reset
    // in either case.
    const std::exception_ptr failure = (co_await endOf(std::move(reading))).failure;
    if (!guard)
        co_return;
    if (failure) {
        m_error = clean(failure);
    } else {
        // m_syncing stays true during this reload: the spinner remains and the automatic refresh
        // holds off until the list is up to date.
        co_await refreshAfterRunningLoad();
        if (!guard)
            co_return;
        // refresh() does not throw but fills m_error, so an empty error is the sign that the
        // reload worked.
        if (m_error.isEmpty())
            m_runner.say(QStringLiteral("Documents Sage lus et envoyés par le pont."));
    }
    m_syncing = false;
    Q_EMIT changed();
}

QCoro::Task<> CashHomeState::refreshAfterRunningLoad()
{
    // A load still running was sent before the change: the reload comes
    // after it, or it would be dropped.
    QPointer<CashHomeState> guard(this);
    // A loop, since changed() is also emitted for other reasons, such as a new section, while the
    // load still runs.
    while (m_loading) {
        co_await qCoro(this, &CashHomeState::changed);
        if (!guard)
            co_return;
    }
    co_await refresh();
}

QCoro::Task<> CashHomeState::logout()
{
    QPointer<CashHomeState> guard(this);
    co_await m_api.logout();
    if (guard)
        m_onLogout();
}

QCoro::Task<> CashHomeState::entry(EntryOpener open, QString kind, std::optional<JsonObject> document)
{
    QPointer<CashHomeState> guard(this);
    const FormResult result = co_await open(std::move(kind), std::move(document));
    if (!guard)
        co_return;
    // A recorded movement shows the journal, reloaded.
    std::function<QCoro::Task<>()> showJournal = [this]() -> QCoro::Task<> {
        // select() reloads even when the journal is already shown, which brings in the new
        // movement.
        select(HomeSection::Journal);
        co_return;
    };
    co_await m_runner.afterForm(result, QStringLiteral("Mouvement enregistré."), std::move(showJournal));
}

QList<AccountMenuEntry> CashHomeState::accountMenu() const
{
    // Gives, for example, "caisse1 • DEPOT • LAN", or the first two parts alone when the LAN is
    // not active.
    QString identity = m_api.username() + QStringLiteral(" • ") + m_api.company();
    if (m_api.lanActive())
        identity += QStringLiteral(" • LAN");
    QList<AccountMenuEntry> entries{{AccountMenuEntry::Kind::Identity, identity, false}};
    if (m_api.accountOwner())
        entries.append({AccountMenuEntry::Kind::Users, QStringLiteral("Comptes caissiers"), true});
    entries.append({AccountMenuEntry::Kind::Logout, QStringLiteral("Se déconnecter"), true});
    return entries;
}

void CashHomeState::autoRefreshTick()
{
    // A tick that finds work in progress is skipped, not postponed; the next one comes 30 seconds
    // later.
    if (m_section == HomeSection::Documents && !m_loading && !m_syncing)
        startRefresh();
}

}  // namespace ledravine
