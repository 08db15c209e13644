#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace ledravine {

class CashApi;
class LoginPageState;

namespace ui {
class BusyFocus;
class Button;
class FlowLayout;
class TextField;
}  // namespace ui

// The login screen: server address, bridge search and chips, cashier account
// and password. Starts a bridge search as soon as it is built and calls
// `onLoggedIn` once a login succeeds.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    LoginPage(CashApi& api, std::function<void()> onLoggedIn, QWidget* parent = nullptr);
    ~LoginPage() override;

    LoginPageState& state() const { return *m_state; }

private:
    void redraw();
    void rebuildChips();

    LoginPageState* m_state;
    ui::TextField* m_address;
    ui::Button* m_detect;
    ui::FlowLayout* m_bridgeRow;
    QList<QPointer<QWidget>> m_chips;
    QLabel* m_info;
    ui::TextField* m_user;
    ui::TextField* m_password;
    QLabel* m_error;
    ui::Button* m_login;
    std::unique_ptr<ui::BusyFocus> m_busyFocus;
};

}  // namespace ledravine
