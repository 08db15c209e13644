/*
 * Builds the widgets of the home screen once, then keeps them in step with a CashHomeState it
 * owns. Clicks and keys call methods of the state; the state answers with changed(), on which
 * redraw() sets every visible property again from its flags, and with message(), shown in a bar
 * that belongs to the window. The two navigations and the section stack share one index, that of
 * indexOf(section), so their orders must agree. Asynchronous work is started detached, so no
 * handler here waits for it. The first show event starts the loading and the destructor stops it.
 */
#include "home/cash_home.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/movement_kinds.h"
#include "documents/documents_view.h"
#include "home/day_view.h"
#include "home/home_layout.h"
#include "movements/journal_view.h"
#include "movements/movement_entry.h"
#include "movements/new_entry_section.h"
#include "print/print_preview.h"
#include "print/report_windows.h"
#include "reports/count_dialog.h"
#include "reports/reports_view.h"
#include "seams/detached.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/busy_focus.h"
#include "ui/circular_progress.h"
#include "ui/dialog_run.h"
#include "ui/error_banner.h"
#include "ui/icon_button.h"
#include "ui/linear_progress.h"
#include "ui/list_card.h"
#include "ui/navigation_rail.h"
#include "ui/question_dialogs.h"
#include "ui/screen_shortcuts.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/shortcut_sheet.h"
#include "ui/snackbar.h"
#include "ui/text_line.h"
#include "ui/theme.h"
#include "ui/top_bar.h"
#include "users/cash_users.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace ledravine {

namespace {

const QKeySequence refreshKey(Qt::Key_F5);
const QKeySequence helpKey(Qt::Key_F1);

// Alt+1 to Alt+5, in the order of the navigation.
QKeySequence sectionKey(HomeSection section)
{
    // The digit keys have consecutive codes: index 0 gives Key_1 and index 3 gives Key_4, hence
    // Alt+4. This holds up to index 8, as the code after Key_9 is no longer a digit.
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Qt::Key_1 + indexOf(section))));
}

// F2 to F6 in the order of the cards, leaving F5 to the refresh it means
// everywhere else.
QKeySequence entryKey(const QString& kind)
{
    static const QList<std::pair<QString, Qt::Key>> keys{
        {kinds::payment, Qt::Key_F2},
        {kinds::expense, Qt::Key_F3},
        {kinds::deposit, Qt::Key_F4},
        {kinds::withdrawal, Qt::Key_F6},
    };
    for (const auto& [code, key] : keys) {
        if (code == kind)
            return QKeySequence(key);
    }
    // An empty sequence means that the kind has no key; addShortcuts() tests for it and skips the
    // kind.
    return {};
}

// The position of an entry here is the index a navigation hands to CashHomeState::selectIndex(),
// so the entries must keep the order of homeSections().
QList<ui::NavigationEntry> navigationEntries(bool shortLabels)
{
    QList<ui::NavigationEntry> entries;
    for (const HomeSection section : homeSections()) {
        const SectionTitles& titles = titlesOf(section);
        entries.append({titles.icon, shortLabels ? titles.shortLabel : titles.title, sectionKey(section)});
    }
    return entries;
}

// A tinted strip with a spinner before `line`.
QWidget* operationsBar(QLabel* line)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("operationsBar"));
    bar->setAccessibleName(QStringLiteral("Opérations en cours"));
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // tint set below would not show.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, ui::colors::tintBlue);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    row->addWidget(new ui::CircularProgress(16), 0, Qt::AlignVCenter);
    row->addWidget(line, 1);
    // Hidden explicitly, so that showing the screen does not show the strip too; redraw() reveals
    // it once an operation runs.
    bar->hide();
    return bar;
}

}  // namespace

