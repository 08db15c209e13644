#pragma once

#include "home/cash_home_state.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QStackedWidget;

namespace ledravine {

class CashApi;
class DayView;
class DocumentsView;
class JournalView;
class NewEntrySection;
class ReportsView;

namespace ui {
class BottomNavigationBar;
class BusyFocus;
class CircularProgress;
class ErrorBanner;
class IconButton;
class LinearProgress;
class NavigationRail;
class ScreenShortcuts;
class ShortcutSheet;
class Snackbar;
class TopBar;
}  // namespace ui

// The home screen: a top bar (title, refresh button, account menu), a
// navigation rail in wide windows or a bottom bar in narrow ones, a thin
// progress bar while loading, a line naming the operations running on
// movements, the error banner with "Réessayer", and the selected section.
// Draws its CashHomeState and forwards the user's actions to it. Loads the day view when first shown, then refreshes
// the documents every 30 seconds while they are shown.
//
// Keyboard, wherever the focus is in the window and while no dialog is open
// there: F2, F3, F4 and F6 open the new movement form of the four kinds as
// their cards do, F5 presses the refresh button (nothing while Sage is read),
// Alt+1 to Alt+5 choose the sections, F1 opens the sheet that lists every
// key. Each control with a key tells it in its tooltip and to screen readers.
class CashHome final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashHome)

public:
    // `api` must outlive the screen; `onLogout` runs after "Se déconnecter"
    // has cleared the session. `clock` gives the local time (tests fix it).
    // `counts` keeps the drawer counts of the closings sent from this
    // workstation beyond the screen's life; none: the screen's own.
    CashHome(CashApi& api, std::function<void()> onLogout, CashHomeState::Clock clock = {}, QWidget* parent = nullptr,
             std::shared_ptr<ClosingCounts> counts = {});
    ~CashHome() override;

    CashHomeState& state() const { return *m_state; }

    ui::TopBar* topBar() const { return m_topBar; }
    ui::NavigationRail* rail() const { return m_rail; }
    ui::BottomNavigationBar* bottomBar() const { return m_bottomBar; }
    ui::LinearProgress* progress() const { return m_progress; }
    ui::ErrorBanner* banner() const { return m_banner; }
    // What runs on movements, one operation a line; hidden when nothing does.
    QLabel* operationsLine() const { return m_operationsLine; }
    ui::IconButton* refreshButton() const { return m_refresh; }
    QStackedWidget* sections() const { return m_sections; }
    DayView* dayView() const { return m_dayView; }
    DocumentsView* documentsView() const { return m_documentsView; }
    JournalView* journalView() const { return m_journalView; }
    ReportsView* reportsView() const { return m_reportsView; }
    NewEntrySection* newEntrySection() const { return m_newEntry; }

    // Builds the account menu from the session and opens it under the
    // account button; it deletes itself once closed.
    QMenu* openAccountMenu();

    // Opens the cashier accounts dialog ("Comptes caissiers") for the owner.
    void openUsers();

    // Opens "Raccourcis clavier", the sheet of every key of the screen and
    // of the print preview, over the screen; it is deleted once closed.
    ui::ShortcutSheet* openShortcutSheet();

    // The transient message bar, created in the window at its first message;
    // null until then.
    ui::Snackbar* messageBar() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addShortcuts();
    void redraw();
    // The new movement form of `kind`, as its card opens it.
    void openEntry(const QString& kind);
    // The refresh button's action; nothing while the spinner stands in for
    // the button.
    void pressRefresh();
    void showMessage(const QString& text, std::chrono::milliseconds duration);
    // Keeps the message bar above the bottom navigation bar.
    int messageBarOffset() const;

    std::unique_ptr<CashHomeState> m_state;
    QPointer<ui::Snackbar> m_snackbar;
    bool m_started = false;

    ui::TopBar* m_topBar;
    ui::IconButton* m_refresh;
    ui::CircularProgress* m_spinner;
    std::unique_ptr<ui::BusyFocus> m_refreshFocus;
    ui::IconButton* m_account;
    ui::NavigationRail* m_rail;
    ui::BottomNavigationBar* m_bottomBar;
    ui::LinearProgress* m_progress;
    QWidget* m_operationsBar;
    QLabel* m_operationsLine;
    ui::ErrorBanner* m_banner;
    QStackedWidget* m_sections;
    DayView* m_dayView;
    DocumentsView* m_documentsView;
    JournalView* m_journalView;
    ReportsView* m_reportsView;
    NewEntrySection* m_newEntry;
    ui::ScreenShortcuts* m_shortcuts;
};

}  // namespace ledravine
