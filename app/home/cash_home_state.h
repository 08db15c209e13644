#pragma once

#include "cash_api/http_exchange.h"
#include "cash_api/json.h"
#include "common/home_period.h"
#include "common/operation_runner.h"
#include "common/section_screen.h"
#include "documents/document_flow.h"
#include "documents/document_windows.h"
#include "documents/documents_section.h"
#include "home/day_section.h"
#include "home/home_sections.h"
#include "home/sage_read.h"
#include "movements/journal_section.h"
#include "movements/movement_detail.h"
#include "movements/movement_form_state.h"
#include "movements/movement_operations.h"
#include "movements/movement_windows.h"
#include "reports/report_actions.h"
#include "reports/report_texts.h"
#include "reports/reports_section.h"
#include "seams/choosers.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ledravine {

class CashApi;

// One entry of the account menu.
struct AccountMenuEntry
{
    enum class Kind { Identity, Users, Logout };

    Kind kind = Kind::Identity;
    QString text;
    // The identity line is shown greyed and cannot be chosen.
    bool enabled = true;

    bool operator==(const AccountMenuEntry&) const = default;
};

// The state of the home screen: the selected section, day and period, the
// loading and reading flags, the last error, the meta and summary replies
// that several sections share, and the timer of the automatic refresh. The
// data of each section lives in its section object (day(), documents(),
// journal(), reports()), which this state composes; only refresh() loads
// them. The screen redraws on changed() and shows message() in its message
// bar. Knows no widget: every window an operation opens is handed to it.
class CashHomeState final : public SectionScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashHomeState)

