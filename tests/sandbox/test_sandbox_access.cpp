// Login, sessions, rights, malformed requests and the cashier accounts of the
// sandbox, all through HTTP.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QTest>

#include <memory>

using namespace ledravine;

namespace {

// Accepts exactly 64 lower-case hexadecimal digits. Anything that is not text, null included,
// gives false before its content is read; upper-case digits are refused too.
bool isHexToken(const Json& value)
{
    if (!value.is_string() || value.get<std::string>().size() != 64)
        return false;
    const auto text = value.get<std::string>();
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Runs its tests against one sandbox process and one owner session, both made in initTestCase().
// Qt Test calls the slots in the order declared here, and that order counts, because changes to
// accounts stay in the sandbox. The exact list of cashiers is checked before createCashier() adds
// to it, and caisse2 logs in with the seeded password before passwordChangeEndsSessions() replaces
// it. A test that changes caisse1 and is followed by another user of that account has to put it
// back.
class TestSandboxAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void health();
    void login_data();
    void login();
    void sessionRequired_data();
    void sessionRequired();
    void malformedRequests_data();
    void malformedRequests();
    void accountsNeedOwner();
    void createCashier_data();
    void createCashier();
    void passwordChangeEndsSessions();
    void disabledAccountIsLockedOut();
    void correctionRightFollowsTheSwitch();

private:
    // Declared before the client so that it is destroyed after it: members are destroyed in
    // reverse order.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_owner;
};

void TestSandboxAccess::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    // A failure in initTestCase() makes Qt Test skip the remaining tests, so they may use both
    // pointers without checking them.
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_owner = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_owner->loginAs("patron"));
}

void TestSandboxAccess::health()
{
    // A client without a token is used on purpose: the health route has to answer before anyone
    // has logged in.
    SandboxClient anonymous(m_sandbox->baseUrl());
    const auto reply = anonymous.get("/health");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body["service"], Json("QUENTARIUM"));
    QCOMPARE(reply.body["cash"], Json(true));
    QCOMPARE(reply.body["cash_ready"], Json(true));
    QVERIFY(!reply.body["company"].get<std::string>().empty());
    QVERIFY(reply.body["database"].is_string());
    QVERIFY(reply.body["server"].is_string());
}

void TestSandboxAccess::login_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("token");
    QTest::addColumn<QString>("detail");

    // The seeded password is shared by the accounts in these rows, so a row with `good` that is
    // refused is refused because of the name or the state of the account.
    const QString good = SandboxProcess::demoPassword();
    QTest::newRow("owner") << "patron" << good << 200 << "caisse" << true << true << true << "";
    QTest::newRow("cashier with the right") << "caisse1" << good << 200 << "caisse" << false << true << true << "";
    QTest::newRow("cashier without the right") << "caisse2" << good << 200 << "caisse" << false << false << true << "";
    // The server trims the name before looking it up, and the reply gives it back without the
    // blanks.
    QTest::newRow("blanks around the name") << "  caisse2 " << good << 200 << "caisse" << false << false << true << "";
    // The password is right and the status is 200, yet no token comes back. A caller therefore has
    // to look at the token and not at the status alone.
    QTest::newRow("another role gets no session")
        << "magasin" << good << 200 << "magasinier" << false << false << false << "";
    QTest::newRow("wrong password") << "caisse1"
                                    << "demo12345" << 401 << "" << false << false << false
                                    << "Identifiant ou mot de passe incorrect.";
    // An unknown name gets the same status and the same sentence as a wrong password, so the reply
    // does not tell which of the two was wrong.
    QTest::newRow("unknown name") << "personne" << good << 401 << "" << false << false << false
                                  << "Identifiant ou mot de passe incorrect.";
    // With the right password, a disabled account is told so with 403 instead of the general 401.
    QTest::newRow("disabled account") << "ancien" << good << 403 << "" << false << false << false
                                      << "Ce compte est désactivé. Contactez le responsable de la caisse.";
    QTest::newRow("empty password") << "caisse1"
                                    << "" << 422 << "" << false << false << false
                                    << "Identifiant et mot de passe obligatoires.";
}

