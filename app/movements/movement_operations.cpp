/*
 * Carries out what can be done to a recorded movement: show it, correct it, reverse it, reconcile
 * it or move it to another document. showMovement() loads the histories, waits for the detail
 * window and passes the movement on to the operation chosen there. The operations ask their
 * questions through callables supplied by the caller, claim the movement with startOperation() and
 * send their request through m_runner. This object may be deleted during an await, so a QPointer
 * is tested before its members are used again.
 */
#include "movements/movement_operations.h"

#include "cash_api/cash_api.h"
#include "cash_api/endpoints.h"
#include "cash_api/movement_histories.h"
#include "cash_api/records.h"
#include "seams/detached.h"

#include <QPointer>

#include <utility>

namespace ledravine {

namespace {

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
        // The flag is a member of the owner, so it may only be written while the owner still
        // exists.
        if (m_owner)
            m_flag = false;
    }
    Q_DISABLE_COPY_MOVE(FlagScope)

private:
    bool& m_flag;
    QPointer<QObject> m_owner;
};

}  // namespace

MovementOperations::MovementOperations(OperationRunner& runner, QObject* parent)
    : QObject(parent)
    , m_runner(runner)
{
    connect(&m_running, &RunningOperations::changed, this, &MovementOperations::changed);
}

MovementOperations::~MovementOperations() = default;

QCoro::Task<> MovementOperations::showMovement(JsonObject movement, MovementWindows windows)
{
    // A second request is ignored while a first one is loading its histories or has its window
    // open.
    if (m_showingMovement)
        co_return;
    QPointer<MovementOperations> guard(this);
    DetailAction chosen = DetailAction::Close;
    {
        // The flag covers only this block. It is cleared before the chosen operation starts, so
        // another movement can be shown while that operation runs.
        const FlagScope showing(m_showingMovement, this);
        movement = co_await withHistories(m_runner.api(), std::move(movement));
        if (!guard)
            co_return;
        // The prints run through action() while the dialog stays open.
        const auto stayOpen = [guard, movement, voucher = windows.voucher](DetailAction chosen) {
            // The callback holds its own copies of the movement and the voucher function, and a
            // guard instead of a bare this, as the window may call it after this object is gone.
            if (!guard)
                return;
            const CashReportFormat format =
                chosen == DetailAction::Excel ? CashReportFormat::excel : CashReportFormat::pdf;
            // The callback returns nothing to await, so the print is started detached and the
            // window stays usable.
            startDetached(guard->m_runner.action([voucher, movement, format] { return voucher(movement, format); }));
        };
        MovementDetail detail = movementDetail(movement, m_runner.api());
        detail.buttons = m_running.offered(std::move(detail.buttons), movement);
        chosen = co_await windows.detail(detail, stayOpen);
        if (!guard)
            co_return;
    }
    // Pdf and Excel need nothing more here, since their prints run through the callback. The other
    // choices are awaited, so showMovement() ends only when the operation has ended.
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

// Returns nothing either when the movement has no usable id or when the claim is refused; only the
// refusal is announced here. The caller must keep the result alive for as long as the operation
// runs.
std::optional<RunningOperations::Running> MovementOperations::startOperation(const JsonObject& movement,
                                                                             DetailAction action)
{
    const std::optional<qint64> id = m_runner.operationId(movement);
    if (!id)
        return std::nullopt;
    std::optional<RunningOperations::Running> running = m_running.start(*id, action);
    if (!running)
        m_runner.say(QStringLiteral("Cette opération est déjà en cours sur ce mouvement."));
    return running;
}

QCoro::Task<> MovementOperations::editMovement(JsonObject movement, EditOpener open)
{
    // From the document's read to the reload after the save, which may end
    // after the form has closed.
    const std::optional<RunningOperations::Running> running = startOperation(movement, DetailAction::Edit);
    if (!running)
        co_return;
    QPointer<MovementOperations> guard(this);
    std::optional<JsonObject> doc;
    const QString docKey = MovementRecord(movement).docKey();
    // A movement without a document key skips the read and opens the form with no document.
    if (!docKey.isEmpty()) {
        const Query key{{QStringLiteral("key"), docKey}};
        const auto reply = co_await m_runner.getOrSay(endpoints::document, key);
        if (!guard || !reply)
            co_return;
        const Json& item = valueAt(*reply, "item");
        // The form would treat a tied payment as a free one if it opened without its document, so
        // the correction stops here.
        if (!item.is_object()) {
            m_runner.say(QStringLiteral("Réponse du serveur illisible : le document du versement manque."));
            co_return;
        }
        doc = item;
    }
    const FormResult result = co_await open(std::move(movement), std::move(doc));
    if (!guard)
        co_return;
    // The reload captures the runner and not this, so it does not depend on this object still
    // existing.
    OperationRunner& runner = m_runner;
    std::function<QCoro::Task<>()> reload = [&runner] { return runner.reload(); };
    co_await m_runner.afterForm(result, QStringLiteral("Correction enregistrée."), std::move(reload));
}

QCoro::Task<> MovementOperations::reverse(JsonObject movement, Confirmer confirm, TextAsker askReason)
{
    QPointer<MovementOperations> guard(this);
    const MovementRecord record(movement);
    // Either sign is enough: the day is closed according to the api, or the record itself carries
    // "closed" as true. A missing or null value does not count.
    const bool closedEntry =
        m_runner.api().isDayClosed(record.operationDay()) || valueAt(movement, "closed") == Json(true);
    if (closedEntry && !m_runner.api().canEditMovements()) {
        m_runner.say(QStringLiteral("Droit de correction requis pour annuler une écriture clôturée."));
        co_return;
    }
    // Worked out before any question, so that a movement without a path never asks the user for a
    // reason in vain.
    const std::optional<QString> path = m_runner.operationPath(movement, "annuler");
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
        closedEntry ? QStringLiteral("L’annulation reclôturera automatiquement la caisse après correction.")
                    : QString(),
        QStringLiteral("Motif obligatoire"),
        QStringLiteral("Confirmer l’annulation"),
    };
    const std::optional<QString> reason = co_await askReason(request);
    if (!guard || !reason)
        co_return;
    // Claimed only after the questions, so an open or cancelled dialog does not block the
    // movement. If another operation started meanwhile, the claim is refused and nothing is
    // posted.
    const std::optional<RunningOperations::Running> running = startOperation(movement, DetailAction::Reverse);
    if (!running)
        co_return;
    JsonObject body = JsonObject::object();
    body["reason"] = jsonText(*reason);
    co_await m_runner.post(*path, std::move(body));
}

