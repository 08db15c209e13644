#pragma once

#include "shell/cash_app_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace ledravine {

class CashApi;

// The page shown while the session is read: a circular progress indicator
// centred in the window.
QWidget* restoringScreen();

// The outermost frame: a progress page while restoring, then the home screen
// with a cloud session, else the login screen. Each switch discards the
// previous screen; the CashApi survives.
class CashApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashApp)

public:
    // Builds a screen with the session and the callback that leaves it.
    using ScreenFactory = std::function<QWidget*(CashApi& api, std::function<void()> leave)>;

    // The product's own login and home screens.
    explicit CashApp(CashApi& api, QWidget* parent = nullptr);
    CashApp(CashApi& api, ScreenFactory loginScreen, ScreenFactory homeScreen, QWidget* parent = nullptr);

    const CashAppState& state() const { return m_state; }
    QWidget* currentScreen() const { return m_screen; }

private:
    void redraw();

    CashApi& m_api;
    CashAppState m_state;
    ScreenFactory m_loginScreen;
    ScreenFactory m_homeScreen;
    QStackedLayout* m_layout;
    QPointer<QWidget> m_screen;
};

}  // namespace ledravine
