// Day closings and the owner's management of cashier accounts through HTTP:
// counted amounts that do not read, the closings list, passwords kept as typed
// and counted in characters, and account names that must travel escaped as one
// segment of the address.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QDate>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace ledravine;

namespace {

// The local date one day back, in ISO form: a run on 1 March 2023 gives "2023-02-28". The closing
// cases all work on this one day.
std::string yesterday()
{
    return QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString();
}

// Serves both as the address for listing and creating accounts and, with "/" and a name appended,
// as the address of a single account.
const std::string accountsPath = "/api/v1/accounts/users";
// Fourteen characters, so it passes the minimum of eight. Accounts start from it where their
// password is not itself under test, so a later login with it tells whether a change took effect.
const std::string firstPassword = "premier secret";

}  // namespace

// One server process serves every case, so what a case writes stays for the ones after it. Qt Test
// runs the slots in declaration order, and data rows create accounts under names no other row
// uses; a new row needs names of its own, or its creation would be answered 409.
class TestSandboxClosingsAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void unreadableCountedAmount_data();
    void unreadableCountedAmount();
    // Must stay after unreadableCountedAmount, which checks that yesterday has no closing yet;
    // this case records one.
    void closingIsListed();
    void passwordAsTyped_data();
    void passwordAsTyped();
    void nameAsOneSegment_data();
    void nameAsOneSegment();
    void namesDifferingInCaseAreOneAccount();

private:
    SandboxReply login(const std::string& username, const std::string& password);
    SandboxReply create(const std::string& username, const std::string& password);
    // The account as the owner's list shows it; null when it is not listed.
    Json listed(const std::string& username);

    // Declared before the clients, so it is destroyed after them: members go in reverse order.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_owner;
    std::unique_ptr<SandboxClient> m_cashier;
};

// A failure here makes Qt Test skip the remaining cases, so they can use the three pointers
// without checking them.
void TestSandboxClosingsAccounts::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_owner = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    m_cashier = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_owner->loginAs("patron"));
    QVERIFY(m_cashier->loginAs("caisse2"));
}

// Uses a new client for each attempt, so trying a password never touches the sessions held by
// m_owner and m_cashier. It returns the reply unchecked because QCOMPARE leaves a function with a
// plain return, which only a void function allows; the callers compare.
SandboxReply TestSandboxClosingsAccounts::login(const std::string& username, const std::string& password)
{
    SandboxClient anonymous(m_sandbox->baseUrl());
    return anonymous.post("/api/v1/auth/login", Json{{"username", username}, {"password", password}});
}

// Created by the owner with the cash movement right off, the value nameAsOneSegment later expects
// to find unchanged on the decoys.
SandboxReply TestSandboxClosingsAccounts::create(const std::string& username, const std::string& password)
{
    return m_owner->post(accountsPath,
                         Json{{"username", username}, {"password", password}, {"can_edit_cash_movements", false}});
}

Json TestSandboxClosingsAccounts::listed(const std::string& username)
{
    const Json items = m_owner->get(accountsPath).body["items"];
    for (const auto& account : items) {
        // An exact comparison, case included: "CAISSE7" does not match an account listed as
        // "Caisse7", which namesDifferingInCaseAreOneAccount relies on.
        if (account["username"] == Json(username))
            return account;
    }
    // Becomes a JSON null, so callers can test it with is_null(), and comparing it with an
    // expected account fails cleanly.
    return nullptr;
}

// Values are written as JSON source, quotes included, so that one column can carry a string, a
// null or a bare number.
void TestSandboxClosingsAccounts::unreadableCountedAmount_data()
{
    // The JSON value sent as "counted_amount".
    QTest::addColumn<QByteArray>("counted");
    QTest::addColumn<QString>("detail");

    const QString unreadable = QStringLiteral("Montant compté illisible : écrivez par exemple 12345.50 ou 12 345,50.");
    const QString missing = QStringLiteral("Indiquez le montant espèces compté.");
    QTest::newRow("letters") << QByteArray(R"("douze")") << unreadable;
    QTest::newRow("two separators") << QByteArray(R"("12.345,50")") << unreadable;
    QTest::newRow("three decimals") << QByteArray(R"("12345.505")") << unreadable;
    QTest::newRow("currency sign") << QByteArray(R"("12 345,50 F")") << unreadable;
    QTest::newRow("sign at the end") << QByteArray(R"("12345.50-")") << unreadable;
    QTest::newRow("separator alone") << QByteArray(R"(",50")") << unreadable;
    // Blanks count as no amount at all: the expected message is the one for null, not the one for
    // unreadable text.
    QTest::newRow("blanks only") << QByteArray(R"("   ")") << missing;
    QTest::newRow("null") << QByteArray("null") << missing;
    QTest::newRow("a number, not the typed text")
        << QByteArray("12345.5") << "Le champ « counted_amount » doit être un texte.";
}

