#pragma once

#include <QObject>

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

}  // namespace ledravine