CashHome::CashHome(CashApi& api, std::function<void()> onLogout, CashHomeState::Clock clock, QWidget* parent,
                   std::shared_ptr<ClosingCounts> counts)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAccessibleName(QString::fromLatin1(ui::kTitle));
    // Created before the views, which take references to it and to its sections. It gets no Qt
    // parent because the unique_ptr owns it. As a member it is destroyed before QWidget deletes
    // the child views, so a view's destructor cannot count on it.
    m_state = std::make_unique<CashHomeState>(api, std::move(onLogout), std::move(clock), nullptr, std::move(counts));
    CashHomeState& state = *m_state;

    m_topBar = new ui::TopBar(QString::fromLatin1(ui::kTitle));
    m_refresh = new ui::IconButton(ui::icons::refresh, QStringLiteral("Actualiser"));
    m_spinner = new ui::CircularProgress(20);
    m_account = new ui::IconButton(ui::icons::accountCircle, QStringLiteral("Compte"));
    // Button and spinner are added side by side, but redraw() shows just one of them at a time, so
    // the spinner appears in the button's place.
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
    m_newEntry = new NewEntrySection;
    newEntry->items()->insertWidget(0, m_newEntry);
    // Pages are selected by indexOf(section), so the addWidget() calls must follow the section
    // order: day, documents, new entry, journal, reports. The journal, for example, is the fourth
    // page added and needs index 3. The order in which the views are constructed does not matter.
    m_sections->addWidget(m_dayView);
    m_documentsView = new DocumentsView(state, state.documentsSection(), state.documentFlow());
    m_sections->addWidget(m_documentsView);
    m_sections->addWidget(newEntry);
    m_sections->addWidget(m_journalView);
    // The state opens no window itself, so the reports view receives these functions, made over
    // this screen. They are matched by position and must keep the order ReportWindows expects.
    ReportWindows reportWindows{
        reportRunnerOver(api, this, state.reportsSection().progress()),
        ui::textAskerOver(this),
        drawerCounterOver(this, api.preferences()),
        closingSheetPrinterOver(api, this),
        [this] { openUsers(); },
    };
    m_reportsView = new ReportsView(state, state.reportsSection(), state.reportActions(), std::move(reportWindows));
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
    // Installing this layout on the screen makes the screen the parent of the widgets placed in it
    // and in the nested layouts, so Qt deletes them along with it.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_topBar);
    root->addLayout(middle, 1);
    root->addWidget(m_bottomBar);

    // Both navigations stay connected whichever one is visible. The casts give the braced list a
    // single element type, which the loop needs.
    for (ui::NavigationControl* navigation :
         {static_cast<ui::NavigationControl*>(m_rail), static_cast<ui::NavigationControl*>(m_bottomBar)})
        connect(navigation, &ui::NavigationControl::activated, &state, &CashHomeState::selectIndex);
    connect(m_refresh, &ui::IconButton::clicked, this, &CashHome::pressRefresh);
    connect(m_account, &ui::IconButton::clicked, this, &CashHome::openAccountMenu);
    // Retrying calls refresh() and not pressRefresh(): in the documents section it loads the list
    // again without asking for a new read of Sage.
    connect(m_banner, &ui::ErrorBanner::retryRequested, &state, [&state] { startDetached(state.refresh()); });
    connect(m_newEntry, &NewEntrySection::kindChosen, this, &CashHome::openEntry);
    // The section is selected first: select() emits changed(), which runs redraw() at once and
    // brings the documents page forward, so the search field is on the visible page when it gets
    // the focus.
    connect(m_dayView, &DayView::findDocument, this, [this] {
        m_state->select(HomeSection::Documents);
        m_documentsView->focusSearch();
    });
    connect(&state, &CashHomeState::changed, this, &CashHome::redraw);
    connect(&state, &CashHomeState::message, this, &CashHome::showMessage);
    addShortcuts();
    // Nothing has emitted changed() yet, so the first drawing is asked for here; loading waits for
    // showEvent().
    redraw();
}

// add() ties a key to an action and lists it in the sheet, while list() takes no action and serves
// the keys handled elsewhere. The cards must already exist, since their tooltips are completed
// here.
void CashHome::addShortcuts()
{
    m_shortcuts = new ui::ScreenShortcuts(*this);
    const QString entries = titlesOf(HomeSection::NewEntry).title;
    for (const EntryKind& kind : entryKinds()) {
        const QKeySequence key = entryKey(kind.code);
        if (key.isEmpty())
            continue;
        // The code is copied into the handler, and the card is looked up at each press, so the key
        // follows the card's current state and not the one it had at registration.
        m_shortcuts->add(entries, key, kind.title, [this, code = kind.code] {
            // A kind the section does not offer has no key either.
            const ui::ListCard* card = m_newEntry->card(code);
            // isHidden() tells whether the card itself was hidden. isVisible() would also be false
            // whenever another section is on screen, and the key would then work in the new entry
            // section alone.
            if (card && card->isEnabled() && !card->isHidden())
                openEntry(code);
        });
        if (ui::ListCard* card = m_newEntry->card(kind.code))
            ui::showShortcut(*card, kind.title, key, kind.subtitle);
    }
    const QString sections = QStringLiteral("Sections");
    for (const HomeSection section : homeSections())
        m_shortcuts->add(sections, sectionKey(section), titlesOf(section).title,
                         [this, section] { m_state->select(section); });
    const QString actions = QStringLiteral("Actions");
    m_shortcuts->add(actions, refreshKey, QStringLiteral("Actualiser (dans Documents Sage : lire Sage)"),
                     [this] { pressRefresh(); });
    // The documents section handles its own key: it reaches its field only
    // while it is shown.
    m_shortcuts->list(actions, QKeySequence(QKeySequence::Find),
                      QStringLiteral("Rechercher une pièce (Documents Sage)"));
    m_shortcuts->add(actions, helpKey, ui::ShortcutSheet::sheetTitle, [this] { openShortcutSheet(); });
    m_shortcuts->list(PrintPreview::keys());
}

