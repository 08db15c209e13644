/*
 * Clicks and types through the real windows against one sandbox server that the whole class
 * shares. Slots run in the order they are declared, and what one leaves on the server is there for
 * the next, so the order matters: yesterday is closed before today. Each slot logs in with its own
 * session, builds a CashHome on it and brings it to the reports section with showReports(). Since
 * answers come over the network, results are polled with a time limit rather than read at once.
 */
#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/preferences_store.h"
#include "home/cash_home.h"
#include "movements/movement_form_state.h"
#include "print/print_preview.h"
#include "reports/count_dialog.h"
#include "reports/reports_view.h"
#include "sandbox_process.h"
#include "shell/cash_app.h"
#include "shell/login_page.h"
#include "shell/login_page_state.h"
#include "support/free_ports.h"
#include "support/stored_session.h"
#include "support/in_window.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_card.h"
#include "ui/snackbar.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "users/cash_users.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using testsupport::clickButton;
using testsupport::dialogTitled;
using namespace std::chrono_literals;

namespace {

}  // namespace

// The reports section, the day closing and the cashier accounts against the
// sandbox server, through the real screens.
class TestReportsSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Started once in initTestCase() and never reset between slots, so closings and accounts add
    // up over the run.
    SandboxProcess m_sandbox;
    // Numbers the settings files, so that no session finds what an earlier one stored.
    int m_files = 0;

    // The caller owns the session and must keep it longer than the CashHome that refers to it:
    // declared first, it is destroyed last.
    std::unique_ptr<CashApi> sessionOf(const QString& user)
    {
        const QString base = m_sandbox.baseUrl().toString(QUrl::StripTrailingSlash);
        CashApi::Options options;
        options.cloudBaseUrl = base;
        // Only this sandbox: a server another program left on this
        // machine's bridge port must not be attached as a bridge.
        options.discoveryScope = DiscoveryScope::loopback();
        // The query goes to a port picked as free and the probe to a closed one, so discovery
        // should find nobody, and the 300 ms window keeps that wait short.
        options.discoveryScope.queryPort = testsupport::freeUdpPort();
        options.discoveryScope.probePort = testsupport::closedTcpPort();
        options.discoveryScope.listeningWindow = 300ms;
        auto api =
            testsupport::restoredSession(m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files)), {}, options);
        testsupport::waitFor(api->login(base, user, SandboxProcess::demoPassword()));
        return api;
    }

    // Logs `user` in through the login screen; the error it shows, "" when
    // the home screen came.
    QString loginThroughTheScreen(const QString& user, const QString& password)
    {
        DiscoveryScope scope = DiscoveryScope::loopback();
        scope.queryPort = testsupport::freeUdpPort();
        scope.probePort = testsupport::closedTcpPort();
        scope.listeningWindow = 300ms;
        const QString base = m_sandbox.baseUrl().toString(QUrl::StripTrailingSlash);
        // The settings file is new, so restore() has no stored session to bring back and the frame
        // comes to the login screen.
        CashApi api(CashApi::Options{
            base,
            {},
            std::make_shared<PreferencesStore>(m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files))),
            scope});
        testsupport::waitFor(api.restore());
        CashApp frame(api);
        frame.resize(1280, 720);
        frame.show();
        // QVERIFY cannot be used here, as it returns without a value. Failures come back as texts
        // that differ from what the callers expect, and so fail their comparison.
        if (!QTest::qWaitFor([&frame] { return qobject_cast<LoginPage*>(frame.currentScreen()) != nullptr; }, 10'000))
            return QStringLiteral("no login screen");
        auto* page = qobject_cast<LoginPage*>(frame.currentScreen());
        // Typing waits until the page has finished detecting servers, so that the address entered
        // below is not mixed with a search still going on.
        if (!QTest::qWaitFor([page] { return !page->state().detecting(); }, 10'000))
            return QStringLiteral("no login screen");
        // The fields are known by their order alone: server, user, password. A field added before
        // them on the page would shift the three.
        const auto fields = page->findChildren<ui::TextField*>();
        fields.at(0)->setText(base);
        fields.at(1)->setText(user);
        fields.at(2)->setText(password);
        QTest::keyClick(fields.at(2)->lineEdit(), Qt::Key_Return);
        // Ended means either that another screen has replaced the login or that the page is idle
        // again. The screen is tested first, so the page is not touched once it has been replaced.
        const bool ended = QTest::qWaitFor(
            [&frame, page] { return !qobject_cast<LoginPage*>(frame.currentScreen()) || !page->state().busy(); },
            10'000);
        if (!ended)
            return QStringLiteral("no answer");
        if (!qobject_cast<LoginPage*>(frame.currentScreen())) {
            // Ends the session on the server before the local CashApi goes out of scope.
            testsupport::waitFor(api.logout());
            return QString();
        }
        return page->state().error();
    }

    // Shows `home` on the reports section, loaded.
    static bool showReports(CashHome& home)
    {
        home.resize(1280, 900);
        home.show();
        const auto idle = [&home] { return !home.state().loading(); };
        if (!QTest::qWaitForWindowActive(&home) || !QTest::qWaitFor(idle, 20'000))
            return false;
        home.state().select(HomeSection::Reports);
        // Choosing the section may start another load, so idleness is awaited a second time.
        return QTest::qWaitFor(idle, 20'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Applied before the first window is built. If this slot fails, QTest runs none of the
        // others.
        ui::applyTheme(*qApp);
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    // Each report card builds its report from the sandbox and shows it in
    // the preview; closing the preview ends the report.
    void reportCardsOpenTheirPreview_data()
    {
        // The position of the card in reportCards(); the row's name says which one is meant, so a
        // change in their order shows up as a wrong title.
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("stem");
        QTest::newRow("Journal de caisse") << 0 << "LEDRAVINE-journal-";
        QTest::newRow("Versements") << 1 << "LEDRAVINE-versement-";
        QTest::newRow("Dépenses") << 2 << "LEDRAVINE-depense-";
        QTest::newRow("Documents non soldés") << 3 << "LEDRAVINE-documents-non_soldee-";
        QTest::newRow("Documents soldés") << 4 << "LEDRAVINE-documents-soldee-";
    }

    void reportCardsOpenTheirPreview()
    {
        QFETCH(int, card);
        QFETCH(QString, stem);
        const auto api = sessionOf(QStringLiteral("caisse1"));
        CashHome home(*api, [] {});
        QVERIFY(showReports(home));
        const QString day = home.state().day();
        home.reportsView()->reportCards().at(card)->click();
        PrintPreview* preview = nullptr;
        // The preview appears once the report is built, hence the long limit. The assignment
        // inside the condition repeats the search at each poll and leaves the pointer ready for
        // use.
        QTRY_VERIFY_WITH_TIMEOUT((preview = home.findChild<PrintPreview*>()) != nullptr, 20'000);
        QTRY_VERIFY(preview->isVisible());
        // The day stands twice, as first and last day of the period: for 2024-06-03 the journal
        // gives "LEDRAVINE-journal-2024-06-03-2024-06-03.pdf".
        QCOMPARE(preview->title(), stem + day + QLatin1Char('-') + day + QStringLiteral(".pdf"));
        QVERIFY(preview->pageCount() >= 1);
        QVERIFY(clickButton(preview, QStringLiteral("Fermer")));
        // The bar is tested for null first, as the home may have none before its first message.
        QTRY_VERIFY(home.messageBar() && home.messageBar()->isVisible());
        QCOMPARE(home.messageBar()->message(), QStringLiteral("Opération terminée."));
    }

    // Yesterday's drawer counted note by note (3 × 10 000 and 2 × 500), its
    // total used and the day closed with it; the closing sheet then shows
    // the count. Runs before today is closed: a closed today locks
    // yesterday.
    void countCloseAndPrintTheSheet()
    {
        const auto api = sessionOf(QStringLiteral("caisse1"));
        CashHome home(*api, [] {});
        QVERIFY(showReports(home));
        // Counted back from the home's own day rather than from this machine's clock, so both
        // agree on what yesterday is.
        const QString yesterday = QDate::fromString(home.state().day(), Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        // Takes the place of the date picker and ignores the dates it is offered. A coroutine
        // lambda's captures live in the lambda, not in the coroutine, so it is kept in a variable
        // until selectDay() has ended.
        const DateChooser pickYesterday = [yesterday](QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return QDate::fromString(yesterday, Qt::ISODate);
        };
        testsupport::waitFor(home.state().selectDay(pickYesterday));
        ReportsView* view = home.reportsView();
        // The load must be over, for the right day, and the button visible: it shows that
        // yesterday is still open.
        QTRY_VERIFY_WITH_TIMEOUT(
            !home.state().loading() && home.state().day() == yesterday && view->closeButton()->isVisible(), 20'000);

        view->closeButton()->click();
        ui::Dialog* closing = nullptr;
        QTRY_VERIFY((closing = dialogTitled(home, QStringLiteral("Clôturer le ") + yesterday)) != nullptr);
        QVERIFY(clickButton(closing, QStringLiteral("Compter les billets et pièces")));
        CountDialog* count = nullptr;
        QTRY_VERIFY((count = home.findChild<CountDialog*>()) != nullptr && count->isVisible());
        // Field 0 is the 10 000 note and field 4 the 500 note: 3 × 10 000 + 2 × 500 = 31 000.
        QTest::keyClicks(count->countField(0), QStringLiteral("3"));
        QTest::keyClicks(count->countField(4), QStringLiteral("2"));
        QCOMPARE(count->totalLine()->text(), QStringLiteral("Total compté : 31 000,00 F"));
        QVERIFY(clickButton(count, QStringLiteral("Utiliser ce total")));
        // The closing dialog stayed open beneath the count and receives the total in the prefill's
        // form, with a dot and no grouping.
        auto* counted = closing->findChild<ui::TextField*>(QStringLiteral("answer"));
        QTRY_COMPARE(counted->text(), QStringLiteral("31000.00"));
        QVERIFY(clickButton(closing, QStringLiteral("Clôturer")));
        // The sheet button appears once the closing is recorded and the day reloaded; before that
        // the closed line could still be the old one.
        QTRY_VERIFY_WITH_TIMEOUT(view->sheetButton()->isVisible(), 20'000);
        QCOMPARE(view->closedLine()->text(), QStringLiteral("Journée clôturée • Compté 31 000,00 F"));

        view->sheetButton()->click();
        PrintPreview* preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = home.findChild<PrintPreview*>()) != nullptr, 20'000);
        QTRY_VERIFY(preview->isVisible());
        // A closing covers a single day, so the day stands once in the name.
        QCOMPARE(preview->title(), QStringLiteral("LEDRAVINE-cloture-") + yesterday + QStringLiteral(".pdf"));
        QCOMPARE(preview->pageCount(), 1);
        auto* document = preview->findChild<QPdfDocument*>();
        QVERIFY(document);
        // Line breaks and runs of spaces, non-breaking ones included, become single spaces. A
        // table row can then be matched as one text: label, number of notes, amount.
        const QString text = document->getAllText(0).text().simplified();
        for (const QString& expected :
             {QStringLiteral("Fiche de clôture de caisse"), QStringLiteral("Billet de 10 000 F 3 30 000,00 F"),
              QStringLiteral("Billet de 500 F 2 1 000,00 F"), QStringLiteral("31 000,00 F"),
              QStringLiteral("Le caissier"), QStringLiteral("Le responsable")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // This sentence stands in for the notes when no count is known; its absence shows that the
        // count reached the sheet.
        QVERIFY(!text.contains(QStringLiteral("Billetage non saisi sur ce poste.")));
        QVERIFY(clickButton(preview, QStringLiteral("Fermer")));
        QTRY_COMPARE(home.messageBar()->message(), QStringLiteral("Opération terminée."));
    }

    // Today closed with the prefilled amount: the block shows it, the list
    // holds it, and the day takes no more entries.
    void closeTodayWithThePrefill()
    {
        const auto api = sessionOf(QStringLiteral("caisse1"));
        CashHome home(*api, [] {});
        QVERIFY(showReports(home));
        ReportsView* view = home.reportsView();
        // Today has to be open still, so no earlier slot may close it.
        QVERIFY(view->closeButton()->isVisible());
        const QString today = home.state().day();
        // Read before the click, because the summary changes once the day is closed.
        const QString prefill = closingPrefill(home.state().summary());

        view->closeButton()->click();
        QTRY_VERIFY(dialogTitled(home, QStringLiteral("Clôturer le ") + today));
        ui::Dialog* dialog = dialogTitled(home, QStringLiteral("Clôturer le ") + today);
        QCOMPARE(dialog->findChild<ui::TextField*>(QStringLiteral("answer"))->text(), prefill);
        QVERIFY(clickButton(dialog, QStringLiteral("Clôturer")));
        QTRY_VERIFY_WITH_TIMEOUT(!view->closeButton()->isVisible(), 20'000);
        // The sandbox's balance is not written into the test: the prefill is parsed back into an
        // amount and displayed again, so 12345.50 would be expected as 12 345,50 F.
        QCOMPARE(view->closedLine()->text(),
                 QStringLiteral("Journée clôturée • Compté ") + displayAmount(Json(*readTypedAmount(prefill))));
        QVERIFY(!view->closingCards().isEmpty());
        // Today's closing comes first, ahead of the one made for yesterday in the slot before.
        QVERIFY(view->closingCards().first()->row().title.startsWith(today + QStringLiteral(" • ")));

        // The form's state is used without its window. Amount, label and category are filled in so
        // that the refusal comes from the closed day and not from a missing field.
        MovementFormState entry(*api, QStringLiteral("depense"), std::nullopt);
        entry.setAmountField(QStringLiteral("1000"));
        entry.setLabelField(QStringLiteral("Après clôture"));
        entry.setCategoryField(QStringLiteral("Divers"));
        testsupport::waitFor(entry.save());
        QCOMPARE(entry.error(),
                 QStringLiteral("La journée du %1 est clôturée : aucune saisie n’est possible.").arg(today));
    }

    // The owner adds a cashier, who logs in; disabled, the next login is
    // refused.
    void ownerManagesACashier()
    {
        const auto api = sessionOf(QStringLiteral("patron"));
        // The account must be an owner's for the users card checked below to be there.
        QVERIFY(api->accountOwner());
        CashHome home(*api, [] {});
        QVERIFY(showReports(home));
        QVERIFY(home.reportsView()->usersCard()->isVisible());
        home.reportsView()->usersCard()->click();
        CashUsers* users = nullptr;
        QTRY_VERIFY((users = home.findChild<CashUsers*>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!users->state().busy(), 10'000);

        users->addButton()->click();
        CredentialsDialog* credentials = nullptr;
        QTRY_VERIFY((credentials = home.findChild<CredentialsDialog*>()) != nullptr);
        // The spaces are typed on purpose: the account must be listed, and log in, as "fatou"
        // without them.
        QTest::keyClicks(credentials->identifierField()->lineEdit(), QStringLiteral(" fatou "));
        QTest::keyClicks(credentials->passwordField()->lineEdit(), QStringLiteral("motdepasse1"));
        QVERIFY(clickButton(credentials, QStringLiteral("Enregistrer")));
        // Searches the cards afresh at each call and gives null when the name is absent, so it can
        // be polled while the list changes.
        const auto listed = [users](const QString& name) -> QWidget* {
            for (QWidget* card : users->accountCards())
                if (card->accessibleName() == name)
                    return card;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(QStringLiteral("fatou")), 10'000);
        QCOMPARE(users->state().error(), QString());

        // An empty text means that the home screen came, so the new account works before it is
        // disabled.
        QCOMPARE(loginThroughTheScreen(QStringLiteral("fatou"), QStringLiteral("motdepasse1")), QString());

        QTRY_VERIFY_WITH_TIMEOUT(!users->state().busy(), 10'000);
        auto* active = listed(QStringLiteral("fatou"))->findChild<ui::Switch*>(QStringLiteral("active"));
        QVERIFY(active->isChecked());
        active->click();
        // The card and its switch are looked up again instead of using `active`, which may be gone
        // if the list was rebuilt after the change.
        QTRY_VERIFY_WITH_TIMEOUT(
            !users->state().busy() && listed(QStringLiteral("fatou"))
                && !listed(QStringLiteral("fatou"))->findChild<ui::Switch*>(QStringLiteral("active"))->isChecked(),
            10'000);
        QCOMPARE(users->state().error(), QString());
        // The same password as before, so the refusal can only come from the account being
        // disabled.
        QCOMPARE(loginThroughTheScreen(QStringLiteral("fatou"), QStringLiteral("motdepasse1")),
                 QStringLiteral("Ce compte est désactivé. Contactez le responsable de la caisse."));
        QVERIFY(clickButton(users, QStringLiteral("Fermer")));
    }
};

// Unlike the guiless main, this one creates a QApplication, which the theme and the windows need.
QTEST_MAIN(TestReportsSandbox)
#include "test_reports_sandbox.moc"