void TestSandboxAccess::login()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, role);
    QFETCH(bool, owner);
    QFETCH(bool, canEdit);
    QFETCH(bool, token);
    QFETCH(QString, detail);

    SandboxClient client(m_sandbox->baseUrl());
    const auto reply = client.post("/api/v1/auth/login",
                                   Json{{"username", username.toStdString()}, {"password", password.toStdString()}});
    QCOMPARE(reply.status, status);
    // A refusal is compared by its sentence only; the role and the flags in those rows are fillers
    // that are never read.
    if (status != 200) {
        QCOMPARE(QString::fromStdString(reply.detail()), detail);
        return;
    }
    QCOMPARE(QString::fromStdString(reply.body["role"].get<std::string>()), role);
    QCOMPARE(reply.body["username"], Json(username.trimmed().toStdString()));
    QCOMPARE(reply.body["account_owner"], Json(owner));
    QCOMPARE(reply.body["can_edit_cash_movements"], Json(canEdit));
    QCOMPARE(isHexToken(reply.body["token"]), token);
    if (!token)
        return;
    // The token opens the cash routes, and the rights it carries are the account's.
    client.setToken(reply.body["token"].get<std::string>());
    // The rights are read a second time through the session, so the login reply and the later cash
    // routes must agree.
    const auto meta = client.get("/api/v1/caisse/meta");
    QCOMPARE(meta.status, 200);
    QCOMPARE(meta.body["can_edit_cash_movements"], Json(canEdit));
}

void TestSandboxAccess::sessionRequired_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("detail");

    const QString missing = QStringLiteral("Authentification requise : connectez-vous.");
    const QString invalid = QStringLiteral("Session expirée ou invalide. Reconnectez-vous.");
    // The forged token has the length and the digits of a real one, so it is refused for being
    // unknown and not for its shape.
    const QString forged = QString(64, QLatin1Char('a'));
    QTest::newRow("meta without token") << "GET"
                                        << "/api/v1/caisse/meta"
                                        << "" << missing;
    QTest::newRow("documents, forged token") << "GET"
                                             << "/api/v1/caisse/documents" << forged << invalid;
    QTest::newRow("new movement without token") << "POST"
                                                << "/api/v1/caisse/mouvements"
                                                << "" << missing;
    QTest::newRow("cancel, forged token") << "POST"
                                          << "/api/v1/caisse/mouvements/1/annuler" << forged << invalid;
    QTest::newRow("closings without token") << "GET"
                                            << "/api/v1/caisse/closings"
                                            << "" << missing;
    QTest::newRow("accounts, forged token") << "GET"
                                            << "/api/v1/accounts/users" << forged << invalid;
    QTest::newRow("account change without token") << "POST"
                                                  << "/api/v1/accounts/users/caisse2"
                                                  << "" << missing;
}

void TestSandboxAccess::sessionRequired()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QString, detail);

    SandboxClient client(m_sandbox->baseUrl());
    // With an empty token the client leaves the Authorization header out entirely, which is the
    // case the "without token" rows describe.
    client.setToken(token.toStdString());
    // The POST body is the same for all routes and lacks the fields a movement needs. A 401 is
    // still expected, so the session is checked before the content.
    const auto reply = method == QLatin1String("GET") ? client.get(path.toStdString())
                                                      : client.post(path.toStdString(), Json{{"reason", "test"}});
    QCOMPARE(reply.status, 401);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
}

void TestSandboxAccess::malformedRequests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    // Two kinds of refusal are told apart in these rows: 400 when the body cannot be read as a
    // JSON object, 422 when the object is readable but a field has the wrong type.
    QTest::newRow("not JSON") << "/api/v1/caisse/mouvements" << QByteArray("{\"kind\": ") << 400
                              << "Corps de requête illisible : un objet JSON est attendu.";
    QTest::newRow("empty body") << "/api/v1/caisse/closings" << QByteArray() << 400
                                << "Corps de requête manquant : un objet JSON est attendu.";
    QTest::newRow("a list instead of an object") << "/api/v1/caisse/mouvements" << QByteArray("[1, 2]") << 400
                                                 << "Le corps de la requête doit être un objet JSON.";
    QTest::newRow("amount as a number")
        << "/api/v1/caisse/mouvements"
        << QByteArray(R"({"request_id": "x-1", "kind": "depense", "operation_day": "2024-01-02", )"
                      R"("method": "especes", "amount": 12})")
        << 422 << "Le champ « amount » doit être un texte.";
    QTest::newRow("reason as a list") << "/api/v1/caisse/mouvements/1/annuler" << QByteArray(R"({"reason": []})") << 422
                                      << "Le champ « reason » doit être un texte.";
    // The text "false" is not converted to a boolean. This also leaves caisse2 active, which later
    // tests depend on.
    QTest::newRow("flag as text") << "/api/v1/accounts/users/caisse2" << QByteArray(R"({"active": "false"})") << 422
                                  << "Le champ « active » doit être vrai ou faux.";
    // The note alone has 400 × 1024 = 409600 bytes. The body is well-formed JSON, so its size is
    // the only reason to refuse it.
    QTest::newRow("huge body") << "/api/v1/caisse/mouvements"
                               << (QByteArray(R"({"note": ")") + QByteArray(400 * 1024, 'x') + QByteArray("\"}")) << 413
                               << "Requête trop volumineuse.";
    QTest::newRow("unknown path") << "/api/v1/caisse/inconnu" << QByteArray("{}") << 404 << "Ressource introuvable.";
    // A movement number that is not numeric does not match the route and gives the general 404,
    // while a numeric but unknown one reaches the lookup and gets the sentence about movements.
    QTest::newRow("movement number not a number")
        << "/api/v1/caisse/mouvements/abc/annuler" << QByteArray("{}") << 404 << "Ressource introuvable.";
    QTest::newRow("unknown movement") << "/api/v1/caisse/mouvements/99999999/annuler"
                                      << QByteArray(R"({"reason": "test"})") << 404 << "Mouvement introuvable.";
}

