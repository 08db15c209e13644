#pragma once

#include "home/cash_home_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QStackedWidget;

namespace ledravine {

class CashApi;
class DayView;
class HomeDialogs;
class JournalView;
class WidgetHomeDialogs;

namespace ui {
class BottomNavigationBar;
class CircularProgress;
class ErrorBanner;
class IconButton;
class LinearProgress;
class NavigationRail;
class TopBar;
}  // namespace ui

// The home screen: a top bar (title, refresh button, account menu), a
// navigation rail in wide windows or a bottom bar in narrow ones, a thin
// progress bar while loading, the error banner with "Réessayer", and the
// selected section. Draws its CashHomeState and forwards the user's actions
// to it. Loads the day view when first shown, then refreshes the documents
// every 30 seconds while they are shown.
class CashHome final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashHome)

public:
    // The screen with its own dialogs and message bar. `api` must outlive
    // it; `onLogout` runs after "Se déconnecter" has cleared the session.
    CashHome(CashApi& api, std::function<void()> onLogout, QWidget* parent = nullptr);
    // The same screen answering its dialogs through `dialogs` (which must
    // outlive it) on the day given by `clock`; for tests and tools.
    CashHome(CashApi& api, std::function<void()> onLogout, HomeDialogs& dialogs, CashHomeState::Clock clock,
             QWidget* parent = nullptr);
    ~CashHome() override;

    CashHomeState& state() const { return *m_state; }

    ui::TopBar* topBar() const { return m_topBar; }
    ui::NavigationRail* rail() const { return m_rail; }
    ui::BottomNavigationBar* bottomBar() const { return m_bottomBar; }
    ui::LinearProgress* progress() const { return m_progress; }
    ui::ErrorBanner* banner() const { return m_banner; }
    ui::IconButton* refreshButton() const { return m_refresh; }
    QStackedWidget* sections() const { return m_sections; }
    DayView* dayView() const { return m_dayView; }
    JournalView* journalView() const { return m_journalView; }

    // Builds the account menu from the session and opens it under the
    // account button; it deletes itself once closed.
    QMenu* openAccountMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // `dialogs` null: the screen's own widgets.
    CashHome(CashApi& api, std::function<void()> onLogout, HomeDialogs* dialogs, CashHomeState::Clock clock,
             QWidget* parent);
    void redraw();

    std::unique_ptr<WidgetHomeDialogs> m_ownDialogs;
    std::unique_ptr<CashHomeState> m_state;
    bool m_started = false;

    ui::TopBar* m_topBar;
    ui::IconButton* m_refresh;
    ui::CircularProgress* m_spinner;
    ui::IconButton* m_account;
    ui::NavigationRail* m_rail;
    ui::BottomNavigationBar* m_bottomBar;
    ui::LinearProgress* m_progress;
    ui::ErrorBanner* m_banner;
    QStackedWidget* m_sections;
    DayView* m_dayView;
    JournalView* m_journalView;
};

}  // namespace ledravine