ui::ShortcutSheet* CashHome::openShortcutSheet()
{
    auto* sheet = new ui::ShortcutSheet(m_shortcuts->groups(), this);
    startDetached(ui::runDialog(sheet));
    return sheet;
}

void CashHome::openEntry(const QString& kind)
{
    // No document is passed, so a payment started from a card or a key is tied to none.
    startDetached(m_state->entry(movementFormOver(m_state->api(), this), kind));
}

void CashHome::pressRefresh()
{
    // F5 still arrives while the button is hidden, hence the test. refreshAction() looks at
    // syncing in the documents section only: after a move to the journal during a read of Sage, F5
    // would otherwise start a plain refresh.
    if (!m_state->syncing())
        startDetached(m_state->refreshAction());
}

// The account menu leaves this entry out for anyone but the owner; the test here also covers the
// call made through the reports view's windows.
void CashHome::openUsers()
{
    // The dialog answers to the owner's session only; closing it refreshes
    // nothing.
    if (m_state->api().accountOwner())
        startDetached(openCashUsers(m_state->api(), this));
}

// The pointer to the message bar is a QPointer: it is null when no message was shown or when the
// window deleted the bar first, and deleting null does nothing.
CashHome::~CashHome()
{
    m_state->stop();
    // The message bar lives in the window, which outlives this screen.
    delete m_snackbar.data();
}

void CashHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen is shown again, and a second start() would load
    // once more and restart the timer.
    if (m_started)
        return;
    m_started = true;
    m_state->start();
}

void CashHome::resizeEvent(QResizeEvent* event)
{
    // The layout depends on the width, so a resize may swap the rail and the bottom bar.
    QWidget::resizeEvent(event);
    redraw();
}

void CashHome::redraw()
{
    const CashHomeState& state = *m_state;
    const HomeLayout layout = layoutFor(width());
    const int section = indexOf(state.section());
    // A wide window names the sections in its rail, so the bar keeps the application title; a
    // narrow one shows the section's title instead.
    m_topBar->setTitle(layout.wide ? QString::fromLatin1(ui::kTitle) : titlesOf(state.section()).title);
    // The tooltip follows the section because the same button does two things: see
    // CashHomeState::refreshAction().
    ui::showShortcut(*m_refresh,
                     state.section() == HomeSection::Documents ? QStringLiteral("Lire Sage et actualiser les documents")
                                                               : QStringLiteral("Actualiser"),
                     refreshKey);
    // The refresh button that started a read of Sage hides while it runs:
    // the focus waits on the top bar, not on the account button next to it,
    // and comes back when the button does.
    if (state.syncing())
        m_refreshFocus->setBusy(true);
    // Must stay between the two setBusy() calls: Qt moves the focus away from a widget that gets
    // hidden, and a button still hidden could not take it back.
    m_refresh->setVisible(!state.syncing());
    m_spinner->setVisible(state.syncing());
    if (!state.syncing())
        m_refreshFocus->setBusy(false);
    m_rail->setVisible(layout.wide);
    m_rail->setExtended(layout.railExtended);
    m_bottomBar->setVisible(!layout.wide);
    // The hidden navigation is updated as well, so that it marks the right section when a resize
    // brings it into view.
    m_rail->setCurrentIndex(section);
    m_bottomBar->setCurrentIndex(section);
    m_progress->setVisible(state.loading());
    // Two running operations give two lines of text; none gives an empty string, which hides the
    // strip below.
    const QString running = state.movementOperations().running().busyLines().join(QLatin1Char('\n'));
    m_operationsLine->setText(running);
    m_operationsLine->setAccessibleName(running);
    m_operationsBar->setVisible(!running.isEmpty());
    m_banner->setMessage(state.error());
    m_sections->setCurrentIndex(section);
    // Comes after the bottom bar's visibility is set, since the offset depends on it.
    if (m_snackbar)
        m_snackbar->setBottomOffset(messageBarOffset());
}

ui::Snackbar* CashHome::messageBar() const
{
    return m_snackbar;
}

int CashHome::messageBarOffset() const
{
    // With a bottom bar 64 pixels high the offset is 80; without one it is 16, the plain margin.
    return m_bottomBar->isVisible() ? m_bottomBar->sizeHint().height() + 16 : 16;
}

// Should the window delete the bar, m_snackbar becomes null and the next message creates another.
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
    // Each opening builds a new menu; without this attribute they would pile up as children of the
    // screen.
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
    // Aligns the right edges: for a button 40 wide and a menu 200 wide, x is -160 from the
    // button's left edge. The y offset puts the menu just below. popup() returns at once, so the
    // caller gets a menu that is still open.
    menu->popup(m_account->mapToGlobal(QPoint(m_account->width() - menu->sizeHint().width(), m_account->height())));
    return menu;
}

}  // namespace ledravine
