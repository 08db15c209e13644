/*
 * Drives the real main window with mouse and keyboard against a server process started for the
 * test. The setup starts that process, logs in and keeps the session in an API client, which the
 * test first uses directly to pick a suitable invoice and then hands to the window. Lists load
 * asynchronously, so each change of section, range or search is waited for before a row is read.
 * The payment is really recorded, and the balance read at the start serves to check the one shown
 * at the end.
 */
#include "cash_api/cash_api.h"
#include "documents/document_dialogs.h"
#include "documents/document_list_model.h"
#include "documents/documents_view.h"
#include "home/cash_home.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_form.h"
#include "sandbox_process.h"
#include "support/stored_session.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/card_column.h"
#include "ui/card_list.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;

namespace {

QString isoDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// Keeps the event loop running while it waits, so that the answers can arrive; fails after 20
// seconds.
void settle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 20'000);
}

// The row of the document `docKey` in the section's list; -1 when absent.
int rowOf(const CashHome& home, const QString& docKey)
{
    const DocumentListModel* model = home.documentsView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (textAt(model->record(row), "doc_key") == docKey)
            return row;
    return -1;
}

// Scrolls first because visualRect is in viewport coordinates: for a row out of view its centre
// would lie outside the widget and the click would miss.
void clickRow(ui::CardList* list, int row)
{
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Hidden buttons with the same text are passed over; returns null when none is visible, which the
// caller has to check.
ui::Button* buttonLabelled(const QWidget* parent, const QString& text)
{
    for (auto* button : parent->findChildren<ui::Button*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

}  // namespace

// The documents path as a cashier walks it, against the sandbox server:
// search a client, open one of its invoices, record a payment on it, see the
// balance drop and the payment among the invoice's payments, open it.
class TestDocumentsSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order: the API client goes before the server it talks to,
    // and the folder with prefs.ini goes last. Keep the declarations in this order.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<CashApi> m_api;

private Q_SLOTS:
    void initTestCase()
    {
        ui::applyTheme(*qApp);
        QVERIFY(m_folder.isValid());
        m_sandbox = std::make_unique<SandboxProcess>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const QString token = m_sandbox->login(QStringLiteral("caisse1"));
        QVERIFY(!token.isEmpty());
        // The API paths begin with a slash, so the base is taken without one. It goes into both
        // the options and the session, so that both lead to the sandbox.
        const QString base = m_sandbox->baseUrl().toString(QUrl::StripTrailingSlash);
        CashApi::Options options;
        options.cloudBaseUrl = base;
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")),
                                             {.baseUrl = base, .token = token}, options);
    }

    void paymentOnADocumentFromSearchToDetail()
    {
        // An open invoice of the last two months whose amount Sage knows.
        const JsonObject page =
            testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/documents"),
                                            {{QStringLiteral("status"), QStringLiteral("non_soldee")},
                                             {QStringLiteral("type_doc"), QStringLiteral("6")},
                                             {QStringLiteral("date_from"), isoDay(-90)},
                                             {QStringLiteral("date_to"), isoDay(0)},
                                             {QStringLiteral("limit"), QStringLiteral("500")}}));
        // Holds no object until a document fits, which the check after the loop turns into a clear
        // failure.
        JsonObject target;
        for (const JsonObject& document : listOf(valueAt(page, "items"))) {
            // More than 1000 cents, so that the payment of 10,00 leaves a balance above zero: 1001
            // would become 1.
            if (textAt(document, "amount_source") == QLatin1String("sage_entete")
                && integerAt(document, "remaining_cents") > 1000) {
                target = document;
                break;
            }
        }
        QVERIFY2(target.is_object(), "the demo seed has no open invoice");
        const QString docKey = textAt(target, "doc_key");
        const qint64 remaining = integerAt(target, "remaining_cents");

        CashHome home(*m_api, [] {});
        home.resize(1280, 800);
        home.show();
        QVERIFY(QTest::qWaitForWindowActive(&home));
        settle(home);
        home.state().select(HomeSection::Documents);
        settle(home);
        // Stands in for the dialog that asks for dates: it ignores the four dates given and
        // answers at once with the same 90 days as the request above, so the chosen invoice falls
        // within the list.
        const RangeChooser lastThreeMonths = [](QDate, QDate, QDate,
                                                QDate) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
            co_return std::pair{QDate::currentDate().addDays(-90), QDate::currentDate()};
        };
        testsupport::waitFor(home.state().selectRange(lastThreeMonths));
        settle(home);

        // The client's name, typed as a cashier would.
        QTest::keyClicks(home.documentsView()->searchField()->lineEdit(), textAt(target, "client_name"));
        // The search starts only after a pause in typing. Without this wait settle() could return
        // before any loading began, and the row would be looked up in the old list.
        QTRY_COMPARE_WITH_TIMEOUT(home.state().search(), textAt(target, "client_name"), 5000);
        settle(home);
        const int row = rowOf(home, docKey);
        QVERIFY(row >= 0);
        // Every row must belong to a client of that name, which shows that the list was really
        // filtered and not merely that it contains the invoice.
        for (int other = 0; other < home.documentsView()->model()->rowCount(); ++other)
            QCOMPARE(textAt(home.documentsView()->model()->record(other), "client_name"),
                     textAt(target, "client_name"));

        // Its detail, then a payment of 10,00 through the form.
        clickRow(home.documentsView()->cards()->view(), row);
        QTRY_VERIFY_WITH_TIMEOUT(home.findChild<DocumentDetailDialog*>(), 10'000);
        auto* detail = home.findChild<DocumentDetailDialog*>();
        QCOMPARE(detail->title(), textAt(target, "type_label") + QLatin1Char(' ') + textAt(target, "piece"));
        detail->button(DocumentAction::RecordPayment)->click();
        QTRY_VERIFY(home.findChild<MovementForm*>());
        auto* form = home.findChild<MovementForm*>();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* amount = form->findChild<ui::TextField*>(QStringLiteral("amount"));
        // Typing then replaces whatever the field holds instead of adding to it.
        amount->lineEdit()->selectAll();
        QTest::keyClicks(amount->lineEdit(), QStringLiteral("10,00"));
        QTest::keyClicks(form->findChild<ui::TextField*>(QStringLiteral("label"))->lineEdit(),
                         QStringLiteral("Acompte sur facture e2e"));
        form->findChild<ui::Button*>(QStringLiteral("save"))->click();
        // The form is gone from the window's children only once it is deleted, not just hidden;
        // one left open by a failed save fails here after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!home.findChild<MovementForm*>(), 20'000);
        // Saving leads to the journal, so the documents have to be selected again below.
        QTRY_COMPARE(home.state().section(), HomeSection::Journal);
        settle(home);

        // Back in the documents: the balance dropped by the payment.
        home.state().select(HomeSection::Documents);
        settle(home);
        // Looked up again, since the reloaded list may hold the invoice at another row.
        const int after = rowOf(home, docKey);
        QVERIFY(after >= 0);
        // The 10,00 typed is 1000 cents: a balance of 4500 has to read 3500.
        QCOMPARE(integerAt(home.documentsView()->model()->record(after), "remaining_cents"), remaining - 1000);

        // The payment among the invoice's payments, and its detail.
        clickRow(home.documentsView()->cards()->view(), after);
        QTRY_VERIFY_WITH_TIMEOUT(home.findChild<DocumentDetailDialog*>(), 10'000);
        home.findChild<DocumentDetailDialog*>()->button(DocumentAction::Payments)->click();
        QTRY_VERIFY_WITH_TIMEOUT(home.findChild<DocumentPaymentsDialog*>(), 10'000);
        auto* payments = home.findChild<DocumentPaymentsDialog*>();
        ui::CardList* list = payments->list();
        QVERIFY(list);
        int paymentRow = -1;
        // The bullet before the amount keeps longer ones out: "N° 5 • 110,00 F" does not end with
        // " • 10,00 F". If several payments match, the last one listed is taken.
        for (int index = 0; index < list->model()->rowCount(); ++index)
            if (list->model()->index(index, 0).data().toString().endsWith(QStringLiteral(" • 10,00 F")))
                paymentRow = index;
        QVERIFY2(paymentRow >= 0, "the payment is not listed");
        clickRow(list, paymentRow);
        QTRY_VERIFY_WITH_TIMEOUT(home.findChild<MovementDetailDialog*>(), 10'000);
        auto* movement = home.findChild<MovementDetailDialog*>();
        // The number is not known beforehand, so only the start of the title is compared.
        QVERIFY(movement->title().startsWith(QStringLiteral("Versement N° ")));
        QVERIFY(buttonLabelled(movement, QStringLiteral("Fermer")));
    }
};

QTEST_MAIN(TestDocumentsSandbox)
#include "test_documents_sandbox.moc"
