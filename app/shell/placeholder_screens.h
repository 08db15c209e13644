#pragma once

#include <QWidget>

#include <functional>

namespace ledravine {

class CashApi;

// Stand-ins for the login and home screens until those are built.
QWidget* makeLoginScreen(CashApi& api, std::function<void()> onLoggedIn);
QWidget* makeHomeScreen(CashApi& api, std::function<void()> onLogout);

}  // namespace ledravine