QCoro::Task<> MovementOperations::confirmReconcile(JsonObject movement, Confirmer confirm)
{
    QPointer<MovementOperations> guard(this);
    const std::optional<QString> path = m_runner.operationPath(movement, "rapprocher");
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
    const std::optional<RunningOperations::Running> running = startOperation(movement, DetailAction::Reconcile);
    // The claim is a local of the coroutine, so it lasts until the post has completed. The request
    // needs no data beyond its path, hence the empty object.
    if (running)
        co_await m_runner.post(*path, JsonObject::object());
}

QCoro::Task<> MovementOperations::reallocate(JsonObject movement, ReallocationOpener open, Confirmer confirm)
{
    QPointer<MovementOperations> guard(this);
    const std::optional<QString> path = m_runner.operationPath(movement, "affecter");
    if (!path)
        co_return;
    std::optional<QString> docKey;
    {
        // The search lives only while its dialog is open.
        ReallocationSearch search(m_runner.api(), movement);
        docKey = co_await open(search);
    }
    // The guard comes first: the dialog may have outlasted this object. No key means that no
    // document was chosen, and the old link stays.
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
    const std::optional<RunningOperations::Running> running = startOperation(movement, DetailAction::Reallocate);
    if (!running)
        co_return;
    JsonObject body = JsonObject::object();
    body["doc_key"] = jsonText(*docKey);
    // No member is used after this await, so the guard needs no further test.
    co_await m_runner.post(*path, std::move(body));
}

}  // namespace ledravine
