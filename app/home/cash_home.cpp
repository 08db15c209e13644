#include "home/cash_home.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "documents/documents_view.h"
#include "home/day_view.h"
#include "home/home_layout.h"
#include "movements/journal_view.h"
#include "movements/movement_entry.h"
#include "movements/new_entry_section.h"
#include "print/report_windows.h"
#include "reports/reports_view.h"
#include "seams/detached.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/busy_focus.h"
#include "ui/circular_progress.h"
#include "ui/error_banner.h"
#include "ui/icon_button.h"
#include "ui/linear_progress.h"
#include "ui/navigation_rail.h"
#include "ui/question_dialogs.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/snackbar.h"
#include "ui/text_line.h"
#include "ui/theme.h"
#include "ui/top_bar.h"
#include "users/cash_users.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledravine {

namespace {

QList<ui::NavigationEntry> navigationEntries(bool shortLabels)
{
    QList<ui::NavigationEntry> entries;
    for (const HomeSection section : homeSections()) {
        const SectionTitles& titles = titlesOf(section);
        entries.append({titles.icon, shortLabels ? titles.shortLabel : titles.title});
    }
    return entries;
}

// A tinted strip with a spinner before `line`.
QWidget* operationsBar(QLabel* line)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("operationsBar"));
    bar->setAccessibleName(QStringLiteral("Opérations en cours"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, ui::colors::tintBlue);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    row->addWidget(new ui::CircularProgress(16), 0, Qt::AlignVCenter);
    row->addWidget(line, 1);
    bar->hide();
    return bar;
}

}  // namespace

CashHome::CashHome(CashApi& api, std::function<void()> onLogout, CashHomeState::Clock clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAccessibleName(QString::fromLatin1(ui::kTitle));
    m_state = std::make_unique<CashHomeState>(api, std::move(onLogout), std::move(clock));
    CashHomeState& state = *m_state;

    m_topBar = new ui::TopBar(QString::fromLatin1(ui::kTitle));
    m_refresh = new ui::IconButton(ui::icons::refresh, QStringLiteral("Actualiser"));
    m_spinner = new ui::CircularProgress(20);
    m_account = new ui::IconButton(ui::icons::accountCircle, QStringLiteral("Compte"));
    m_topBar->addAction(m_refresh);
    m_topBar->addAction(m_spinner);
    m_refreshFocus = std::make_unique<ui::BusyFocus>(m_topBar, m_refresh);
    m_topBar->addAction(m_account);
    m_rail = new ui::NavigationRail;
    m_rail->setEntries(navigationEntries(false));
    m_bottomBar = new ui::BottomNavigationBar;
    m_bottomBar->setEntries(navigationEntries(true));
    m_progress = new ui::LinearProgress(2);
    m_operationsLine = ui::textLine(QString(), ui::colors::navy, 14);
    m_operationsBar = operationsBar(m_operationsLine);
    m_banner = new ui::ErrorBanner;
    m_sections = new QStackedWidget;
    m_dayView = new DayView(state);
    m_journalView = new JournalView(state, state.journalSection(), state.movementOperations());
    auto* newEntry = new ui::SectionScroll;
    auto* kinds = new NewEntrySection;
    newEntry->items()->insertWidget(0, kinds);
    m_sections->addWidget(m_dayView);
    m_documentsView = new DocumentsView(state, state.documentsSection(), state.documentFlow());
    m_sections->addWidget(m_documentsView);
    m_sections->addWidget(newEntry);
    m_sections->addWidget(m_journalView);
    m_reportsView = new ReportsView(state, state.reportsSection(), state.reportActions(),
                                    reportRunnerOver(api, this, state.reportsSection().progress()),
                                    ui::textAskerOver(this), [this] { openUsers(); });
    m_sections->addWidget(m_reportsView);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_progress);
    column->addWidget(m_operationsBar);
    column->addWidget(m_banner);
    column->addWidget(m_sections, 1);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_rail);
    middle->addLayout(column, 1);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_topBar);
    root->addLayout(middle, 1);
    root->addWidget(m_bottomBar);

    for (ui::NavigationControl* navigation :
         {static_cast<ui::NavigationControl*>(m_rail), static_cast<ui::NavigationControl*>(m_bottomBar)})
        connect(navigation, &ui::NavigationControl::activated, &state, &CashHomeState::selectIndex);
    connect(m_refresh, &ui::IconButton::clicked, &state, [&state] { startDetached(state.refreshAction()); });
    connect(m_account, &ui::IconButton::clicked, this, &CashHome::openAccountMenu);
    connect(m_banner, &ui::ErrorBanner::retryRequested, &state, [&state] { startDetached(state.refresh()); });
    connect(kinds, &NewEntrySection::kindChosen, this,
            [this, &api](const QString& kind) { startDetached(m_state->entry(movementFormOver(api, this), kind)); });
    connect(m_dayView, &DayView::findDocument, this, [this] {
        m_state->select(HomeSection::Documents);
        m_documentsView->focusSearch();
    });
    connect(&state, &CashHomeState::changed, this, &CashHome::redraw);
    connect(&state, &CashHomeState::message, this, &CashHome::showMessage);
    redraw();
}

