#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "home/cash_home_state.h"
#include "movements/edit_movement_form_state.h"
#include "movements/movement_form_state.h"
#include "movements/reallocation_search.h"
#include "reports/report_texts.h"
#include "sandbox_process.h"
#include "support/stored_session.h"
#include "support/wait_for.h"
#include "users/cash_users_state.h"

#include "../home/fake_windows.h"

#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace ledravine;
using namespace std::chrono_literals;

namespace {

const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");
const QString kUsers = QStringLiteral("/api/v1/accounts/users");

// How the server lets the client down after it has committed the change.
enum class Fault {
    // The status line and headers go out, then the connection closes.
    Dropped,
    // The answer comes after the client's time limit.
    Late,
    // A 500 with an HTML page, as a proxy in front of the server sends it.
    HtmlError,
    // The server process dies before answering and is started again.
    Restarted,
};

// Every change a screen posts.
enum class Operation {
    Entry,
    Correction,
    Cancellation,
    Reconciliation,
    Reallocation,
    Closing,
    NewAccount,
    NewPassword,
    Deactivation,
    EditRight,
};

QString isoDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// The POST limit of the faulted attempt of a late answer, which comes after
// it. Every other request, the cashier's repeat included, keeps the normal
// limits: a server slowed by a loaded machine must not fail them.
constexpr std::chrono::milliseconds kShortPostLimit = 1500ms;
constexpr int kLateAnswerMs = 5000;
// The server answers a restarted row this late, if ever: it is killed long
// before.
constexpr int kHeldAnswerMs = 60'000;

// One change as its screen makes it, in the row's sandbox.
struct Change
{
    // The POST path the change goes to, where the fault is armed.
    QString path;
    // One press of the screen's button; completes when the screen shows how
    // it ended.
    std::function<QCoro::Task<>()> attempt;
    // What the screen shows after an attempt: the form's error line, the
    // message bar or the accounts dialog's red line.
    std::function<QString()> shown;
    // How many times the change is on the server.
    std::function<int()> onServer;
    // What the screen shows once the cashier repeats the change: "" when the
    // repeat succeeds (the form closes, the accounts list reloads), else the
    // server's refusal.
    QString repeatShows;
};

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)