void TestSandboxClosingsAccounts::unreadableCountedAmount()
{
    QFETCH(QByteArray, counted);
    QFETCH(QString, detail);

    // The list is taken before the request and compared whole afterwards, so a refused amount that
    // still recorded a closing, even under another day, would be noticed.
    const auto before = m_cashier->get("/api/v1/caisse/closings").body["items"];
    const auto reply = m_cashier->post(
        "/api/v1/caisse/closings", Json{{"day", yesterday()}, {"counted_amount", Json::parse(counted.toStdString())}});
    QCOMPARE(reply.status, 422);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    QVERIFY(m_cashier->get("/api/v1/caisse/summary", {{"day", yesterday()}}).body["closing"].is_null());
    QCOMPARE(m_cashier->get("/api/v1/caisse/closings").body["items"], before);
}

void TestSandboxClosingsAccounts::closingIsListed()
{
    // Read before the closing is posted, since it is the balance the closing must have been
    // measured against. With a balance of 1200000 cents, the count of 1234550 gives a difference
    // of 34550: positive when more was counted than expected.
    const std::int64_t expected =
        m_cashier->get("/api/v1/caisse/summary", {{"day", yesterday()}}).body["balance_cents"].get<std::int64_t>();
    // The form the closing dialog fills in: units, a decimal point, two decimals.
    const auto closed =
        m_cashier->post("/api/v1/caisse/closings", Json{{"day", yesterday()}, {"counted_amount", "12345.50"}});
    QCOMPARE(closed.status, 201);

    const Json items = m_cashier->get("/api/v1/caisse/closings").body["items"];
    // Has to come before items[0]: indexing an empty constant array is not checked.
    QVERIFY(!items.empty());
    const Json& newest = items[0];
    QCOMPARE(newest["day"], Json(yesterday()));
    QCOMPARE(newest["counted_cents"], Json(1234550));
    QCOMPARE(newest["expected_cents"], Json(expected));
    QCOMPARE(newest["difference_cents"], Json(1234550 - expected));
    // The day's summary must carry the very same object as the list, field for field.
    QCOMPARE(m_cashier->get("/api/v1/caisse/summary", {{"day", yesterday()}}).body["closing"], newest);
}

void TestSandboxClosingsAccounts::passwordAsTyped_data()
{
    // "create" adds the account with the password; "change" gives it to an
    // account made beforehand.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    const QString tooShort = QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.");
    // Seven characters, nine bytes in UTF-8: the length is counted in characters.
    const QString sevenAccented = QStringLiteral("été2024");
    // Eight characters, ten bytes in UTF-8: accepted, so the minimum itself is allowed.
    const QString eightAccented = QStringLiteral("éléphant");
    QTest::newRow("create, seven accented characters") << "create"
                                                       << "pw-create-7" << sevenAccented << 422 << tooShort;
    QTest::newRow("change, seven accented characters") << "change"
                                                       << "pw-change-7" << sevenAccented << 422 << tooShort;
    QTest::newRow("create, eight accented characters") << "create"
                                                       << "pw-create-8" << eightAccented << 201 << "";
    QTest::newRow("change, eight accented characters") << "change"
                                                       << "pw-change-8" << eightAccented << 200 << "";
    QTest::newRow("create, blanks around") << "create"
                                           << "pw-create-blanks"
                                           << "  mot de passe  " << 201 << "";
    // Nine characters as typed but seven once trimmed, so a server that trimmed before counting
    // would answer 422 here instead of 200.
    QTest::newRow("change, blanks around") << "change"
                                           << "pw-change-blanks"
                                           << " secret1 " << 200 << "";
}

void TestSandboxClosingsAccounts::passwordAsTyped()
{
    QFETCH(QString, operation);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, detail);

    const std::string name = username.toStdString();
    const std::string typed = password.toStdString();
    const bool change = operation == QLatin1String("change");
    // The change rows need an existing account. Its first password differs from the typed one, so
    // the logins below can tell which of the two is in force.
    if (change)
        QCOMPARE(create(name, firstPassword).status, 201);
    const auto reply =
        change ? m_owner->post(accountsPath + "/" + name, Json{{"password", typed}}) : create(name, typed);
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);

    // After a refusal the typed password must not open the account. The first one still does for
    // "change", where the account kept it, but gets 401 for "create", where no account was made.
    if (reply.status >= 400) {
        QCOMPARE(login(name, typed).status, 401);
        QCOMPARE(login(name, firstPassword).status, change ? 200 : 401);
        return;
    }
    QCOMPARE(login(name, typed).status, 200);
    // Only the rows with blanks around get here: the trimmed form must be refused, or the blanks
    // were not kept as part of the password.
    if (password.trimmed() != password)
        QCOMPARE(login(name, password.trimmed().toStdString()).status, 401);
}