void TestSandboxAccess::malformedRequests()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, detail);

    // postRaw() is needed here because post() would write out a JSON value, and broken or empty
    // text could not be sent that way. The owner's session gets the requests past the 401 check.
    const auto reply = m_owner->postRaw(path.toStdString(), body.toStdString());
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    // Checked after each row: a bad request, even an oversized one, must leave the sandbox able to
    // answer the next.
    QCOMPARE(m_owner->get("/health").status, 200);
}

void TestSandboxAccess::accountsNeedOwner()
{
    SandboxClient cashier(m_sandbox->baseUrl());
    QVERIFY(cashier.loginAs("caisse1"));
    const QString refusal = QStringLiteral("Seul le propriétaire du compte peut gérer les caissiers.");
    // The braced list is built completely before the loop starts, so all five requests have been
    // sent when the first reply is compared. The checks after the loop therefore cover the effects
    // of them all.
    for (const auto& reply :
         {cashier.get("/api/v1/accounts/users"),
          cashier.post("/api/v1/accounts/users", Json{{"username", "intrus"}, {"password", "motdepasse"}}),
          cashier.post("/api/v1/accounts/users/caisse2", Json{{"can_edit_cash_movements", true}}),
          cashier.post("/api/v1/accounts/users/caisse2", Json{{"active", false}}),
          cashier.post("/api/v1/accounts/users/caisse2", Json{{"password", "mot de passe pris"}})}) {
        QCOMPARE(reply.status, 403);
        QCOMPARE(QString::fromStdString(reply.detail()), refusal);
    }

    // None of the cashier's requests was applied.
    SandboxClient target(m_sandbox->baseUrl());
    // This login covers two of the refused changes at once: it would fail if the password had been
    // replaced or the account disabled. The next line covers the third, the right to edit.
    QVERIFY(target.loginAs("caisse2"));
    QCOMPARE(target.get("/api/v1/caisse/meta").body["can_edit_cash_movements"], Json(false));

    const auto list = m_owner->get("/api/v1/accounts/users");
    QCOMPARE(list.status, 200);
    // The names are compared as a whole and in order, so an added "intrus" would show up too. The
    // disabled account "ancien" is expected: being inactive does not remove it from the list.
    std::vector<std::string> names;
    for (const auto& account : list.body["items"]) {
        names.push_back(account["username"].get<std::string>());
        QVERIFY(account["active"].is_boolean());
        QVERIFY(account["can_edit_cash_movements"].is_boolean());
    }
    // The owner and the accounts of other roles are not cashier accounts.
    QCOMPARE(names, (std::vector<std::string>{"ancien", "caisse1", "caisse2"}));
}

void TestSandboxAccess::createCashier_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    // "huit car" has exactly 8 characters with its space, the shortest password accepted; "7
    // carac" below has 7 and is refused. The blanks around the name are trimmed before it is
    // stored.
    QTest::newRow("new cashier") << "  nouvelle "
                                 << "huit car" << 201 << "";
    QTest::newRow("name taken") << "caisse1"
                                << "motdepasse" << 409 << "Le compte « caisse1 » existe déjà.";
    QTest::newRow("short password") << "court"
                                    << "7 carac" << 422 << "Le mot de passe doit contenir au moins 8 caractères.";
    const QString badName = QStringLiteral("Identifiant invalide : 2 à 64 caractères, sans caractère de contrôle.");
    QTest::newRow("empty name") << ""
                                << "motdepasse" << 422 << badName;
    // The tab stands between two letters, so trimming does not remove it and the check on control
    // characters has to catch it.
    QTest::newRow("control character in the name") << "a\tb"
                                                   << "motdepasse" << 422 << badName;
    // Counted in characters: 128 bytes in UTF-8, and still a name to log in with.
    QTest::newRow("64 accented characters") << QString(64, QChar(0xE9)) << "motdepasse" << 201 << "";
    // One character above the limit of 64. With the accented row before it, this fixes the
    // boundary from both sides.
    QTest::newRow("65 characters") << QString(65, QLatin1Char('x')) << "motdepasse" << 422 << badName;
}

