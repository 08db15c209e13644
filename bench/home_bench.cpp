// Redraw times of the home screen's journal as pages of movements are
// appended, up to 5 000 cards, against a local canned server. With
// --screenshots DIR it also saves the day view, the journal and a movement
// detail at 1280×720 and 700×700.

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "home/cash_home.h"
#include "movements/journal_view.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_entry.h"
#include "movements/movement_list.h"
#include "ui/section_scroll.h"
#include "support/local_http_server.h"
#include "support/wait_for.h"
#include "ui/card_list.h"
#include "ui/theme.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

using namespace ledravine;
namespace http = ledravine::testsupport;

namespace {

// Shared by page(), which announces it as the total, and by the loop in main(), which ends when
// the journal holds that many cards.
constexpr int totalMovements = 5000;

// This table and the two below are parallel: one index from 0 to 7 selects a label, its kind and
// its method. An entry added to one needs its match in the others, and the remainder in movement()
// must follow.
const char* const labels[] = {"Facture FA-2406-0142",     "Carburant livraison", "Ouverture de caisse",
                              "Acompte commande BC-0311", "Dépôt banque",        "Facture FA-2406-0151",
                              "Fournitures bureau",       "Solde BL-0907"};
const char* const kinds[] = {"versement", "depense",   "fonds",   "versement",
                             "sortie",    "versement", "depense", "versement"};
const char* const methods[] = {"especes", "carte",    "especes", "mobile_money",
                               "especes", "virement", "especes", "cheque"};

// Derives a movement wholly from its id, so the same id looks the same in the day view, the
// journal and the detail. Id 4984 gives pick 0, a "versement" in "especes" of 1250 * (37 + 1) =
// 47500 cents, neither voided (4984 % 23 = 16) nor reconciled (4984 % 11 = 1).
Json movement(int id, const QString& day)
{
    const int pick = id % 8;
    Json record{{"id", id},
                {"kind", kinds[pick]},
                {"operation_day", day.toStdString()},
                {"amount_cents", 1250 * (id % 97 + 1) + 35 * pick},
                {"method", methods[pick]},
                {"label", labels[pick]},
                {"voided", id % 23 == 0},
                {"reconciled", id % 11 == 0}};
    // Picks 0 and 5 are the invoice payments of the tables, so only they name a client and a
    // document; id 4984 gets "CL0124" and "FA-2406-0144".
    if (pick == 0 || pick == 5) {
        record["client_code"] = "CL0" + std::to_string(100 + id % 40);
        record["doc_key"] = "FA-2406-0" + std::to_string(140 + id % 20);
    }
    // Picks 1 and 6 are the "depense" entries, the only ones with a category and a payee.
    if (pick == 1 || pick == 6) {
        record["category"] = "Frais généraux";
        record["payee"] = "Station Total Plateau";
    }
    return record;
}

// Serves the slice the request asks for, highest id first: offset 0 begins at id 5000, and the
// last item of the last page is id 1. An offset at or past the total gives an empty list with the
// same total.
http::HttpReply page(const http::HttpRequest& request, const QString& day)
{
    const QUrlQuery query(request.query);
    const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    Json items = Json::array();
    for (int id = offset; id < std::min(offset + limit, totalMovements); ++id)
        items.push_back(movement(totalMovements - id, day));
    return http::HttpReply::json(200,
                                 QByteArray::fromStdString(Json{{"items", items}, {"total", totalMovements}}.dump()));
}

void serve(http::LocalHttpServer& server, const QString& day)
{
    auto json = [](const Json& body) { return http::HttpReply::json(200, QByteArray::fromStdString(body.dump())); };
    server.route("GET", QStringLiteral("/api/v1/caisse/meta"),
                 json({{"societe", {{"raison", "Quincaillerie du Plateau"}}}, {"locked_until", nullptr}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/summary"),
                 json({{"balance_cents", 48627500},
                       {"invoices_remaining_cents", 132450000},
                       {"invoices_paid", 37},
                       {"invoices_unpaid", 12}}));
    // Twelve movements, ids 4980 to 4991, make up the day; they include 4984, the one whose detail
    // is opened for the screenshots.
    Json daily = Json::array();
    for (int id = 4980; id <= 4991; ++id)
        daily.push_back(movement(id, day));
    server.route("GET", QStringLiteral("/api/v1/caisse/reports/daily"), json({{"movements", daily}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/mouvements"),
                 [day](const http::HttpRequest& request) { return page(request, day); });
    // The two history routes exist for movement 4984 alone, so screenshots() must open that id.
    // The new_doc_key here is the doc_key movement() computes for it.
    server.route("GET", QStringLiteral("/api/v1/caisse/mouvements/4984/affectations"),
                 json({{"items",
                        {{{"old_doc_key", "FA-2406-0141"},
                          {"new_doc_key", "FA-2406-0144"},
                          {"created_at", "2024-06-03T11:42:10"}}}}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/mouvements/4984/modifications"),
                 json({{"items",
                        {{{"author", "caisse1"},
                          {"created_at", "2024-06-03T10:15:02"},
                          {"reason", "Erreur de saisie"},
                          {"old_values", {{"amount_cents", 1250000}}},
                          {"new_values", {{"amount_cents", 1000000}}}}}}}));
}

// Keeps the event loop running while it polls. A timeout makes the macro return from here only, so
// the caller goes on.
void waitIdle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);
}

void save(QWidget* widget, const QDir& folder, const QString& name)
{
    // Pending layout and paint events are handled first, so the grab shows the widget in its new
    // size and content.
    QApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("saved %s\n", qPrintable(path));
}

// Searches all widgets of the application, because showMovement() hands back a task and not the
// dialog. Hidden dialogs are skipped, so one closed in an earlier pass is not taken for the
// current one. Null means none is open yet, which lets the caller poll.
QWidget* detailDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<MovementDetailDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// For each size, saves the day view, the journal and a movement's detail, with the size in the
// file name so that the second pass does not overwrite the first. Each section is left to finish
// loading before it is grabbed.
void screenshots(CashHome& home, const QDir& folder)
{
    for (const QSize size : {QSize(1280, 720), QSize(700, 700)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        home.resize(size);
        home.state().select(HomeSection::Day);
        waitIdle(home);
        save(&home, folder, QStringLiteral("day_view") + suffix);
        home.state().select(HomeSection::Journal);
        waitIdle(home);
        save(&home, folder, QStringLiteral("journal") + suffix);
        Json payment = movement(4984, home.state().today());
        // The task is kept and not awaited here, as it lasts as long as the dialog; waiting now
        // would block the screenshot that needs the dialog open.
        auto showing =
            home.state().movementOperations().showMovement(payment, movementWindowsOver(home.state().api(), &home));
        QTRY_VERIFY_WITH_TIMEOUT(detailDialog() != nullptr, 10'000);
        QWidget* dialog = detailDialog();
        save(&home, folder, QStringLiteral("movement_detail") + suffix);
        // Escape closes the dialog, which lets the task complete; the wait after it ends this pass
        // before the next one resizes the window.
        QTest::keyClick(dialog, Qt::Key_Escape);
        testsupport::waitFor(std::move(showing));
    }
}

}  // namespace

// Serves canned data, shows the home screen, saves the screenshots if asked, then measures the
// journal. The server must be listening before the session is built, since the session takes its
// base URL; failing to listen exits with 1.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::applyTheme(application);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshotOption(QStringLiteral("screenshots"),
                                              QStringLiteral("Save screenshots in <dir>."), QStringLiteral("dir"));
    parser.addOption(screenshotOption);
    parser.process(application);

    QTemporaryDir folder;
    http::LocalHttpServer server;
    if (!server.listen())
        return 1;
    serve(server, today());
    const auto api = bench::session(folder, server.baseUrl(), QStringLiteral("bench"));
    CashHome home(*api, [] {});
    home.resize(1280, 720);
    home.show();
    waitIdle(home);

    if (parser.isSet(screenshotOption)) {
        const QDir target(parser.value(screenshotOption));
        // QPixmap::save() does not create folders, so the target must exist before the first
        // screenshot.
        QDir().mkpath(target.path());
        screenshots(home, target);
        // The screenshots end at 700×700; going back to 1280×720 keeps the timings comparable with
        // a run that takes none.
        home.resize(1280, 720);
    }

    home.state().select(HomeSection::Journal);
    waitIdle(home);
    JournalView* journal = home.journalView();
    QScrollArea* scroll = journal->scroll();
    std::printf("%-10s %-22s %-22s %-22s\n", "cards", "append page (ms)", "redraw mean (ms)", "redraw worst (ms)");
    // Each turn loads one more page and times it, request and event handling included, until all
    // 5000 cards are there.
    while (journal->list()->count() < totalMovements) {
        QElapsedTimer timer;
        timer.start();
        testsupport::waitFor(home.state().refresh(true));
        QApplication::processEvents();
        const double append = double(timer.nsecsElapsed()) / 1e6;
        const int count = journal->list()->count();
        // Rows are printed only for these exact counts, so the page size decides which appear. The
        // final 5000 is a multiple of 1000 and so gets its row.
        if (count == 100 || count % 1000 == 0) {
            const bench::Timing timing = bench::redraw(home, scroll, 60);
            std::printf("%-10d %-22.2f %-22.2f %-22.2f\n", count, append, timing.mean, timing.worst);
        }
    }
    return 0;
}
