/*
 * Checks how a CashApi takes up a session from a preferences file, changes it from the server's
 * meta answer and drops it at logout. The tests fill a new store file, through QSettings or
 * PreferencesStore, then build an api over it, wait for its restore and read its getters. Building
 * a second api over the same file plays the part of a restart. The store files are separate, but
 * the key that seals tokens is one file in the user's data folder, shared by the whole run, so the
 * tests that alter it seal a value first and expect it whole again afterwards.
 */
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/preferences_store.h"
#include "cash_api/session_keys.h"
#include "platform/secret_protection.h"
#include "support/local_http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

#include <sys/stat.h>

using namespace ledravine;
namespace http = testsupport;

using Entries = QList<std::pair<QString, QVariant>>;
// The macro takes a single argument, so a pair type with a comma in it has to pass through the
// alias. The declaration lets the list be a test data column.
Q_DECLARE_METATYPE(Entries)

// The stored session: what restore reads, what logout removes, what the meta
// answer changes, and how tokens are kept on disk.
class TestSession final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Goes up with each path handed out and is not reset between tests, so two data rows do not
    // meet in the same store file.
    int m_files = 0;

    // Gives a path only and creates nothing: an api restored over it straight away sees an empty
    // store. The first path is store-1.ini.
    QString newStoreFile() { return m_folder.filePath(QStringLiteral("store-%1.ini").arg(++m_files)); }

    // Opens a new store and a new api at each call, so nothing carries over in the objects from an
    // earlier call on the same file. The cloud address is what baseUrl gives when the file holds
    // no ledravine_base.
    std::unique_ptr<CashApi> restoredApi(const QString& file,
                                         const QString& cloud = QStringLiteral("https://cloud.example"))
    {
        auto api = std::make_unique<CashApi>(CashApi::Options{cloud, {}, std::make_shared<PreferencesStore>(file)});
        testsupport::waitFor(api->restore());
        return api;
    }

    // The key's place is spelled out here on its own account, so moving or renaming the key in the
    // platform code makes these tests fail until this path follows.
    static QString keyFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/LEDRAVINE");
    }
    static QString keyFile() { return keyFolder() + QStringLiteral("/session.key"); }
    // Gives -1 when the path cannot be read, which equals no real mode, so a missing file fails
    // the comparison. The mask drops the file type and keeps the setuid, setgid and sticky bits,
    // so 0700 matches only when none of those is set either.
    static int modeOf(const QString& path)
    {
        // The struct keyword is needed, because stat also names the function called below.
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }

private Q_SLOTS:
    // A failure here makes Qt Test leave out the other tests, which all would lack a folder for
    // their store files.
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void restore_data()
    {
        QTest::addColumn<Entries>("stored");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("lanActive");

        // With nothing stored the user counts as owner, and so may edit: both rights start as
        // granted.
        QTest::newRow("fresh installation") << Entries{} << "https://cloud.example"
                                            << "" << true << true << false;
        // Once the owner flag is false, a missing edit key means no right, unlike the fresh
        // installation above.
        QTest::newRow("owner false, no edit key") << Entries{{"ledravine_owner", false}} << "https://cloud.example"
                                                  << "" << false << false << false;
        QTest::newRow("owner false, edit right")
            << Entries{{"ledravine_owner", false}, {"ledravine_can_edit_movements", true}} << "https://cloud.example"
            << "" << false << true << false;
        // Ownership wins over a stored refusal: canEditMovements is true although its key says
        // false.
        QTest::newRow("owner ignores the edit key")
            << Entries{{"ledravine_owner", true}, {"ledravine_can_edit_movements", false}} << "https://cloud.example"
            << "" << true << true << false;
        // The token has no protection marker and is taken as it stands. The stored address
        // replaces the one given in the options.
        QTest::newRow("stored base and plain token")
            << Entries{{"ledravine_base", "https://caisse.example:8443"}, {"ledravine_token", "plain-token"}}
            << "https://caisse.example:8443"
            << "plain-token" << true << true << false;
        // The bridge needs both its address and its token. With the address alone lanActive stays
        // false, and the next row adds the token to turn it on.
        QTest::newRow("bridge address without token")
            << Entries{{"ledravine_lan_base", "http://10.0.0.5:8120"}} << "https://cloud.example"
            << "" << true << true << false;
        QTest::newRow("bridge address and token")
            << Entries{{"ledravine_lan_base", "http://10.0.0.5:8120"}, {"ledravine_lan_token", "lan"}}
            << "https://cloud.example"
            << "" << true << true << true;
    }

    void restore()
    {
        QFETCH(Entries, stored);
        QFETCH(QString, baseUrl);
        QFETCH(QString, token);
        QFETCH(bool, owner);
        QFETCH(bool, canEdit);
        QFETCH(bool, lanActive);

        const QString file = newStoreFile();
        {
            // The inner block ends the QSettings before the api opens the file, because its
            // destructor is what writes pending values out.
            QSettings settings(file, QSettings::IniFormat);
            for (const auto& [key, value] : stored)
                settings.setValue(key, value);
        }
        const auto api = restoredApi(file);
        QCOMPARE(api->baseUrl(), baseUrl);
        QCOMPARE(api->token(), token);
        QCOMPARE(api->accountOwner(), owner);
        QCOMPARE(api->canEditMovements(), canEdit);
        QCOMPARE(api->lanActive(), lanActive);
        // No row stores a locked day or company details, and a restore leaves both empty.
        QVERIFY(api->lockedUntil().isEmpty());
        QVERIFY(api->companyInfo().empty());
    }

    void logoutKeepsAddressUserAndRights()
    {
        const QString file = newStoreFile();
        {
            // Fills every key the logout has to sort out: two sealed tokens and the bridge's
            // address and label on one side, the cloud address, user name, company and rights on
            // the other. The store is closed before the api reads the file.
            PreferencesStore store(file);
            store.setText(QStringLiteral("ledravine_base"), QStringLiteral("https://caisse.example"));
            store.setSecret(QStringLiteral("ledravine_token"), QStringLiteral("cloud"));
            store.setText(QStringLiteral("ledravine_lan_base"), QStringLiteral("http://127.0.0.1:8120"));
            store.setSecret(QStringLiteral("ledravine_lan_token"), QStringLiteral("lan"));
            store.setText(QStringLiteral("ledravine_lan_label"), QStringLiteral("Boutique · SRV"));
            store.setText(QStringLiteral("ledravine_username"), QStringLiteral("awa"));
            store.setText(QStringLiteral("ledravine_company"), QStringLiteral("Boutique"));
            store.setFlag(QStringLiteral("ledravine_owner"), false);
            store.setFlag(QStringLiteral("ledravine_can_edit_movements"), true);
        }
        const auto api = restoredApi(file);
        // Checked before the logout, so that the empty values after it show a removal and not a
        // restore that failed.
        QCOMPARE(api->token(), QStringLiteral("cloud"));
        QVERIFY(api->lanActive());
        testsupport::waitFor(api->logout());
        QVERIFY(api->token().isEmpty());
        QVERIFY(!api->lanActive());
        QVERIFY(api->lanBaseUrl().isEmpty() && api->lanToken().isEmpty() && api->lanLabel().isEmpty());
        QCOMPARE(api->username(), QStringLiteral("awa"));

        // Reads the file without the api, which tells a removed key from one left behind with an
        // empty value.
        QSettings settings(file, QSettings::IniFormat);
        QStringList keys = settings.allKeys();
        // Sorted so that the comparison does not hang on the order in which the keys are listed.
        // The expected list is alphabetical and has to stay so when a key is added.
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{"ledravine_base", "ledravine_can_edit_movements", "ledravine_company", "ledravine_owner",
                              "ledravine_username"}));
        // A second restore shows that what was kept can still be used: the rights come back as
        // stored, not as the owner default of an empty store.
        const auto again = restoredApi(file);
        QCOMPARE(again->baseUrl(), QStringLiteral("https://caisse.example"));
        QVERIFY(!again->accountOwner());
        QVERIFY(again->canEditMovements());
    }

    void isDayClosed_data()
    {
        QTest::addColumn<QString>("lockedUntil");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("closed");
        // The lock includes its own day: with 2024-05-31 locked, that day and 2024-05-30 are
        // closed and 2024-06-01 is open. Blanks around the day do not count.
        QTest::newRow("the locked day, with blanks") << "2024-05-31"
                                                     << "  2024-05-31 " << true;
        QTest::newRow("the day before") << "2024-05-31"
                                        << "2024-05-30" << true;
        QTest::newRow("the day after") << "2024-05-31"
                                       << "2024-06-01" << false;
        // An empty day needs its own answer. Compared as text it would sort before any date and
        // pass for closed.
        QTest::newRow("empty day") << "2024-05-31"
                                   << "" << false;
        QTest::newRow("blank day") << "2024-05-31"
                                   << "   " << false;
        // Without a lock even a very old day is open.
        QTest::newRow("nothing locked") << ""
                                        << "2000-01-01" << false;
    }

    void isDayClosed()
    {
        QFETCH(QString, lockedUntil);
        QFETCH(QString, day);
        QFETCH(bool, closed);
        // No restore and no server here: the lock is put in directly, and isDayClosed answers from
        // it at once.
        CashApi api(CashApi::Options{QStringLiteral("https://cloud.example"),
                                     {},
                                     std::make_shared<PreferencesStore>(newStoreFile())});
        api.adoptLockedUntil(lockedUntil);
        QCOMPARE(api.isDayClosed(day), closed);
    }

    void refreshSageCompany_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QByteArray>("companyInfo");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("lockedUntil");

        // A user who is not the owner gains the right from the answer, and the company object is
        // kept with its number still a number.
        QTest::newRow("full answer")
            << false
            << QByteArray(
                   R"({"societe":{"raison":"Boutique","capital":1000},"can_edit_cash_movements":true,"locked_until":"2024-05-31"})")
            << QByteArray(R"({"raison":"Boutique","capital":1000})") << true << "2024-05-31";
        // The right needs a JSON true: the text "true" here and the number 1 in the next row both
        // count as no. A null locked_until and a missing one both end as an empty lock.
        QTest::newRow("no societe clears it, right as text is false")
            << false << QByteArray(R"({"can_edit_cash_movements":"true","locked_until":null})") << QByteArray("{}")
            << false << "";
        QTest::newRow("societe as text") << false << QByteArray(R"({"societe":"Boutique","can_edit_cash_movements":1})")
                                         << QByteArray("{}") << false << "";
        // The owner's right does not depend on the server: a false in the answer leaves
        // canEditMovements true.
        QTest::newRow("owner keeps the right")
            << true << QByteArray(R"({"can_edit_cash_movements":false})") << QByteArray("{}") << true << "";
    }

    void refreshSageCompany()
    {
        QFETCH(bool, owner);
        QFETCH(QByteArray, meta);
        QFETCH(QByteArray, companyInfo);
        QFETCH(bool, canEdit);
        QFETCH(QString, lockedUntil);

        http::LocalHttpServer cloud;
        QVERIFY(cloud.listen());
        cloud.route("GET", QStringLiteral("/api/v1/caisse/meta"), http::HttpReply::json(200, meta));
        const QString file = newStoreFile();
        {
            PreferencesStore store(file);
            store.setText(QStringLiteral("ledravine_base"), cloud.baseUrl());
            // Stored as plain text, without sealing, which a restore accepts, so this test does
            // not depend on the protection key.
            store.setText(QStringLiteral("ledravine_token"), QStringLiteral("t"));
            store.setFlag(QStringLiteral("ledravine_owner"), owner);
        }
        const auto api = restoredApi(file);
        // Puts in an older lock, so that the rows expecting an empty one prove that the answer
        // removes it.
        api->adoptLockedUntil(QStringLiteral("2020-01-01"));
        const JsonObject answer = testsupport::waitFor(api->refreshSageCompany());
        // Both sides go through a parse and a dump, so spacing in the served text does not matter.
        // The refresh hands back the whole answer, with the fields it does not keep.
        QCOMPARE(answer.dump(), Json::parse(meta).dump());
        QCOMPARE(api->companyInfo().dump(), Json::parse(companyInfo).dump());
        QCOMPARE(api->canEditMovements(), canEdit);
        QCOMPARE(api->accountOwner(), owner);
        QCOMPARE(api->lockedUntil(), lockedUntil);
    }

    void failedRefreshChangesNothing()
    {
        http::LocalHttpServer cloud;
        QVERIFY(cloud.listen());
        cloud.route("GET", QStringLiteral("/api/v1/caisse/meta"),
                    http::HttpReply::json(200, R"({"societe":{"raison":"A"},"locked_until":"2024-01-31"})"));
        const QString file = newStoreFile();
        {
            PreferencesStore store(file);
            store.setText(QStringLiteral("ledravine_base"), cloud.baseUrl());
            store.setText(QStringLiteral("ledravine_token"), QStringLiteral("t"));
            store.setFlag(QStringLiteral("ledravine_owner"), false);
        }
        const auto api = restoredApi(file);
        // The first refresh succeeds and fills in the company and the lock. Without it the checks
        // at the end would compare empty with empty.
        testsupport::waitFor(api->refreshSageCompany());
        // Replaces the reply of the same path, so the second refresh meets the 503.
        cloud.route("GET", QStringLiteral("/api/v1/caisse/meta"),
                    http::HttpReply::json(503, R"({"detail":"Indisponible"})"));
        try {
            testsupport::waitFor(api->refreshSageCompany());
            // Reached only when nothing was thrown. The error that is expected carries the detail
            // field of the reply as its message.
            QFAIL("the refresh should have failed");
        } catch (const CashError& error) {
            QCOMPARE(error.message(), QStringLiteral("Indisponible"));
        }
        QCOMPARE(api->companyInfo().dump(), std::string(R"({"raison":"A"})"));
        QCOMPARE(api->lockedUntil(), QStringLiteral("2024-01-31"));
    }

    void tokensAreProtectedOnDisk()
    {
        const QString file = newStoreFile();
        // The last letter is outside ASCII, so the round trip also covers the text encoding.
        const QString secret = QStringLiteral("s3cr3t-bearer-ÿ");
        // The store is a temporary and is gone at the end of the statement, before the file is
        // opened below.
        PreferencesStore(file).setSecret(QStringLiteral("ledravine_token"), secret);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray content = raw.readAll();
        // Looks for the ASCII part only, so the result does not depend on how an ini file writes
        // the last letter.
        QVERIFY(!content.contains("s3cr3t"));
        QVERIFY(content.contains(platform::kProtectedPrefix));
        QCOMPARE(restoredApi(file)->token(), secret);
    }

    void protectedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        const QString prefix = QString::fromLatin1(platform::kProtectedPrefix);
        // Sealed with the key on disk at this moment. Qt Test runs a data function right before
        // its test, so the key is still the same when the rows are read.
        const QString sealed = *platform::protectSecret(QStringLiteral("abc"));
        QString tampered = sealed;
        const qsizetype inCipher = prefix.size() + 20;
        // An A becomes a B and any other character an A, so the text always changes yet stays
        // within the base64 alphabet. The value can still be decoded, and it is the seal that has
        // to refuse it.
        tampered[inCipher] = tampered[inCipher] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("round trip") << sealed << "abc";
        QTest::newRow("plain value unchanged") << "plain-token"
                                               << "plain-token";
        // A marked value that cannot be opened reads as an empty string, not as the sealed text,
        // which would otherwise go out as a token. Values without the marker pass unchanged.
        QTest::newRow("tampered value reads empty") << tampered << "";
        QTest::newRow("garbage after the marker reads empty") << prefix + QStringLiteral("!!not base64!!") << "";
        // Valid base64, but it decodes to three bytes only, so this row reaches the length check
        // and not the decoding error above.
        QTest::newRow("too short reads empty") << prefix + QStringLiteral("AAAA") << "";
    }

    void protectedValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QCOMPARE(platform::unprotectSecret(stored), read);
    }

    // Modes loosened by hand are put back when the key is next used, and the
    // session still opens.
    void protectionKeyModesArePutBack_data()
    {
        // The first two rows loosen both the folder and the key, the last two one of them each, so
        // that neither repair can hide the lack of the other.
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("keyMode");
        QTest::newRow("key 644, folder 755") << 0755 << 0644;
        QTest::newRow("key 666, folder 777") << 0777 << 0666;
        QTest::newRow("key 640 only") << 0700 << 0640;
        QTest::newRow("folder 711 only") << 0711 << 0600;
    }

    void protectionKeyModesArePutBack()
    {
        QFETCH(int, folderMode);
        QFETCH(int, keyMode);
        const QString file = newStoreFile();
        // Sealing makes sure that the key and its folder exist before their modes are changed.
        PreferencesStore(file).setSecret(Keys::token, QStringLiteral("bearer"));
        QVERIFY(::chmod(QFile::encodeName(keyFolder()).constData(), mode_t(folderMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(keyFile()).constData(), mode_t(keyMode)) == 0);

        // Restoring has to open the sealed token and so uses the key, which is the moment the
        // modes are put right.
        const auto api = restoredApi(file);
        QCOMPARE(api->token(), QStringLiteral("bearer"));
        // Putting modes back is silent: the notice is for a session that was lost.
        QVERIFY(api->takeRestoreNotice().isEmpty());
        QCOMPARE(modeOf(keyFolder()), 0700);
        QCOMPARE(modeOf(keyFile()), 0600);
    }

    // A key cut short cannot open what it sealed: the tokens go, the user is
    // told once, and the next login is remembered again under a new key.
    void unreadableKeyIsReplaced_data()
    {
        // A whole key has 32 bytes. A part of one and an empty file are treated alike.
        QTest::addColumn<int>("keptBytes");
        QTest::newRow("truncated") << 10;
        QTest::newRow("empty") << 0;
    }

    void unreadableKeyIsReplaced()
    {
        QFETCH(int, keptBytes);
        const QString file = newStoreFile();
        {
            PreferencesStore store(file);
            store.setSecret(Keys::token, QStringLiteral("cloud"));
            store.setSecret(Keys::lanToken, QStringLiteral("bridge"));
            store.setText(Keys::lanBase, QStringLiteral("http://10.0.0.5:8120"));
        }
        // The same process sealed the tokens and now restores them, so the damage shows only if
        // the key is read from disk again.
        QVERIFY(QFile::resize(keyFile(), keptBytes));

        const auto api = restoredApi(file);
        QVERIFY(api->token().isEmpty());
        // The bridge address is still stored, but without its token the bridge is not active.
        QVERIFY(!api->lanActive());
        // Taking the notice also clears it, so the next call gives an empty text.
        QCOMPARE(api->takeRestoreNotice(),
                 QStringLiteral("La session enregistrée n’a pas pu être relue : reconnectez-vous."));
        QVERIFY(api->takeRestoreNotice().isEmpty());
        QSettings raw(file, QSettings::IniFormat);
        // Both sealed values leave the file. That is what keeps the next restore quiet, since it
        // finds nothing it cannot open.
        QVERIFY(!raw.contains(Keys::token));
        QVERIFY(!raw.contains(Keys::lanToken));
        QVERIFY2(restoredApi(file)->takeRestoreNotice().isEmpty(), "said once, not at every start");

        // Sealing again must leave a full key behind, private to the user. Values sealed under the
        // old key stay unreadable, so no test may count on a value sealed before this one.
        PreferencesStore(file).setSecret(Keys::token, QStringLiteral("after"));
        QCOMPARE(restoredApi(file)->token(), QStringLiteral("after"));
        QCOMPARE(QFileInfo(keyFile()).size(), 32);
        QCOMPARE(modeOf(keyFile()), 0600);
    }

    void protectionKeyIsPrivateToTheUser()
    {
        // Seals something first, so that the key exists even when this test is run alone.
        QVERIFY(platform::protectSecret(QStringLiteral("x")));
        QVERIFY2(QFile::exists(keyFile()), qPrintable(keyFile()));
        // Qt reports the owner and the current user as separate flags, so both are masked out.
        // What is left would be a right to run the file or a right of the group or of others, and
        // must be nothing.
        QCOMPARE(QFile::permissions(keyFile())
                     & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
    }
};

// A core application without a GUI is enough: the tests need an event loop for the coroutines and
// the local server, but no window.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
