#include "documents/document_dialogs.h"
#include "documents/document_list_model.h"
#include "documents/documents_view.h"
#include "home/cash_home.h"
#include "home/day_view.h"
#include "ui/button.h"
#include "ui/card_column.h"
#include "ui/card_list.h"
#include "ui/circular_progress.h"
#include "ui/drop_down.h"
#include "ui/icon_button.h"
#include "ui/text_field.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QUrlQuery>

#include "../home/home_fixture.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

const QString documentPath = QStringLiteral("/api/v1/caisse/document");

Json document(int number)
{
    return Json{{"doc_key", "FA-" + std::to_string(number)},
                {"type_doc", 6},
                {"type_label", "Facture"},
                {"piece", "FA" + std::to_string(number)},
                {"status", "non_soldee"},
                {"client_code", "C00" + std::to_string(number)},
                {"client_name", "Client " + std::to_string(number)},
                {"date_doc", "2024-06-03"},
                {"amount_source", "sage_entete"},
                {"net_cents", 10'000 * number},
                {"remaining_cents", 10'000 * number}};
}

// A page of three invoices, FA1 to FA3.
QByteArray threeDocuments()
{
    const Json items = Json::array({document(1), document(2), document(3)});
    return QByteArray::fromStdString(Json{{"items", items}, {"total", 3}}.dump());
}

// The three invoices, and the detail of whichever is asked for.
void serveThreeDocuments(HomeFixture& fixture)
{
    fixture.serve(HomeFixture::documents, threeDocuments());
    fixture.server().route("GET", documentPath, [](const http::HttpRequest& request) {
        const QString key = QUrlQuery(request.query).queryItemValue(QStringLiteral("key"));
        const int number = key.mid(3).toInt();
        return http::HttpReply::json(200, QByteArray::fromStdString(Json{{"item", document(number)}}.dump()));
    });
}

void settle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 20'000);
}

std::unique_ptr<CashHome> showDocuments(HomeFixture& fixture)
{
    auto home = std::make_unique<CashHome>(
        fixture.api(), [] {}, [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
    home->resize(1280, 800);
    home->show();
    if (!QTest::qWaitForWindowActive(home.get()))
        return nullptr;
    settle(*home);
    home->state().select(HomeSection::Documents);
    settle(*home);
    return home;
}

QLineEdit* searchEditor(const CashHome& home)
{
    return home.documentsView()->searchField()->lineEdit();
}

}  // namespace

// The documents section as the user drives it: typing, the keyboard, the
// way in from the day view, the read of Sage and the payments dialog.
class TestDocumentsView final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Typing a name letter by letter asks once, for the whole name, after the
    // last letter.
    void typingSearchesOnceForTheWholeName()
    {
        HomeFixture fixture;
        fixture.open();
        const auto home = showDocuments(fixture);
        QVERIFY(home);
        fixture.server().clearRequests();
        QTest::keyClicks(searchEditor(*home), QStringLiteral("Dupont"), {}, 60);
        QCOMPARE(fixture.server().count("GET", HomeFixture::documents), 0);
        QTRY_COMPARE(fixture.server().count("GET", HomeFixture::documents), 1);
        settle(*home);
        QTest::qWait(500);
        QCOMPARE(fixture.sent().filter(HomeFixture::documents),
                 QStringList{"/api/v1/caisse/documents?q=Dupont&status&date_from=2024-06-03&date_to=2024-06-03"
                             "&limit=80&offset=0"});
    }

    // Ctrl+F reaches the search field from anywhere in the section, Escape
    // there empties it, Enter goes on to the first card, Up/Down move and
    // Enter opens the document chosen; over its dialog Ctrl+F is quiet.
    void keyboardThroughTheSection()
    {
        HomeFixture fixture;
        serveThreeDocuments(fixture);
        fixture.open();
        const auto home = showDocuments(fixture);
        QVERIFY(home);
        QCOMPARE(home->documentsView()->model()->rowCount(), 3);
        ui::CardList* cards = home->documentsView()->cards()->view();

        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(searchEditor(*home)->hasFocus());

        QTest::keyClicks(searchEditor(*home), QStringLiteral("FA"));
        QTest::keyClick(searchEditor(*home), Qt::Key_Escape);
        QCOMPARE(home->documentsView()->searchField()->text(), QString());
        QCOMPARE(home->state().searchField(), QString());
        QVERIFY(searchEditor(*home)->hasFocus());
        settle(*home);

        QTest::keyClick(searchEditor(*home), Qt::Key_Return);
        QTRY_VERIFY(cards->hasFocus());
        QCOMPARE(cards->currentIndex().row(), 0);
        QTest::keyClick(cards, Qt::Key_Down);
        QTest::keyClick(cards, Qt::Key_Return);
        QTRY_VERIFY(home->findChild<DocumentDetailDialog*>());
        QCOMPARE(home->findChild<DocumentDetailDialog*>()->title(), QStringLiteral("Facture FA2"));

        // With the dialog open, Ctrl+F does nothing, even from the list
        // behind it.
        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!searchEditor(*home)->hasFocus());
    }

    // Enter right after typing acts on the list of the text typed: the
    // search goes at once, and while its answer is on the way the list of
    // the previous search, still drawn, is out of reach of the keyboard.
    void enterWaitsForTheListOfTheTextTyped()
    {
        HomeFixture fixture;
        serveThreeDocuments(fixture);
        Json delivery = document(4);
        delivery["doc_key"] = "BL-4";
        delivery["piece"] = "BL4";
        delivery["type_label"] = "Bon de livraison";
        const QByteArray found =
            QByteArray::fromStdString(Json{{"items", Json::array({delivery})}, {"total", 1}}.dump());
        const QByteArray all = threeDocuments();
        fixture.server().route("GET", HomeFixture::documents, [found, all](const http::HttpRequest& request) {
            if (QUrlQuery(request.query).queryItemValue(QStringLiteral("q")) == QLatin1String("BL4"))
                return http::HttpReply::json(200, found).heldBack();
            return http::HttpReply::json(200, all);
        });
        fixture.open();
        const auto home = showDocuments(fixture);
        QVERIFY(home);
        QCOMPARE(home->documentsView()->model()->rowCount(), 3);
        ui::CardList* cards = home->documentsView()->cards()->view();
        home->documentsView()->focusSearch();
        QTRY_VERIFY(searchEditor(*home)->hasFocus());
        fixture.server().clearRequests();

        QTest::keyClicks(searchEditor(*home), QStringLiteral("BL4"));
        QTest::keyClick(searchEditor(*home), Qt::Key_Return);
        QTest::keyClick(searchEditor(*home), Qt::Key_Return);
        // Sent without waiting for the pause after typing.
        QCOMPARE(home->state().search(), QStringLiteral("BL4"));
        QTRY_COMPARE(fixture.server().count("GET", HomeFixture::documents), 1);
        QVERIFY(searchEditor(*home)->hasFocus());
        QVERIFY(!cards->hasFocus());
        QCOMPARE(home->documentsView()->model()->rowCount(), 3);

        fixture.server().releaseHeld();
        QTRY_VERIFY(cards->hasFocus());
        QCOMPARE(home->documentsView()->model()->rowCount(), 1);
        QCOMPARE(cards->currentIndex().row(), 0);
        QTest::keyClick(cards, Qt::Key_Return);
        QTRY_VERIFY(home->findChild<DocumentDetailDialog*>());
        QCOMPARE(fixture.sent().filter(documentPath + QLatin1Char('?')), QStringList{documentPath + "?key=BL-4"});
    }

    // The cashier leaves the field before the answer comes: the keyboard
    // stays where they took it.
    void enterIsForgottenOnceTheFieldIsLeft()
    {
        HomeFixture fixture;
        serveThreeDocuments(fixture);
        fixture.open();
        const auto home = showDocuments(fixture);
        QVERIFY(home);
        fixture.serve(HomeFixture::documents, http::HttpReply::json(200, threeDocuments()).heldBack());
        home->documentsView()->focusSearch();
        QTRY_VERIFY(searchEditor(*home)->hasFocus());
        QTest::keyClicks(searchEditor(*home), QStringLiteral("FA"));
        QTest::keyClick(searchEditor(*home), Qt::Key_Return);
        ui::DropDown* type = home->documentsView()->typeFilter();
        type->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(type->hasFocus());
        fixture.server().releaseHeld();
        QTRY_VERIFY(home->state().documentsSection().listIsCurrent());
        settle(*home);
        QVERIFY(type->hasFocus());
    }

    // "Rechercher une pièce" of the day view lands in the documents, the
    // keyboard in the search field.
    void findDocumentLandsInTheSearchField()
    {
        HomeFixture fixture;
        fixture.open();
        auto home = std::make_unique<CashHome>(fixture.api(), [] {});
        home->resize(1280, 800);
        home->show();
        QVERIFY(QTest::qWaitForWindowActive(home.get()));
        settle(*home);
        ui::Button* find = nullptr;
        for (auto* button : home->dayView()->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Rechercher une pièce"))
                find = button;
        QVERIFY(find);
        find->click();
        QCOMPARE(home->state().section(), HomeSection::Documents);
        QCOMPARE(home->sections()->currentWidget(), home->documentsView());
        QTRY_VERIFY(searchEditor(*home)->hasFocus());
    }

    // While Sage is read the refresh button gives way to a spinner, and comes
    // back once the read ends.
    void spinnerWhileReadingSage()
    {
        HomeFixture fixture;
        fixture.server().route("POST", QStringLiteral("/api/v1/caisse/sync/request"),
                               http::HttpReply::json(200, R"({"request_id":7})"));
        fixture.serve(QStringLiteral("/api/v1/caisse/sync/status"), R"({"request_id":7,"status":"en_cours"})");
        fixture.open();
        const auto home = showDocuments(fixture);
        QVERIFY(home);
        home->state().setSageReadTiming({50ms, 400ms});
        ui::IconButton* refresh = home->refreshButton();
        QVERIFY(refresh->isVisible());
        refresh->setFocus(Qt::TabFocusReason);
        QTest::keyClick(refresh, Qt::Key_Space);
        QVERIFY(home->state().syncing());
        QTRY_VERIFY(!refresh->isVisible());
        auto* spinner = home->findChild<ui::CircularProgress*>();
        QVERIFY(spinner && spinner->isVisible());
        // The focus waits on the top bar, where Enter opens nothing.
        QCOMPARE(QApplication::focusWidget(), home->topBar());
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().syncing(), 5000);
        QTRY_VERIFY(refresh->isVisible());
        QVERIFY(!spinner->isVisible());
        QVERIFY(refresh->hasFocus());
    }

    // The list of payments takes 55 % of the window's height, at most 420;
    // a card closes the dialog with its payment.
    // The content, hint line included, is 55 % of the window high, at
    // most 420, also with no payment; the list fills what the hint leaves.
    void paymentsDialog_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("none");
        QTest::addColumn<int>("contentHeight");
        QTest::newRow("600") << 600 << false << false << 330;
        QTest::newRow("1000") << 1000 << false << false << 420;
        QTest::newRow("600, with the hint") << 600 << true << false << 330;
        QTest::newRow("1000, with the hint") << 1000 << true << false << 420;
        QTest::newRow("600, no payment") << 600 << true << true << 330;
    }
    void paymentsDialog()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, canEdit);
        QFETCH(bool, none);
        QFETCH(int, contentHeight);
        QWidget window;
        window.resize(900, windowHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const JsonObject detail = Json::parse(R"({"doc_key":"FA-1","piece":"FA1"})");
        const JsonList payments = none
            ? JsonList{}
            : Json::parse(R"([{"id":4,"kind":"versement","amount_cents":2500,"method":"especes",)"
                          R"("operation_day":"2024-06-01"},{"id":9,"kind":"versement",)"
                          R"("amount_cents":100,"method":"cheque","operation_day":"2024-06-02"}])")
                  .get<JsonList>();
        auto* dialog = new DocumentPaymentsDialog(paymentsList(detail, payments, canEdit), &window);
        dialog->show();
        QWidget* content = dialog->content();
        QTRY_COMPARE(content->height(), contentHeight);
        // Nothing of the content is cut or scrolled away.
        QCOMPARE(content->mapTo(dialog->card(), QPoint(0, content->height())).y() <= dialog->card()->height(), true);
        if (none) {
            QVERIFY(!dialog->list());
            return;
        }
        ui::CardList* list = dialog->list();
        QCOMPARE(list->mapTo(content, QPoint(0, list->height())).y(), contentHeight);
        QCOMPARE(list->height() < contentHeight, canEdit);
        QCOMPARE(list->model()->rowCount(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QVERIFY(dialog->chosen());
        QCOMPARE(integerAt(*dialog->chosen(), "id"), 9);
    }
};

QTEST_MAIN(TestDocumentsView)
#include "test_documents_view.moc"