public:
    // The local time; tests fix it.
    using Clock = HomePeriod::Clock;

    // How long a message bar stays when the caller names no time.
    static constexpr std::chrono::milliseconds defaultMessageTime = OperationRunner::defaultMessageTime;

    // The pace of a Sage read request.
    using SageReadTiming = ledravine::SageReadTiming;

    // `api` must outlive the state; `onLogout` runs once the session has been
    // cleared. Day and period start on today.
    // `counts` keeps the drawer counts of the closings sent from this
    // workstation; none: the state's own.
    CashHomeState(CashApi& api, std::function<void()> onLogout, Clock clock = {}, QObject* parent = nullptr,
                  std::shared_ptr<ClosingCounts> counts = {});
    ~CashHomeState() override;

    CashApi& api() const override { return m_api; }

    HomeSection section() const { return m_section; }
    const QString& day() const override { return m_period.day(); }
    const QString& dateFrom() const override { return m_period.dateFrom(); }
    const QString& dateTo() const override { return m_period.dateTo(); }
    bool loading() const override { return m_loading; }
    bool syncing() const { return m_syncing; }
    const QString& error() const override { return m_error; }
    const JsonObject& meta() const override { return m_meta; }
    const JsonObject& summary() const override { return m_summary; }
    const QTimer& autoRefresh() const { return m_autoRefresh; }

    // The section objects, which hold each section's data and logic.
    DaySection& daySection() { return m_daySection; }
    const DaySection& daySection() const { return m_daySection; }
    DocumentsSection& documentsSection() { return m_documents; }
    const DocumentsSection& documentsSection() const { return m_documents; }
    JournalSection& journalSection() { return m_journal; }
    const JournalSection& journalSection() const { return m_journal; }
    ReportsSection& reportsSection() { return m_reports; }
    const ReportsSection& reportsSection() const { return m_reports; }

    // The screen's fields by their names, read from the sections.
    const JsonObject& report() const { return m_daySection.report(); }
    const QString& search() const { return m_documents.search(); }
    const QString& statusFilter() const { return m_documents.statusFilter(); }
    const QString& typeFilter() const { return m_documents.typeFilter(); }
    const QString& searchField() const { return m_documents.searchField(); }
    const QTimer& searchDebounce() const { return m_documents.searchDebounce(); }
    const JsonList& documents() const { return m_documents.documents(); }
    qint64 documentsTotal() const { return m_documents.documentsTotal(); }
    const QString& kindFilter() const { return m_journal.kindFilter(); }
    const JsonList& movements() const { return m_journal.movements(); }
    qint64 movementsTotal() const { return m_journal.movementsTotal(); }
    const JsonList& closings() const { return m_reports.closings(); }

    // Today in the state's clock, YYYY-MM-DD.
    QString today() const { return m_period.today(); }

    // The day and the period; a change reloads the section shown.
    HomePeriod& period() override { return m_period; }
    const HomePeriod& period() const { return m_period; }

    // The screen is shown for the first time: starts a refresh without
    // waiting, then the 30-second automatic refresh.
    void start();
    // The screen goes away: the timers stop.
    void stop();

    // Shows `section` and starts a refresh, also when it was already shown.
    void select(HomeSection section);
    // The navigation's entry `index` (sectionAt()).
    void selectIndex(int index) { select(sectionAt(index)); }

    // Loads what the selected section needs. Dropped at once while another
    // refresh runs. Never fails: a failure leaves every field of the failed
    // step as it was and its cleaned message in error(). With `more`, the
    // documents and the journal append their next page.
    QCoro::Task<> refresh(bool more = false) override;

    // The refresh button of the top bar. Outside the documents section, a
    // plain refresh. In it, a Sage read request: `syncing` while it runs
    // (a second press does nothing), the request posted, its status polled
    // until "complete" or the deadline, then a refresh and the message
    // "Documents Sage lus et envoyés par le pont."; a failure goes to
    // error(). Stops silently once the state is gone. Never fails.
    QCoro::Task<> refreshAction();

    // Tests shorten the wait.
    void setSageReadTiming(SageReadTiming timing) { m_sageReadTiming = timing; }

    // The period's pickers and "Aujourd’hui", as HomePeriod has them; a
    // change starts a refresh.
    QCoro::Task<> selectDay(DateChooser pick) { return m_period.selectDay(std::move(pick)); }
    QCoro::Task<> selectRange(RangeChooser pick) { return m_period.selectRange(std::move(pick)); }
    void showToday() { m_period.showToday(); }
    bool periodIsToday() const { return m_period.periodIsToday(); }
    QString rangeLabel() const { return m_period.rangeLabel(); }

    // Clears the session, then runs the logout callback.
    QCoro::Task<> logout();

    // Opens the new movement form for `kind` (tied to `document` when given)
    // through `open`. A recorded movement shows the journal, reloaded. A form
    // closed during its save still reports: "Mouvement enregistré." and the
    // journal when the save succeeded, the failure in the message bar
    // otherwise.
    QCoro::Task<> entry(EntryOpener open, QString kind = QStringLiteral("versement"),
                        std::optional<JsonObject> document = std::nullopt);

    // How the operations of the sections run and report; the operations on
    // recorded movements; the flow from a document to its payments; the
    // reports and the closing of the day.
    OperationRunner& runner() override { return m_runner; }
    MovementOperations& movementOperations() { return m_movementOperations; }
    DocumentFlow& documentFlow() { return m_documentFlow; }
    ReportActions& reportActions() { return m_reportActions; }
    const MovementOperations& movementOperations() const { return m_movementOperations; }

    // The entries of the account menu, built when it opens.
    QList<AccountMenuEntry> accountMenu() const;

    // What the 30-second timer runs: a first-page refresh, only in the
    // documents section and while nothing is loading or reading Sage.
    void autoRefreshTick();

    // SectionHost
    void adoptMeta(JsonObject meta) override { m_meta = std::move(meta); }
    void adoptSummary(JsonObject summary) override { m_summary = std::move(summary); }
    void filterChanged() override;

Q_SIGNALS:
    // A message for the transient message bar.
    void message(const QString& text, std::chrono::milliseconds duration);

private:
    void startRefresh(bool more = false);
    // Loads the first page of the section shown, after the running load if
    // there is one.
    void reloadShownList();
    // A refresh once the running load, if any, is over.
    QCoro::Task<> refreshAfterRunningLoad();
    QCoro::Task<> loadSection(HomeSection section, bool more);

    CashApi& m_api;
    std::function<void()> m_onLogout;
    HomePeriod m_period;

    HomeSection m_section = HomeSection::Day;
    bool m_loading = false;
    bool m_syncing = false;
    // A section or filter change came while a load ran.
    bool m_reloadAfterLoad = false;
    QString m_error;
    JsonObject m_meta = JsonObject::object();
    JsonObject m_summary = JsonObject::object();
    QTimer m_autoRefresh;
    SageReadTiming m_sageReadTiming;

    DaySection m_daySection;
    DocumentsSection m_documents;
    JournalSection m_journal;
    ReportsSection m_reports;
    OperationRunner m_runner;
    MovementOperations m_movementOperations;
    DocumentFlow m_documentFlow;
    ReportActions m_reportActions;
};

}  // namespace ledravine