void CashHome::openUsers()
{
    // The dialog answers to the owner's session only; closing it refreshes
    // nothing.
    if (m_state->api().accountOwner())
        startDetached(openCashUsers(m_state->api(), this));
}

CashHome::~CashHome()
{
    m_state->stop();
    // The message bar lives in the window, which outlives this screen.
    delete m_snackbar.data();
}

void CashHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_state->start();
}

void CashHome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void CashHome::redraw()
{
    const CashHomeState& state = *m_state;
    const HomeLayout layout = layoutFor(width());
    const int section = indexOf(state.section());
    m_topBar->setTitle(layout.wide ? QString::fromLatin1(ui::kTitle) : titlesOf(state.section()).title);
    m_refresh->setToolTip(state.section() == HomeSection::Documents
                              ? QStringLiteral("Lire Sage et actualiser les documents")
                              : QStringLiteral("Actualiser"));
    // The refresh button that started a read of Sage hides while it runs:
    // the focus waits on the top bar, not on the account button next to it,
    // and comes back when the button does.
    if (state.syncing())
        m_refreshFocus->setBusy(true);
    m_refresh->setVisible(!state.syncing());
    m_spinner->setVisible(state.syncing());
    if (!state.syncing())
        m_refreshFocus->setBusy(false);
    m_rail->setVisible(layout.wide);
    m_rail->setExtended(layout.railExtended);
    m_bottomBar->setVisible(!layout.wide);
    m_rail->setCurrentIndex(section);
    m_bottomBar->setCurrentIndex(section);
    m_progress->setVisible(state.loading());
    const QString running = state.movementOperations().running().busyLines().join(QLatin1Char('\n'));
    m_operationsLine->setText(running);
    m_operationsLine->setAccessibleName(running);
    m_operationsBar->setVisible(!running.isEmpty());
    m_banner->setMessage(state.error());
    m_sections->setCurrentIndex(section);
    if (m_snackbar)
        m_snackbar->setBottomOffset(messageBarOffset());
}

ui::Snackbar* CashHome::messageBar() const
{
    return m_snackbar;
}

int CashHome::messageBarOffset() const
{
    return m_bottomBar->isVisible() ? m_bottomBar->sizeHint().height() + 16 : 16;
}

void CashHome::showMessage(const QString& text, std::chrono::milliseconds duration)
{
    // The bar belongs to the window, so that it shows above any dialog there.
    if (!m_snackbar)
        m_snackbar = new ui::Snackbar(window());
    m_snackbar->setBottomOffset(messageBarOffset());
    m_snackbar->showMessage(text, duration);
}

QMenu* CashHome::openAccountMenu()
{
    auto* menu = new QMenu(this);
    ui::styleMenu(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CashHomeState& state = *m_state;
    for (const auto& entry : state.accountMenu()) {
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        switch (entry.kind) {
        case AccountMenuEntry::Kind::Identity:
            break;
        case AccountMenuEntry::Kind::Users:
            action->setIcon(ui::toQIcon(ui::icons::manageAccounts, ui::colors::navy));
            connect(action, &QAction::triggered, this, &CashHome::openUsers);
            break;
        case AccountMenuEntry::Kind::Logout:
            action->setIcon(ui::toQIcon(ui::icons::logout, ui::colors::navy));
            connect(action, &QAction::triggered, &state, [&state] { startDetached(state.logout()); });
            break;
        }
    }
    menu->popup(m_account->mapToGlobal(QPoint(m_account->width() - menu->sizeHint().width(), m_account->height())));
    return menu;
}

}  // namespace ledravine
