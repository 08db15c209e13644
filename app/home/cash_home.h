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
class ReportsView;

namespace ui {
class BottomNavigationBar;
class BusyFocus;
class CircularProgress;
class ErrorBanner;
class IconButton;
class LinearProgress;
class NavigationRail;
class Snackbar;
class TopBar;
}  // namespace ui

// The home screen: a top bar (title, refresh button, account menu), a
// navigation rail in wide windows or a bottom bar in narrow ones, a thin
// progress bar while loading, a line naming the operations running on
// movements, the error banner with "Réessayer", and the selected section.
// Draws its CashHomeState and forwards the user's actions to it. Loads the day view when first shown, then refreshes
// the documents every 30 seconds while they are shown.
class CashHome final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashHome)

public:
    // `api` must outlive the screen; `onLogout` runs after "Se déconnecter"
    // has cleared the session. `clock` gives the local time (tests fix it).
    CashHome(CashApi& api, std::function<void()> onLogout, CashHomeState::Clock clock = {}, QWidget* parent = nullptr);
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

    // Builds the account menu from the session and opens it under the
    // account button; it deletes itself once closed.
    QMenu* openAccountMenu();

    // Opens the cashier accounts dialog ("Comptes caissiers") for the owner.
    void openUsers();

    // The transient message bar, created in the window at its first message;
    // null until then.
    ui::Snackbar* messageBar() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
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
};

}  // namespace ledravine
