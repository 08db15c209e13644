#pragma once

#include <QWidget>

#include <functional>

namespace ledravine {

class CashApi;

// The product's two screens, as the frame builds them.
QWidget* makeLoginScreen(CashApi& api, std::function<void()> onLoggedIn);
QWidget* makeHomeScreen(CashApi& api, std::function<void()> onLogout);

}  // namespace ledravine