void TestSandboxAccess::createCashier()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, detail);

    const auto reply = m_owner->post("/api/v1/accounts/users",
                                     Json{{"username", username.toStdString()},
                                          {"password", password.toStdString()},
                                          {"can_edit_cash_movements", true}});
    QCOMPARE(reply.status, status);
    // detail() is empty when the reply has no such text, so the same comparison serves for
    // accepted accounts, whose rows expect an empty sentence.
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    if (status != 201)
        return;
    QCOMPARE(reply.body["item"]["username"], Json(username.trimmed().toStdString()));
    QCOMPARE(reply.body["item"]["active"], Json(true));
    QCOMPARE(reply.body["item"]["can_edit_cash_movements"], Json(true));
    // A separate client logs in so that the owner's token plays no part. Success here shows that
    // the account was really stored, under the trimmed name, with the password and the right it
    // was given.
    SandboxClient newcomer(m_sandbox->baseUrl());
    const auto login =
        newcomer.post("/api/v1/auth/login",
                      Json{{"username", username.trimmed().toStdString()}, {"password", password.toStdString()}});
    QCOMPARE(login.status, 200);
    QCOMPARE(login.body["can_edit_cash_movements"], Json(true));
}

void TestSandboxAccess::passwordChangeEndsSessions()
{
    SandboxClient cashier(m_sandbox->baseUrl());
    QVERIFY(cashier.loginAs("caisse2"));
    // "court" has 5 characters and is below the minimum of 8 that also applies to new accounts, so
    // a change of password follows the same rule as a creation.
    QCOMPARE(m_owner->post("/api/v1/accounts/users/caisse2", Json{{"password", "court"}}).status, 422);
    QCOMPARE(m_owner->post("/api/v1/accounts/users/caisse2", Json{{"password", "nouveau secret"}}).status, 200);

    // The token obtained before the change no longer works, although the cashier did nothing. The
    // old password is refused as well, and only the new one opens a session.
    QCOMPARE(cashier.get("/api/v1/caisse/meta").status, 401);
    QVERIFY(!cashier.loginAs("caisse2"));
    const auto login =
        cashier.post("/api/v1/auth/login", Json{{"username", "caisse2"}, {"password", "nouveau secret"}});
    QCOMPARE(login.status, 200);

    // The route manages cashier accounts only, so the owner's own name is answered as not found
    // even though that account exists.
    const auto notCashier = m_owner->post("/api/v1/accounts/users/patron", Json{{"password", "nouveau secret"}});
    QCOMPARE(notCashier.status, 404);
    QCOMPARE(notCashier.detail(), std::string("Compte caissier introuvable."));
}

void TestSandboxAccess::disabledAccountIsLockedOut()
{
    SandboxClient cashier(m_sandbox->baseUrl());
    QVERIFY(cashier.loginAs("caisse1"));
    QCOMPARE(m_owner->post("/api/v1/accounts/users/caisse1", Json{{"active", false}}).status, 200);
    // Disabling takes effect on the session already open, not just on the next login: the cash
    // route answers 401 for the old token, while a new login with the right password gets 403.
    QCOMPARE(cashier.get("/api/v1/caisse/meta").status, 401);
    const auto login =
        cashier.post("/api/v1/auth/login",
                     Json{{"username", "caisse1"}, {"password", SandboxProcess::demoPassword().toStdString()}});
    QCOMPARE(login.status, 403);

    // The account is enabled again because the next test logs in as caisse1. The login also shows
    // that the password outlived the period in which the account was disabled.
    QCOMPARE(m_owner->post("/api/v1/accounts/users/caisse1", Json{{"active", true}}).status, 200);
    QVERIFY(cashier.loginAs("caisse1"));
}

void TestSandboxAccess::correctionRightFollowsTheSwitch()
{
    SandboxClient cashier(m_sandbox->baseUrl());
    QVERIFY(cashier.loginAs("caisse1"));
    // The starting value has to be true, otherwise the switch below would prove nothing.
    QCOMPARE(cashier.get("/api/v1/caisse/meta").body["can_edit_cash_movements"], Json(true));
    const auto changed = m_owner->post("/api/v1/accounts/users/caisse1", Json{{"can_edit_cash_movements", false}});
    QCOMPARE(changed.status, 200);
    QCOMPARE(changed.body["item"]["can_edit_cash_movements"], Json(false));
    // The cashier's client has not logged in again: the right is read from the account at each
    // request, so a change reaches sessions that are already open.
    QCOMPARE(cashier.get("/api/v1/caisse/meta").body["can_edit_cash_movements"], Json(false));
    // An object that names nothing to change is refused with 422 instead of being accepted as a
    // change without effect.
    QCOMPARE(m_owner->post("/api/v1/accounts/users/caisse1", Json::object()).status, 422);
}

// The tests use no widgets, so this entry point creates a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestSandboxAccess)
#include "test_sandbox_access.moc"
