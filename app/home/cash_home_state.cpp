#include "home/cash_home_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"
#include "seams/detached.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <exception>
#include <utility>

namespace ledravine {

namespace {

using namespace std::chrono_literals;

QDate dateOf(const QString& day, const QDate& fallback)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? date : fallback;
}

QString dayText(const QDate& date)
{
    return date.toString(Qt::ISODate).left(10);
}

// Clears a flag when the work it marks ends, however it ends.
class FlagScope final
{
public:
    FlagScope(bool& flag, QObject* owner)
        : m_flag(flag)
        , m_owner(owner)
    {
        m_flag = true;
    }
    ~FlagScope()
    {
        if (m_owner)
            m_flag = false;
    }
    Q_DISABLE_COPY_MOVE(FlagScope)

private:
    bool& m_flag;
    QPointer<QObject> m_owner;
};

}  // namespace

CashHomeState::CashHomeState(CashApi& api, std::function<void()> onLogout, Clock clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_onLogout(std::move(onLogout))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_daySection(*this)
    , m_documents(*this)
    , m_journal(*this)
    , m_reports(*this)
{
    m_day = today();
    m_dateFrom = m_day;
    m_dateTo = m_day;
    m_autoRefresh.setInterval(30s);
    connect(&m_autoRefresh, &QTimer::timeout, this, &CashHomeState::autoRefreshTick);
    connect(&m_operations, &MovementOperations::changed, this, &CashHomeState::changed);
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

void CashHomeState::stop()
{
    m_autoRefresh.stop();
    m_documents.cancelSearch();
    m_reloadAfterLoad = false;
}

void CashHomeState::select(HomeSection section)
{
    m_section = section;
    Q_EMIT changed();
    reloadShownList();
}

void CashHomeState::filterChanged()
{
    Q_EMIT changed();
    reloadShownList();
}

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
    if (m_loading)
        co_return;
    QPointer<CashHomeState> guard(this);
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
    m_loading = false;
    Q_EMIT changed();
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
    const std::exception_ptr failure = (co_await endOf(readSage())).failure;
    if (!guard)
        co_return;
    if (failure) {
        m_error = clean(failure);
    } else {
        co_await refreshAfterRunningLoad();
        if (!guard)
            co_return;
        if (m_error.isEmpty())
            Q_EMIT message(QStringLiteral("Documents Sage lus et envoyés par le pont."), defaultMessageTime);
    }
    m_syncing = false;
    Q_EMIT changed();
}

QCoro::Task<> CashHomeState::readSage()
{
    QPointer<CashHomeState> guard(this);
    CashApi& api = m_api;
    const SageReadTiming timing = m_sageReadTiming;
    const JsonObject reply = co_await api.post(QStringLiteral("/api/v1/caisse/sync/request"), JsonObject::object());
    // Any whole number identifies the request, also when written 12.0; a
    // fraction would be cut to another request's number.
    const std::optional<qint64> requestId = wholeNumberOf(valueAt(reply, "request_id"));
    if (!requestId)
        throw CashError(QStringLiteral("Réponse du pont illisible : la demande de lecture Sage n’a pas d’identifiant."));
    const Query query{{QStringLiteral("request_id"), QString::number(*requestId)}};
    const QDeadlineTimer deadline(timing.deadline);
    while (true) {
        if (deadline.hasExpired())
            throw CashError(QStringLiteral("Le pont Sage ne répond pas. Vérifiez qu’il est ouvert sur le serveur et "
                                           "que la synchronisation LEDRAVINE est active."));
        co_await QCoro::sleepFor(timing.pollInterval);
        if (!guard)
            co_return;
        const JsonObject status = co_await api.get(QStringLiteral("/api/v1/caisse/sync/status"), query);
        if (!guard)
            co_return;
        if (textAt(status, "status") == QLatin1String("complete"))
            co_return;
    }
}

void CashHomeState::setDayAndPeriod(const QString& day)
{
    m_day = day;
    m_dateFrom = day;
    m_dateTo = day;
}

QCoro::Task<> CashHomeState::selectDay(DateChooser pick)
{
    QPointer<CashHomeState> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen = co_await pick(dateOf(m_day, last), firstBookingDay(), last);
    if (!guard || !chosen)
        co_return;
    setDayAndPeriod(dayText(*chosen));
    filterChanged();
}

QCoro::Task<> CashHomeState::selectRange(RangeChooser pick)
{
    QPointer<CashHomeState> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen = co_await pick(dateOf(m_dateFrom, last), dateOf(m_dateTo, last), firstBookingDay(), last);
    if (!guard || !chosen)
        co_return;
    m_dateFrom = dayText(chosen->first);
    m_dateTo = dayText(chosen->second);
    if (m_dateFrom == m_dateTo)
        m_day = m_dateFrom;
    filterChanged();
}

void CashHomeState::showToday()
{
    setDayAndPeriod(today());
    filterChanged();
}

bool CashHomeState::periodIsToday() const
{
    const QString now = today();
    return m_dateFrom == now && m_dateTo == now;
}

QString CashHomeState::rangeLabel() const
{
    return QStringLiteral("Du ") + shortDay(m_dateFrom) + QStringLiteral(" au ") + shortDay(m_dateTo);
}

QCoro::Task<> CashHomeState::action(std::function<QCoro::Task<>()> operation)
{
    QPointer<CashHomeState> guard(this);
    const std::exception_ptr failure = (co_await endOf(operation())).failure;
    if (!guard)
        co_return;
    if (failure) {
        Q_EMIT message(clean(failure), defaultMessageTime);
        co_return;
    }
    Q_EMIT message(QStringLiteral("Opération terminée."), defaultMessageTime);
    co_await refreshAfterRunningLoad();
}

QCoro::Task<> CashHomeState::refreshAfterRunningLoad()
{
    // A load still running was sent before the change: the reload comes
    // after it, or it would be dropped.
    QPointer<CashHomeState> guard(this);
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
    switch (result.outcome) {
    case FormResult::Outcome::Cancelled:
        break;
    case FormResult::Outcome::Saved:
        select(HomeSection::Journal);
        break;
    case FormResult::Outcome::SavedAfterClose:
        Q_EMIT message(QStringLiteral("Mouvement enregistré."), defaultMessageTime);
        select(HomeSection::Journal);
        break;
    case FormResult::Outcome::FailedAfterClose:
        Q_EMIT message(result.message, defaultMessageTime);
        break;
    }
}

QCoro::Task<> CashHomeState::showMovement(JsonObject movement, MovementWindows windows)
{
    if (m_showingMovement)
        co_return;
    QPointer<CashHomeState> guard(this);
    DetailAction chosen = DetailAction::Close;
    {
        const FlagScope showing(m_showingMovement, this);
        movement = co_await withHistories(m_api, std::move(movement));
        if (!guard)
            co_return;
        // The prints run through action() while the dialog stays open.
        const auto stayOpen = [guard, movement, voucher = windows.voucher](DetailAction chosen) {
            if (!guard)
                return;
            const CashReportFormat format =
                chosen == DetailAction::Excel ? CashReportFormat::excel : CashReportFormat::pdf;
            startDetached(guard->action([voucher, movement, format] { return voucher(movement, format); }));
        };
        MovementDetail detail = movementDetail(movement, m_api);
        detail.buttons = m_operations.offered(std::move(detail.buttons), movement);
        chosen = co_await windows.detail(detail, stayOpen);
        if (!guard)
            co_return;
    }
    switch (chosen) {
    case DetailAction::Close:
    case DetailAction::Pdf:
    case DetailAction::Excel:
        break;
    case DetailAction::Edit:
        co_await editMovement(std::move(movement), windows.edit);
        break;
    case DetailAction::Reconcile:
        co_await confirmReconcile(std::move(movement), windows.confirm);
        break;
    case DetailAction::Reallocate:
        co_await reallocate(std::move(movement), windows.reallocation, windows.confirm);
        break;
    case DetailAction::Reverse:
        co_await reverse(std::move(movement), windows.confirm, windows.reason);
        break;
    }
}

std::optional<qint64> CashHomeState::operationId(const JsonObject& movement)
{
    const std::optional<qint64> id = MovementRecord(movement).id();
    if (!id) {
        Q_EMIT message(QStringLiteral("Ce mouvement n’a pas de numéro lisible : l’opération est impossible."),
                       defaultMessageTime);
    }
    return id;
}

std::optional<QString> CashHomeState::operationPath(const JsonObject& movement, const char* operation)
{
    const std::optional<qint64> id = operationId(movement);
    if (!id)
        return std::nullopt;
    return QStringLiteral("/api/v1/caisse/mouvements/%1/").arg(*id) + QLatin1String(operation);
}

std::optional<MovementOperations::Running> CashHomeState::startOperation(const JsonObject& movement,
                                                                         DetailAction action)
{
    const std::optional<qint64> id = operationId(movement);
    if (!id)
        return std::nullopt;
    std::optional<MovementOperations::Running> running = m_operations.start(*id, action);
    if (!running)
        Q_EMIT message(QStringLiteral("Cette opération est déjà en cours sur ce mouvement."), defaultMessageTime);
    return running;
}

QCoro::Task<> CashHomeState::post(QString path, JsonObject body)
{
    // Built before the await: a capturing temporary inside a co_await
    // expression is destroyed twice by GCC 12.
    std::function<QCoro::Task<>()> request = [&api = m_api, path, body]() -> QCoro::Task<> {
        co_await api.post(path, body);
    };
    co_await action(std::move(request));
}

QCoro::Task<> CashHomeState::editMovement(JsonObject movement, EditOpener open)
{
    // From the document's read to the reload after the save, which may end
    // after the form has closed.
    const std::optional<MovementOperations::Running> running = startOperation(movement, DetailAction::Edit);
    if (!running)
        co_return;
    QPointer<CashHomeState> guard(this);
    std::optional<JsonObject> doc;
    const QString docKey = MovementRecord(movement).docKey();
    if (!docKey.isEmpty()) {
        const Query key{{QStringLiteral("key"), docKey}};
        const auto reply = co_await getOrSay(QStringLiteral("/api/v1/caisse/document"), key);
        if (!guard || !reply)
            co_return;
        const Json& item = valueAt(*reply, "item");
        if (!item.is_object()) {
            Q_EMIT message(QStringLiteral("Réponse du serveur illisible : le document du versement manque."),
                           defaultMessageTime);
            co_return;
        }
        doc = item;
    }
    const FormResult result = co_await open(std::move(movement), std::move(doc));
    if (!guard)
        co_return;
    switch (result.outcome) {
    case FormResult::Outcome::Cancelled:
        break;
    case FormResult::Outcome::Saved:
        co_await refreshAfterRunningLoad();
        break;
    case FormResult::Outcome::SavedAfterClose:
        Q_EMIT message(QStringLiteral("Correction enregistrée."), defaultMessageTime);
        co_await refreshAfterRunningLoad();
        break;
    case FormResult::Outcome::FailedAfterClose:
        Q_EMIT message(result.message, defaultMessageTime);
        break;
    }
}

QCoro::Task<> CashHomeState::reverse(JsonObject movement, Confirmer confirm, TextAsker askReason)
{
    QPointer<CashHomeState> guard(this);
    const MovementRecord record(movement);
    const bool closedEntry = m_api.isDayClosed(record.operationDay()) || valueAt(movement, "closed") == Json(true);
    if (closedEntry && !m_api.canEditMovements()) {
        Q_EMIT message(QStringLiteral("Droit de correction requis pour annuler une écriture clôturée."), defaultMessageTime);
        co_return;
    }
    const std::optional<QString> path = operationPath(movement, "annuler");
    if (!path)
        co_return;
    if (closedEntry) {
        // Questions are built before the await: a temporary inside a
        // co_await expression is destroyed too early by GCC 12.
        const Confirmation question{
            QStringLiteral("Annuler une écriture clôturée ?"),
            QStringLiteral("Cette écriture est clôturée. Valider déclôturera temporairement la caisse, appliquera "
                           "l’annulation, puis reclôturera automatiquement en conservant les montants comptés "
                           "d’origine."),
            QStringLiteral("Continuer"),
        };
        const bool confirmed = co_await confirm(question);
        if (!guard || !confirmed)
            co_return;
    }
    const TextRequest request{
        QStringLiteral("Annuler le mouvement"),
        closedEntry ? QStringLiteral("L’annulation reclôturera automatiquement la caisse après correction.") : QString(),
        QStringLiteral("Motif obligatoire"),
        QStringLiteral("Confirmer l’annulation"),
    };
    const std::optional<QString> reason = co_await askReason(request);
    if (!guard || !reason)
        co_return;
    const std::optional<MovementOperations::Running> running = startOperation(movement, DetailAction::Reverse);
    if (!running)
        co_return;
    JsonObject body = JsonObject::object();
    body["reason"] = jsonText(*reason);
    co_await post(*path, std::move(body));
}

QCoro::Task<> CashHomeState::confirmReconcile(JsonObject movement, Confirmer confirm)
{
    QPointer<CashHomeState> guard(this);
    const std::optional<QString> path = operationPath(movement, "rapprocher");
    if (!path)
        co_return;
    const Confirmation question{
        QStringLiteral("Rapprocher avec Sage ?"),
        QStringLiteral("Confirmez après avoir enregistré ce règlement dans Sage et actualisé le bridge."),
        QStringLiteral("Rapprocher"),
    };
    const bool confirmed = co_await confirm(question);
    if (!guard || !confirmed)
        co_return;
    const std::optional<MovementOperations::Running> running = startOperation(movement, DetailAction::Reconcile);
    if (running)
        co_await post(*path, JsonObject::object());
}

QCoro::Task<> CashHomeState::report(ReportCard::Report card, CashReportFormat format, ReportRunner run)
{
    using Report = ReportCard::Report;
    ReportRequest request;
    request.dateFrom = m_dateFrom;
    request.dateTo = m_dateTo;
    request.format = format;
    switch (card) {
    case Report::Journal:
        request.movementKind = kindFilter();
        break;
    case Report::Payments:
        request.movementKind = kinds::payment;
        break;
    case Report::Expenses:
        request.movementKind = kinds::expense;
        break;
    case Report::Unsettled:
        co_await invoiceReport(QStringLiteral("non_soldee"), format, std::move(run));
        co_return;
    case Report::Settled:
        co_await invoiceReport(QStringLiteral("soldee"), format, std::move(run));
        co_return;
    }
    std::function<QCoro::Task<>()> operation = [run = std::move(run), request] { return run(request); };
    co_await action(std::move(operation));
}

QCoro::Task<> CashHomeState::invoiceReport(QString status, CashReportFormat format, ReportRunner run)
{
    ReportRequest request;
    request.kind = ReportRequest::Kind::Documents;
    request.dateFrom = m_dateFrom;
    request.dateTo = m_dateTo;
    request.status = std::move(status);
    request.search = search();
    request.typeFilter = typeFilter();
    request.format = format;
    std::function<QCoro::Task<>()> operation = [run = std::move(run), request] { return run(request); };
    co_await action(std::move(operation));
}

QCoro::Task<> CashHomeState::closeDay(TextAsker ask)
{
    QPointer<CashHomeState> guard(this);
    const QString day = m_day;
    const JsonObject summary = m_summary;
    TextRequest request{
        QStringLiteral("Clôturer le ") + day,
        QString(),
        QStringLiteral("Montant espèces compté"),
        QStringLiteral("Clôturer"),
    };
    request.text = QStringLiteral("Comptez les espèces réellement présentes. Après clôture, aucune saisie ou "
                                  "annulation ne sera possible sur cette journée.");
    request.initial = closingPrefill(summary);
    request.decimal = true;
    request.liveLine = [summary](const QString& typed) { return countedDifferenceLine(typed, summary); };
    const std::optional<QString> counted = co_await ask(request);
    if (!guard || !counted)
        co_return;
    JsonObject body = JsonObject::object();
    body["day"] = jsonText(day);
    body["counted_amount"] = jsonText(*counted);
    co_await post(QStringLiteral("/api/v1/caisse/closings"), std::move(body));
}

QCoro::Task<> CashHomeState::reallocate(JsonObject movement, ReallocationOpener open, Confirmer confirm)
{
    QPointer<CashHomeState> guard(this);
    const std::optional<QString> path = operationPath(movement, "affecter");
    if (!path)
        co_return;
    std::optional<QString> docKey;
    {
        // The search lives only while its dialog is open.
        ReallocationSearch search(m_api, movement);
        docKey = co_await open(search);
    }
    if (!guard || !docKey)
        co_return;
    const Confirmation question{
        QStringLiteral("Confirmer la réaffectation"),
        QStringLiteral("Le versement sera lié à ") + *docKey
            + QStringLiteral(". L’ancienne affectation restera dans l’historique. Le solde espèces ne change pas."),
        QStringLiteral("Réaffecter"),
    };
    const bool confirmed = co_await confirm(question);
    if (!guard || !confirmed)
        co_return;
    const std::optional<MovementOperations::Running> running = startOperation(movement, DetailAction::Reallocate);
    if (!running)
        co_return;
    JsonObject body = JsonObject::object();
    body["doc_key"] = jsonText(*docKey);
    co_await post(*path, std::move(body));
}

QList<AccountMenuEntry> CashHomeState::accountMenu() const
{
    QString identity = m_api.username() + QStringLiteral(" • ") + m_api.company();
    if (m_api.lanActive())
        identity += QStringLiteral(" • LAN");
    QList<AccountMenuEntry> entries{{AccountMenuEntry::Kind::Identity, identity, false}};
    if (m_api.accountOwner())
        entries.append({AccountMenuEntry::Kind::Users, QStringLiteral("Comptes caissiers"), true});
    entries.append({AccountMenuEntry::Kind::Logout, QStringLiteral("Se déconnecter"), true});
    return entries;
}


QCoro::Task<std::optional<JsonObject>> CashHomeState::getOrSay(QString path, Query query)
{
    QPointer<CashHomeState> guard(this);
    try {
        JsonObject reply = co_await m_api.get(path, query);
        if (guard)
            co_return reply;
    } catch (...) {
        if (guard)
            Q_EMIT message(clean(std::current_exception()), defaultMessageTime);
    }
    co_return std::nullopt;
}

QCoro::Task<> CashHomeState::showDocument(JsonObject document, DocumentWindows windows)
{
    QPointer<CashHomeState> guard(this);
    const Query key{{QStringLiteral("key"), DocumentRecord(document).docKey()}};
    const auto reply = co_await getOrSay(QStringLiteral("/api/v1/caisse/document"), key);
    if (!guard || !reply)
        co_return;
    JsonObject detail = mapOf(valueAt(*reply, "item"));
    const DocumentAction chosen = co_await windows.detail(documentDetail(detail, m_api));
    if (!guard)
        co_return;
    switch (chosen) {
    case DocumentAction::Close:
        break;
    case DocumentAction::Payments:
        co_await documentPayments(std::move(detail), std::move(windows));
        break;
    case DocumentAction::RecordPayment:
        co_await entry(windows.entry, kinds::payment, std::move(detail));
        break;
    }
}

QCoro::Task<> CashHomeState::documentPayments(JsonObject detail, DocumentWindows windows)
{
    QPointer<CashHomeState> guard(this);
    const Query query{{QStringLiteral("doc_key"), DocumentRecord(detail).docKey()},
                      {QStringLiteral("kind"), kinds::payment},
                      {QStringLiteral("limit"), QStringLiteral("500")}};
    const auto reply = co_await getOrSay(QStringLiteral("/api/v1/caisse/mouvements"), query);
    if (!guard || !reply)
        co_return;
    const JsonList payments = listOf(valueAt(*reply, "items"));
    const auto chosen = co_await windows.payments(paymentsList(detail, payments, m_api.canEditMovements()));
    if (guard && chosen)
        co_await showMovement(*chosen, windows.movement);
}

void CashHomeState::autoRefreshTick()
{
    if (m_section == HomeSection::Documents && !m_loading && !m_syncing)
        startRefresh();
}

}  // namespace ledravine
