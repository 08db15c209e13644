#include "reports/reports_view.h"

#include "print/print_preview.h"
#include "print/report_windows.h"

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/empty_info.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/question_dialogs.h"
#include "ui/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

#include "../home/home_fixture.h"

using namespace ledravine;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

ui::IconButton* iconButton(const QWidget* card, const QString& toolTip)
{
    for (ui::IconButton* button : card->findChildren<ui::IconButton*>())
        if (button->toolTip() == toolTip)
            return button;
    return nullptr;
}

}  // namespace

// The reports section as drawn: owner or not, the closing block, the cards'
// buttons and the closing dialog.
class TestReportsView final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerSeesTheAccountsCard_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("cashier") << false;
    }
    void ownerSeesTheAccountsCard()
    {
        QFETCH(bool, owner);
        HomeFixture home;
        home.open({.owner = owner});
        bool opened = false;
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(), {}, {},
                         [&opened] { opened = true; });
        view.resize(900, 1400);
        view.show();
        QCOMPARE(view.usersCard()->isVisible(), owner);
        bool headingShown = false;
        for (const QLabel* label : view.findChildren<QLabel*>())
            headingShown |= label->isVisible() && label->text() == QStringLiteral("Configuration du compte");
        QCOMPARE(headingShown, owner);
        if (owner) {
            view.usersCard()->click();
            QVERIFY(opened);
        }
    }

    void closingBlockFollowsTheSummary()
    {
        HomeFixture home;
        home.serve(HomeFixture::summary, R"({"balance_cents":1234550,"closing":{"counted_cents":1230000}})");
        home.serve(HomeFixture::closings,
                   R"({"items":[{"day":"2024-06-03","counted_cents":1230000,)"
                   R"("expected_cents":1234550,"difference_cents":-4550}]})");
        home.open();
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(), {}, {}, [] {});
        view.resize(900, 1400);
        view.show();
        QVERIFY(view.closeButton()->isVisible());
        QVERIFY(view.noClosing()->isVisible());
        home.showSection(HomeSection::Reports);
        QVERIFY(!view.closeButton()->isVisible());
        QCOMPARE(view.closedLine()->text(), QStringLiteral("Journée clôturée • Compté 12 300,00 F"));
        QVERIFY(!view.noClosing()->isVisible());
        QCOMPARE(view.closingCards().size(), 1);
        // A closing is only read.
        QVERIFY(!view.closingCards().first()->isClickable());
        QCOMPARE(view.closingCards().first()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(view.closingCards().first()->row().subtitle, QStringLiteral("Attendu 12 345,50 F • Écart -45,50 F"));
    }

    // The workbook button asks for the spreadsheet, the card itself for the
    // PDF.
    void cardButtons()
    {
        HomeFixture home;
        home.open();
        QList<ReportRequest> asked;
        const ReportRunner run = [&asked](const ReportRequest& request) -> QCoro::Task<> {
            asked.append(request);
            co_return;
        };
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(), run, {}, [] {});
        view.resize(900, 1400);
        view.show();
        QCOMPARE(view.reportCards().size(), 5);
        ui::ListCard* settled = view.reportCards().last();
        QCOMPARE(settled->title(), QStringLiteral("Documents soldés"));
        iconButton(settled, QStringLiteral("Exporter en Excel"))->click();
        settled->click();
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).status, QStringLiteral("soldee"));
        QCOMPARE(toString(asked.at(0).format), QStringLiteral("CashReportFormat.excel"));
        QCOMPARE(toString(asked.at(1).format), QStringLiteral("CashReportFormat.pdf"));
        QVERIFY(iconButton(view.reportCards().first(), QStringLiteral("Exporter en PDF")));
    }

    // The closing dialog: its title, the prefill focused, the live difference,
    // then the text as typed.
    void closingDialog()
    {
        HomeFixture home;
        home.serve(HomeFixture::summary, R"({"balance_cents":1234550,"closing":null})");
        home.server().route("POST", HomeFixture::closings, http::HttpReply::json(200, "{}"));
        home.open();
        home.showSection(HomeSection::Reports);
        QWidget window;
        window.resize(900, 700);
        ReportsView* view = new ReportsView(
            home.state(), home.state().reportsSection(), home.state().reportActions(), {}, ui::textAskerOver(&window),
            [] {}, &window);
        view->resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->closeButton()->click();
        ui::Dialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<ui::Dialog*>()) != nullptr);
        QCOMPARE(dialog->title(), QStringLiteral("Clôturer le 2024-06-03"));
        auto* field = dialog->findChild<ui::TextField*>(QStringLiteral("answer"));
        QCOMPARE(field->text(), QStringLiteral("12345.50"));
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        auto* live = dialog->findChild<QLabel*>(QStringLiteral("liveLine"));
        QCOMPARE(live->text(), QStringLiteral("Écart avec le solde attendu : 0,00 F"));
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("12 300,00"));
        QCOMPARE(live->text(), QStringLiteral("Écart avec le solde attendu : -45,50 F"));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
        QVERIFY(live->isHidden());
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        for (ui::Button* button : dialog->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Clôturer"))
                button->click();
        QTRY_COMPARE(home.server().count("POST", HomeFixture::closings), 1);
        QString sent;
        for (const auto& request : home.server().requests())
            if (request.method == "POST")
                sent = QString::fromUtf8(request.body);
        QCOMPARE(sent, QStringLiteral(R"({"day":"2024-06-03","counted_amount":"12 300,00"})"));
    }

    // A long report shows in the section how many records it has fetched out
    // of the server's total while its next page is still awaited, and the
    // line goes once the report is handed to its preview.
    void longReportShowsItsProgressUntilThePreviewOpens()
    {
        HomeFixture home;
        home.open();
        home.showSection(HomeSection::Reports);
        home.server().route("GET", HomeFixture::movements, [](const http::HttpRequest& request) {
            const int offset = QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")).toInt();
            const int end = std::min(2500, offset + 1000);
            Json items = Json::array();
            for (int index = offset; index < end; ++index)
                items.push_back({{"id", index + 1},
                                 {"operation_day", "2024-06-03"},
                                 {"kind", "versement"},
                                 {"method", "especes"},
                                 {"amount_cents", 100}});
            http::HttpReply reply =
                http::HttpReply::json(200, QByteArray::fromStdString(Json{{"items", items}, {"total", 2500}}.dump()));
            // The second page waits until the test lets it go.
            return offset == 1000 ? reply.heldBack() : reply;
        });
        PrintServices services;
        services.chooseSavePath = [](QWidget*, QString) -> QCoro::Task<QString> { co_return QString(); };
        services.print = [](QWidget*, PrintedReport) -> QCoro::Task<bool> { co_return false; };
        QWidget host;
        host.resize(1280, 900);
        ReportsView view(
            home.state(), home.state().reportsSection(), home.state().reportActions(),
            reportRunnerOver(home.api(), &host, home.state().reportsSection().progress(), services), {}, [] {}, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!view.progressBar()->isVisible());
        view.reportCards().first()->click();

        QTRY_COMPARE(view.progressLine()->text(), QStringLiteral("1 000 mouvements sur 2 500"));
        QVERIFY(view.progressLine()->isVisible());
        QVERIFY(view.progressBar()->isVisible());
        QCOMPARE(view.progressLine()->accessibleName(), QStringLiteral("1 000 mouvements sur 2 500"));
        QVERIFY(!view.progressBar()->accessibleName().isEmpty());
        QCOMPARE(view.progressBar()->maximum(), 2500);
        QCOMPARE(view.progressBar()->value(), 1000);
        QVERIFY(!host.findChild<PrintPreview*>());

        home.server().releaseHeld();
        PrintPreview* preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = host.findChild<PrintPreview*>()) != nullptr, 20'000);
        QVERIFY(!view.progressBar()->isVisible());
        QVERIFY(!home.state().reportsSection().progress().running());
        const qsizetype before = home.messages().size();
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Fermer"))
                button->click();
        QTRY_COMPARE(home.messages().size(), before + 1);
        QCOMPARE(home.messages().last(), QStringLiteral("Opération terminée."));
    }

    // A report whose preview is closed after a failed save ends with that
    // failure in the message bar, not as done; a save that succeeded after
    // it ends the report as done.
    void previewFailureEndsTheReport_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("failed");
        QTest::newRow("save failed") << QStringList{"absent/journal.pdf"} << true;
        QTest::newRow("save failed, then saved") << QStringList{"absent/journal.pdf", "journal.pdf"} << false;
    }
    void previewFailureEndsTheReport()
    {
        QFETCH(QStringList, targets);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        auto pending = std::make_shared<QStringList>();
        for (const QString& target : targets)
            *pending << dir.filePath(target);
        PrintServices services;
        services.chooseSavePath = [pending](QWidget*, QString) -> QCoro::Task<QString> {
            co_return pending->takeFirst();
        };
        services.print = [](QWidget*, PrintedReport) -> QCoro::Task<bool> { co_return false; };
        HomeFixture home;
        home.open();
        home.showSection(HomeSection::Reports);
        QWidget host;
        host.resize(1280, 900);
        ReportsView view(
            home.state(), home.state().reportsSection(), home.state().reportActions(),
            reportRunnerOver(home.api(), &host, home.state().reportsSection().progress(), services), {}, [] {}, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        view.reportCards().first()->click();
        PrintPreview* preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = host.findChild<PrintPreview*>()) != nullptr, 20'000);
        ui::Button* save = nullptr;
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Enregistrer le PDF…"))
                save = button;
        QVERIFY(save);
        for (qsizetype left = pending->size(); left > 0; --left) {
            QTRY_VERIFY(save->isEnabled() && save->isVisible());
            save->click();
            QTRY_COMPARE(pending->size(), left - 1);
        }
        QTRY_VERIFY(save->isEnabled());
        const QString said = preview->failure();
        QCOMPARE(said.isEmpty(), !failed);
        const qsizetype before = home.messages().size();
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Fermer"))
                button->click();
        QTRY_COMPARE(home.messages().size(), before + 1);
        QCOMPARE(home.messages().last(), failed ? said : QStringLiteral("Opération terminée."));
    }
};

QTEST_MAIN(TestReportsView)
#include "test_reports_view.moc"