// For every change the client posts: the server commits it, then the answer
// is lost in one of several ways. The screen shows a French message, the
// cashier repeats the change as the screen allows, and the server holds it
// exactly once.
class TestFaultsSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_sessions = 0;
    // Seeded once; every row starts its own server on a copy of its database.
    std::unique_ptr<SandboxProcess> m_seeded;
    std::unique_ptr<SandboxProcess> m_sandbox;
    // The cashier with the correction right, and the owner of the accounts.
    std::unique_ptr<CashApi> m_cash;
    std::unique_ptr<CashApi> m_owner;
    testsupport::FakeWindows m_windows;
    std::unique_ptr<CashHomeState> m_home;
    QString m_lastMessage;

    std::unique_ptr<CashApi> sessionOf(const QString& user)
    {
        const QString base = m_sandbox->baseUrl().toString(QUrl::StripTrailingSlash);
        const QString token = m_sandbox->login(user);
        if (token.isEmpty())
            return nullptr;
        CashApi::Options options;
        options.cloudBaseUrl = base;
        return testsupport::restoredSession(m_folder.filePath(QStringLiteral("%1.ini").arg(++m_sessions)),
                                            {.baseUrl = base, .token = token, .username = user}, options);
    }

    bool armFault(Fault fault, const QString& path)
    {
        Json hook{{"method", "POST"}, {"path", path.toStdString()}, {"when", "after"}};
        switch (fault) {
        case Fault::Dropped:
            hook["answer"] = "drop";
            break;
        case Fault::Late:
            hook["delay_ms"] = kLateAnswerMs;
            break;
        case Fault::HtmlError:
            hook["status"] = 500;
            hook["answer"] = "html";
            break;
        case Fault::Restarted:
            hook["delay_ms"] = kHeldAnswerMs;
            break;
        }
        return m_sandbox->armHook(QByteArray::fromStdString(hook.dump()));
    }

    JsonObject get(const QString& path, const Query& query = {})
    {
        return testsupport::waitFor(m_cash->get(path, query));
    }

    JsonList movementsBetween(const QString& from, const QString& to)
    {
        return listOf(valueAt(get(kMovements,
                                  {{QStringLiteral("date_from"), from},
                                   {QStringLiteral("date_to"), to},
                                   {QStringLiteral("limit"), QStringLiteral("1000")}}),
                              "items"));
    }

    // The movement `payment` as the server holds it now, read on its day.
    JsonObject current(const JsonObject& payment)
    {
        const QString day = textAt(payment, "operation_day");
        const qint64 id = integerAt(payment, "id");
        for (const JsonObject& item : movementsBetween(day, day))
            if (integerAt(item, "id") == id)
                return item;
        return JsonObject::object();
    }

    // Payments of the open days (yesterday and today in the demo seed) tied
    // to a document, neither cancelled nor reconciled.
    JsonList openPayments(int fromDay)
    {
        JsonList found;
        for (const JsonObject& item : movementsBetween(isoDay(fromDay), isoDay(0)))
            if (textAt(item, "kind") == QLatin1String("versement") && !flagAt(item, "voided")
                && !flagAt(item, "reconciled") && !textAt(item, "doc_key").isEmpty())
                found.push_back(item);
        return found;
    }

    // The lines of a movement's history whose `key` is `value` (the seed may
    // have written earlier ones).
    int historyLines(qint64 id, const char* history, const char* key, const QString& value)
    {
        int count = 0;
        for (const JsonObject& line :
             listOf(valueAt(get(kMovements + QStringLiteral("/%1/").arg(id) + QLatin1String(history)), "items")))
            count += textAt(line, key) == value ? 1 : 0;
        return count;
    }

    JsonObject cashier(const QString& username)
    {
        const JsonObject list = testsupport::waitFor(m_owner->get(kUsers));
        for (const JsonObject& account : listOf(valueAt(list, "items")))
            if (textAt(account, "username") == username)
                return account;
        return JsonObject::object();
    }

    int cashiersNamed(const QString& username)
    {
        const JsonObject list = testsupport::waitFor(m_owner->get(kUsers));
        int count = 0;
        for (const JsonObject& account : listOf(valueAt(list, "items")))
            count += textAt(account, "username") == username ? 1 : 0;
        return count;
    }

    // A home screen state whose message bar is m_lastMessage.
    CashHomeState& home()
    {
        if (!m_home) {
            m_home = std::make_unique<CashHomeState>(*m_cash, [] {});
            connect(m_home.get(), &CashHomeState::message, this,
                    [this](const QString& text, std::chrono::milliseconds) { m_lastMessage = text; });
        }
        return *m_home;
    }

    // A home screen operation, repeated on the record the screen still shows:
    // after a failure nothing is reloaded.
    Change homeAction(QString path, std::function<QCoro::Task<>()> attempt, std::function<int()> onServer,
                      QString repeatShows)
    {
        home();
        return Change{std::move(path), std::move(attempt), [this] { return m_lastMessage; }, std::move(onServer),
                      std::move(repeatShows)};
    }

    Change entry()
    {
        const QString label = QStringLiteral("Ampoules atelier");
        auto form = std::make_shared<MovementFormState>(*m_cash, QStringLiteral("depense"), std::nullopt);
        form->setAmountField(QStringLiteral("1 500,50"));
        form->setLabelField(label);
        form->setCategoryField(QStringLiteral("Fournitures"));
        // A repeat that sent another request identifier would record a second
        // movement.
        return Change{
            kMovements,
            [form] { return form->save(); },
            [form] { return form->error(); },
            [this, label] {
                int count = 0;
                for (const JsonObject& item : movementsBetween(isoDay(0), isoDay(0)))
                    count += textAt(item, "label") == label && integerAt(item, "amount_cents") == 150050 ? 1 : 0;
                return count;
            },
            QString(),
        };
    }

    Change correction()
    {
        const JsonList payments = openPayments(-1);
        if (payments.empty())
            return {};
        const JsonObject payment = payments.back();
        const qint64 id = integerAt(payment, "id");
        const JsonObject doc = mapOf(valueAt(
            get(QStringLiteral("/api/v1/caisse/document"), {{QStringLiteral("key"), textAt(payment, "doc_key")}}),
            "item"));
        const Confirmer yes = [](const Confirmation&) -> QCoro::Task<bool> { co_return true; };
        auto form = std::make_shared<EditMovementFormState>(*m_cash, payment, doc, yes);
        const QString label = QStringLiteral("Règlement corrigé");
        const QString reason = QStringLiteral("Libellé erroné");
        form->setLabelField(label);
        form->setReasonField(reason);
        const qint64 revision = integerAt(payment, "revision");
        return Change{
            kMovements + QStringLiteral("/%1/modifier").arg(id),
            [form] { return form->save(); },
            [form] { return form->error(); },
            [this, payment, id, revision, label, reason] {
                const JsonObject now = current(payment);
                const bool applied = integerAt(now, "revision") == revision + 1 && textAt(now, "label") == label;
                return applied ? historyLines(id, "modifications", "reason", reason) : 0;
            },
            QStringLiteral("Ce versement a été modifié entre-temps (révision %1). Rouvrez-le pour partir de sa "
                           "version actuelle.")
                .arg(revision + 1),
        };
    }

    Change cancellation()
    {
        const JsonList payments = openPayments(-1);
        if (payments.empty())
            return {};
        const JsonObject payment = payments.front();
        const qint64 id = integerAt(payment, "id");
        m_windows.reasonAnswer = QStringLiteral("Saisie en double");
        return homeAction(
            kMovements + QStringLiteral("/%1/annuler").arg(id),
            [this, payment] {
                return home().movementOperations().reverse(payment, m_windows.movementWindows().confirm,
                                                           m_windows.movementWindows().reason);
            },
            [this, payment] {
                const JsonObject now = current(payment);
                return flagAt(now, "voided") && textAt(now, "void_reason") == QLatin1String("Saisie en double") ? 1 : 0;
            },
            QStringLiteral("Ce mouvement est déjà annulé."));
    }

    Change reconciliation()
    {
        const JsonList payments = openPayments(-1);
        if (payments.empty())
            return {};
        const JsonObject payment = payments.front();
        const qint64 id = integerAt(payment, "id");
        m_windows.confirmAnswers = {true, true};
        return homeAction(
            kMovements + QStringLiteral("/%1/rapprocher").arg(id),
            [this, payment] {
                return home().movementOperations().confirmReconcile(payment, m_windows.movementWindows().confirm);
            },
            [this, payment] { return flagAt(current(payment), "reconciled") ? 1 : 0; },
            QStringLiteral("Ce versement est déjà rapproché avec Sage."));
    }

    // A payment, and an open document of its client that can take it twice:
    // after the move it is still offered, so the cashier can pick it again.
    std::pair<JsonObject, QString> movablePayment()
    {
        for (const JsonObject& candidate : openPayments(-60)) {
            const JsonObject page = get(QStringLiteral("/api/v1/caisse/documents"),
                                        {{QStringLiteral("q"), textAt(candidate, "client_code")},
                                         {QStringLiteral("status"), QStringLiteral("non_soldee")},
                                         {QStringLiteral("limit"), QStringLiteral("100")}});
            for (const JsonObject& document : listOf(valueAt(page, "items")))
                if (canReceive(document, candidate)
                    && integerAt(document, "remaining_cents") >= 2 * integerAt(candidate, "amount_cents"))
                    return {candidate, textAt(document, "doc_key")};
        }
        return {};
    }

    Change reallocation()
    {
        const std::pair<JsonObject, QString> found = movablePayment();
        const JsonObject payment = found.first;
        const QString target = found.second;
        if (target.isEmpty())
            return {};
        const qint64 id = integerAt(payment, "id");
        // The cashier searches with the empty field (the client's code) and
        // picks the target among the candidates.
        m_windows.onReallocation = [target](ReallocationSearch& search) -> QCoro::Task<std::optional<QString>> {
            co_await search.find();
            for (const JsonObject& document : search.candidates())
                if (textAt(document, "doc_key") == target)
                    co_return target;
            co_return std::nullopt;
        };
        m_windows.confirmAnswers = {true, true};
        return homeAction(
            kMovements + QStringLiteral("/%1/affecter").arg(id),
            [this, payment] {
                const MovementWindows windows = m_windows.movementWindows();
                return home().movementOperations().reallocate(payment, windows.reallocation, windows.confirm);
            },
            [this, payment, id, target] {
                return textAt(current(payment), "doc_key") == target
                    ? historyLines(id, "affectations", "new_doc_key", target)
                    : 0;
            },
            QStringLiteral("Le versement est déjà lié à cette pièce."));
    }

    Change closing()
    {
        CashHomeState& state = home();
        state.select(HomeSection::Reports);
        if (!QTest::qWaitFor([&state] { return !state.loading(); }, 20'000) || !state.error().isEmpty())
            return {};
        m_windows.reasonAnswer = closingPrefill(state.summary());
        const QString today = state.day();
        return homeAction(
            QStringLiteral("/api/v1/caisse/closings"),
            [this] { return home().reportActions().closeDay(m_windows.movementWindows().reason); },
            [this, today] {
                int count = 0;
                for (const JsonObject& closing :
                     listOf(valueAt(get(QStringLiteral("/api/v1/caisse/closings")), "items")))
                    count += textAt(closing, "day") == today ? 1 : 0;
                return count;
            },
            QStringLiteral("La journée du %1 est déjà clôturée.").arg(today));
    }

    // The accounts screen; `typed` is what the credentials dialog gives back.
    std::shared_ptr<CashUsersState> accounts(std::optional<Credentials> typed = std::nullopt)
    {
        const CredentialsAsker ask = [typed](std::optional<QString>) -> QCoro::Task<std::optional<Credentials>> {
            co_return typed;
        };
        auto state = std::make_shared<CashUsersState>(*m_owner, ask);
        testsupport::waitFor(state->reload());
        return state;
    }

    Change newAccount()
    {
        auto screen = accounts(Credentials{QStringLiteral("  vendeuse2 "), QStringLiteral("comptoir-2024"), true});
        return Change{
            kUsers,
            [screen]() -> QCoro::Task<> { co_await screen->credentials(); },
            [screen] { return screen->error(); },
            [this] {
                return cashiersNamed(QStringLiteral("vendeuse2")) == 1
                        && m_sandbox->login(QStringLiteral("vendeuse2"), QStringLiteral("comptoir-2024")).size() > 0
                    ? 1
                    : 0;
            },
            QStringLiteral("Le compte « vendeuse2 » existe déjà."),
        };
    }

    Change newPassword()
    {
        auto screen = accounts(Credentials{QStringLiteral("caisse2"), QStringLiteral("nouveau-secret-9"), false});
        return Change{
            kUsers + QStringLiteral("/caisse2"),
            [screen]() -> QCoro::Task<> { co_await screen->credentials(QStringLiteral("caisse2")); },
            [screen] { return screen->error(); },
            [this] {
                return m_sandbox->login(QStringLiteral("caisse2"), QStringLiteral("nouveau-secret-9")).isEmpty() ? 0
                                                                                                                 : 1;
            },
            QString(),
        };
    }

    Change deactivation()
    {
        auto screen = accounts();
        return Change{
            kUsers + QStringLiteral("/caisse2"),
            [screen] { return screen->enabled(QStringLiteral("caisse2"), false); },
            [screen] { return screen->error(); },
            [this] { return valueAt(cashier(QStringLiteral("caisse2")), "active") == Json(false) ? 1 : 0; },
            QString(),
        };
    }

    Change editRight()
    {
        auto screen = accounts();
        return Change{
            kUsers + QStringLiteral("/caisse2"),
            [screen] { return screen->editRight(QStringLiteral("caisse2"), true); },
            [screen] { return screen->error(); },
            [this] {
                return valueAt(cashier(QStringLiteral("caisse2")), "can_edit_cash_movements") == Json(true) ? 1 : 0;
            },
            QString(),
        };
    }

    Change changeFor(Operation operation)
    {
        switch (operation) {
        case Operation::Entry:
            return entry();
        case Operation::Correction:
            return correction();
        case Operation::Cancellation:
            return cancellation();
        case Operation::Reconciliation:
            return reconciliation();
        case Operation::Reallocation:
            return reallocation();
        case Operation::Closing:
            return closing();
        case Operation::NewAccount:
            return newAccount();
        case Operation::NewPassword:
            return newPassword();
        case Operation::Deactivation:
            return deactivation();
        case Operation::EditRight:
            return editRight();
        }
        return {};
    }

    // What the screen shows for `fault`.
    static QString faultMessage(Fault fault)
    {
        switch (fault) {
        case Fault::Dropped:
            return QStringLiteral("Le serveur 127.0.0.1 a fermé la connexion sans répondre.");
        case Fault::Late:
            return timeoutMessage();
        case Fault::HtmlError:
            return QStringLiteral("Réponse serveur illisible (500).");
        case Fault::Restarted:
            return connectionFailureText(ConnectionFailure::ClosedWithoutAnswer, QStringLiteral("127.0.0.1"));
        }
        return {};
    }

    // The POST limit of both sessions.
    void limitPosts(std::chrono::milliseconds limit)
    {
        for (CashApi* session : {m_cash.get(), m_owner.get()}) {
            RequestLimits limits = session->limits();
            limits.cloudPost = limit;
            session->setLimits(limits);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seeded = std::make_unique<SandboxProcess>();
        QVERIFY2(m_seeded->start(), qPrintable(m_seeded->errorString()));
        QVERIFY2(m_seeded->stop(), qPrintable(m_seeded->errorString()));
    }

    void init()
    {
        SandboxProcess::Options options;
        options.testHooks = true;
        options.databaseTemplate = m_seeded->databasePath();
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanup()
    {
        m_home.reset();
        m_windows = {};
        m_lastMessage.clear();
        m_cash.reset();
        m_owner.reset();
        m_sandbox.reset();
    }

    void changeHappensOnce_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Fault>("fault");
        const std::pair<const char*, Operation> operations[] = {
            {"entry", Operation::Entry},
            {"correction", Operation::Correction},
            {"cancellation", Operation::Cancellation},
            {"reconciliation", Operation::Reconciliation},
            {"reallocation", Operation::Reallocation},
            {"closing", Operation::Closing},
            {"new account", Operation::NewAccount},
            {"new password", Operation::NewPassword},
            {"deactivation", Operation::Deactivation},
            {"correction right", Operation::EditRight},
        };
        const std::pair<const char*, Fault> faults[] = {
            {"dropped", Fault::Dropped},
            {"late", Fault::Late},
            {"html 500", Fault::HtmlError},
            {"restarted", Fault::Restarted},
        };
        for (const auto& [operationName, operation] : operations)
            for (const auto& [faultName, fault] : faults)
                QTest::addRow("%s, %s", operationName, faultName) << operation << fault;
    }

    void changeHappensOnce()
    {
        QFETCH(Operation, operation);
        QFETCH(Fault, fault);
        m_cash = sessionOf(QStringLiteral("caisse1"));
        m_owner = sessionOf(QStringLiteral("patron"));
        QVERIFY(m_cash && m_owner);
        const std::chrono::milliseconds normalPostLimit = m_cash->limits().cloudPost;

        const Change change = changeFor(operation);
        QVERIFY2(change.attempt, "the demo seed has nothing to change");
        // -1 while the server cannot be read.
        const auto onServer = [&change] {
            try {
                return change.onServer();
            } catch (const std::exception& error) {
                qWarning("reading the server: %s", error.what());
                return -1;
            }
        };
        QCOMPARE(onServer(), 0);
        QVERIFY(armFault(fault, change.path));

        if (fault == Fault::Late)
            limitPosts(kShortPostLimit);
        auto attempt = change.attempt();
        if (fault == Fault::Restarted) {
            // The change is committed; the server dies before it answers.
            QTRY_COMPARE_WITH_TIMEOUT(onServer(), 1, 20'000);
            m_sandbox->kill();
        }
        testsupport::waitFor(std::move(attempt));
        limitPosts(normalPostLimit);
        QCOMPARE(change.shown(), faultMessage(fault));
        if (fault == Fault::Restarted)
            QVERIFY2(m_sandbox->restart(), qPrintable(m_sandbox->errorString()));
        // The cashier retries once the server is back and has the change.
        QTRY_COMPARE_WITH_TIMEOUT(onServer(), 1, 20'000);

        testsupport::waitFor(change.attempt());
        QCOMPARE(change.shown(), change.repeatShows);
        QCOMPARE(onServer(), 1);
    }
};

QTEST_MAIN(TestFaultsSandbox)
#include "test_faults_sandbox.moc"
