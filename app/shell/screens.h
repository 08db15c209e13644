#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace ledravine {

class CashApi;
class ClosingCounts;

// The product's two screens, as the frame builds them.
QWidget* makeLoginScreen(CashApi& api, std::function<void()> onLoggedIn);
// The home screens of one frame share `counts`, the drawer counts of the
// closings sent from this workstation.
QWidget* makeHomeScreen(CashApi& api, std::shared_ptr<ClosingCounts> counts, std::function<void()> onLogout);

}  // namespace ledravine