void TestSandboxClosingsAccounts::nameAsOneSegment_data()
{
    QTest::addColumn<QString>("username");
    // Accounts whose names the target's could be mistaken for.
    QTest::addColumn<QStringList>("decoys");
    // The last segment of the address, as sent.
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("status");

    // Encodes the name's UTF-8 bytes, "/" and "%" included: "ab/cd" becomes "ab%2Fcd" and "Hélène"
    // becomes "H%C3%A9l%C3%A8ne".
    const auto escaped = [](const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); };
    const auto row = [&](const char* tag, const QString& name, const QStringList& decoys) {
        QTest::newRow(tag) << name << decoys << escaped(name) << 200;
    };
    row("slash", "ab/cd", {"ab", "cd"});
    row("question mark", "qui?", {"qui"});
    row("hash", "caisse #3", {"caisse", "caisse 3"});
    row("percent", "100%", {"100"});
    // Sent as "50%252F". Decoded once it is the name itself; decoded twice it would be "50/",
    // which is why that decoy exists.
    row("percent escape in the name", "50%2F", {"50/", "50"});
    // A space travels as "%20". The decoy with a plus sign covers the form encoding in which "+"
    // stands for a space.
    row("spaces", "Marie Claire", {"Marie", "Claire", "Marie+Claire"});
    row("accents", "Hélène", {"Helene"});
    // Sent raw, the slash splits the name into two segments, so the address names no account; "ef"
    // and "gh" must stay untouched.
    QTest::newRow("slash sent unescaped") << "ef/gh" << QStringList{"ef", "gh"} << "ef/gh" << 404;
    // A "%" without two hexadecimal digits after it is no valid escape, and the expected answer is
    // 404 rather than a change to "75%" or "75".
    QTest::newRow("percent sent unescaped") << "75%" << QStringList{"75"} << "75%" << 404;
}

void TestSandboxClosingsAccounts::nameAsOneSegment()
{
    QFETCH(QString, username);
    QFETCH(QStringList, decoys);
    QFETCH(QString, segment);
    QFETCH(int, status);

    const std::string name = username.toStdString();
    // The decoys are created first and the target last, so all of them exist before any address is
    // tried.
    const QStringList accounts = QStringList(decoys) << username;
    for (const QString& account : accounts) {
        const auto created = create(account.toStdString(), firstPassword);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.body["item"]["username"], Json(account.toStdString()));
    }

    const std::string path = accountsPath + "/" + segment.toStdString();
    const auto changed = m_owner->post(path, Json{{"password", "second secret"}});
    QCOMPARE(changed.status, status);
    if (status != 200) {
        QCOMPARE(changed.detail(), std::string("Ressource introuvable."));
        // The first password still opens the account, so the 404 came without any change to it.
        QCOMPARE(login(name, firstPassword).status, 200);
    } else {
        QCOMPARE(changed.body["item"]["username"], Json(name));
        // The three changes go out as separate requests, each with a single field. The final
        // comparison expects "active" still false after the right is granted, so a request must
        // leave the fields it omits as they were.
        const auto disabled = m_owner->post(path, Json{{"active", false}});
        QCOMPARE(disabled.status, 200);
        QCOMPARE(disabled.body["item"]["username"], Json(name));
        const auto granted = m_owner->post(path, Json{{"can_edit_cash_movements", true}});
        QCOMPARE(granted.status, 200);
        QCOMPARE(granted.body["item"],
                 (Json{{"username", name}, {"active", false}, {"can_edit_cash_movements", true}}));
        QCOMPARE(listed(name), granted.body["item"]);
        // Disabled is only told to the holder of the right password: the new one.
        const auto refused = login(name, "second secret");
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.detail(), std::string("Ce compte est désactivé. Contactez le responsable de la caisse."));
    }

    // Runs for the 404 rows as well. A change that reached a decoy would show in its listed fields
    // or, for the password, in the login with the first one.
    for (const QString& decoy : decoys) {
        const std::string other = decoy.toStdString();
        QCOMPARE(listed(other), (Json{{"username", other}, {"active", true}, {"can_edit_cash_movements", false}}));
        QCOMPARE(login(other, firstPassword).status, 200);
    }
}

// Two names a person cannot tell apart are one account.
void TestSandboxClosingsAccounts::namesDifferingInCaseAreOneAccount()
{
    QCOMPARE(create("Caisse7", firstPassword).status, 201);
    const auto again = create("CAISSE7", firstPassword);
    QCOMPARE(again.status, 409);
    // The message quotes the name as first registered, not as typed in the refused request.
    QCOMPARE(again.detail(), std::string("Le compte « Caisse7 » existe déjà."));
    // The owner's own name is taken too, although that account was not made through this address
    // by the test.
    const auto owner = create("PATRON", firstPassword);
    QCOMPARE(owner.status, 409);
    QCOMPARE(owner.detail(), std::string("Le compte « patron » existe déjà."));
    QVERIFY(listed("CAISSE7").is_null());
}

// Runs the cases under a QCoreApplication, with no graphical platform needed.
QTEST_GUILESS_MAIN(TestSandboxClosingsAccounts)
#include "test_sandbox_closings_accounts.moc"
