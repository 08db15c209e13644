#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace ledravine {

class CashApi;

// Which screen fills the window.
class CashAppState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashAppState)

public:
    explicit CashAppState(CashApi& api, QObject* parent = nullptr);

    // A cloud session exists: the home screen is shown.
    bool loggedIn() const { return m_loggedIn; }
    // The session has not been read yet: the progress page is shown.
    bool restoring() const { return m_restoring; }

    // The session has been read: choose between home and login.
    void start();
    void setLoggedIn(bool loggedIn);

Q_SIGNALS:
    void changed();

private:
    CashApi& m_api;
    bool m_loggedIn = false;
    bool m_restoring = true;
};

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
