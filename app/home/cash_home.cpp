#include "home/cash_home.h"

#include "cash_api/cash_api.h"
#include "home/day_view.h"
#include "home/home_layout.h"
#include "home/journal_view.h"
#include "home/section_heading.h"
#include "home/section_scroll.h"
#include "home/widget_home_dialogs.h"
#include "movements/new_entry_section.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/circular_progress.h"
#include "ui/error_banner.h"
#include "ui/icon_button.h"
#include "ui/linear_progress.h"
#include "ui/navigation_rail.h"
#include "ui/snackbar.h"
#include "ui/theme.h"
#include "ui/top_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ledravine {

namespace {

// A section that shows only its heading for now.
QWidget* headingOnly(const QString& title)
{
    auto* scroll = new SectionScroll;
    scroll->items()->insertWidget(0, new SectionHeading(title));
    return scroll;
}

QList<ui::NavigationEntry> navigationEntries(bool shortLabels)
{
    QList<ui::NavigationEntry> entries;
    for (const auto& section : homeSections())
        entries.append({section.icon, shortLabels ? section.shortLabel : section.title});
    return entries;
}

}  // namespace

CashHome::CashHome(CashApi& api, std::function<void()> onLogout, QWidget* parent)
    : CashHome(api, std::move(onLogout), nullptr, {}, parent)
{
}

CashHome::CashHome(CashApi& api, std::function<void()> onLogout, HomeDialogs& dialogs, CashHomeState::Clock clock,
                   QWidget* parent)
    : CashHome(api, std::move(onLogout), &dialogs, std::move(clock), parent)
{
}

CashHome::CashHome(CashApi& api, std::function<void()> onLogout, HomeDialogs* dialogs, CashHomeState::Clock clock,
                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAccessibleName(QString::fromLatin1(ui::kTitle));
    if (!dialogs) {
        m_ownDialogs = std::make_unique<WidgetHomeDialogs>(api, this);
        dialogs = m_ownDialogs.get();
    }
    m_state = std::make_unique<CashHomeState>(api, *dialogs, std::move(onLogout), std::move(clock));
    CashHomeState& state = *m_state;

    m_topBar = new ui::TopBar(QString::fromLatin1(ui::kTitle));
    m_refresh = new ui::IconButton(ui::icons::refresh, QStringLiteral("Actualiser"));
    m_spinner = new ui::CircularProgress(20);
    m_account = new ui::IconButton(ui::icons::accountCircle, QStringLiteral("Compte"));
    m_topBar->addAction(m_refresh);
    m_topBar->addAction(m_spinner);
    m_topBar->addAction(m_account);
    m_rail = new ui::NavigationRail;
    m_rail->setEntries(navigationEntries(false));
    m_bottomBar = new ui::BottomNavigationBar;
    m_bottomBar->setEntries(navigationEntries(true));
    m_progress = new ui::LinearProgress(2);
    m_banner = new ui::ErrorBanner;
    m_sections = new QStackedWidget;
    m_dayView = new DayView(state);
    m_journalView = new JournalView(state);
    auto* newEntry = new SectionScroll;
    auto* kinds = new NewEntrySection;
    newEntry->items()->insertWidget(0, kinds);
    m_sections->addWidget(m_dayView);
    m_sections->addWidget(headingOnly(QStringLiteral("Pièces et comptes clients")));
    m_sections->addWidget(newEntry);
    m_sections->addWidget(m_journalView);
    m_sections->addWidget(headingOnly(QStringLiteral("États et impressions")));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_progress);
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

    for (ui::NavigationControl* navigation : {static_cast<ui::NavigationControl*>(m_rail),
                                              static_cast<ui::NavigationControl*>(m_bottomBar)})
        connect(navigation, &ui::NavigationControl::activated, &state, &CashHomeState::select);
    connect(m_refresh, &ui::IconButton::clicked, &state, [&state] { QCoro::connect(state.refreshAction(), &state, [] {}); });
    connect(m_account, &ui::IconButton::clicked, this, &CashHome::openAccountMenu);
    connect(m_banner, &ui::ErrorBanner::retryRequested, &state, [&state] { QCoro::connect(state.refresh(), &state, [] {}); });
    connect(kinds, &NewEntrySection::kindChosen, &state,
            [&state](const QString& kind) { QCoro::connect(state.entry(kind), &state, [] {}); });
    connect(&state, &CashHomeState::changed, this, &CashHome::redraw);
    redraw();
}

CashHome::~CashHome() = default;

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
    const int section = std::clamp(state.section(), 0, 4);
    m_topBar->setTitle(layout.wide ? QString::fromLatin1(ui::kTitle) : homeSections()[section].title);
    m_refresh->setToolTip(state.section() == 1 ? QStringLiteral("Lire Sage et actualiser les documents")
                                               : QStringLiteral("Actualiser"));
    m_refresh->setVisible(!state.syncing());
    m_spinner->setVisible(state.syncing());
    m_rail->setVisible(layout.wide);
    m_rail->setExtended(layout.railExtended);
    m_bottomBar->setVisible(!layout.wide);
    m_rail->setCurrentIndex(section);
    m_bottomBar->setCurrentIndex(section);
    m_progress->setVisible(state.loading());
    m_banner->setMessage(state.error());
    m_sections->setCurrentIndex(section);
    if (m_ownDialogs && m_ownDialogs->snackbar())
        m_ownDialogs->snackbar()->setBottomOffset(layout.wide ? 16 : m_bottomBar->sizeHint().height() + 16);
}

QMenu* CashHome::openAccountMenu()
{
    auto* menu = new QMenu(this);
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
            connect(action, &QAction::triggered, &state, [&state] { QCoro::connect(state.openUsers(), &state, [] {}); });
            break;
        case AccountMenuEntry::Kind::Logout:
            action->setIcon(ui::toQIcon(ui::icons::logout, ui::colors::navy));
            connect(action, &QAction::triggered, &state, [&state] { QCoro::connect(state.logout(), &state, [] {}); });
            break;
        }
    }
    menu->popup(m_account->mapToGlobal(QPoint(m_account->width() - menu->sizeHint().width(), m_account->height())));
    return menu;
}

}  // namespace ledravine
