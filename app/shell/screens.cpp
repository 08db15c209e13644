/*
 * Creates the login and home widgets without a parent, so the caller must take ownership; `counts`
 * is shared with the home screen.
 */
#include "shell/screens.h"

#include "home/cash_home.h"
#include "shell/login_page.h"

namespace ledravine {

QWidget* makeLoginScreen(CashApi& api, std::function<void()> onLoggedIn)
{
    return new LoginPage(api, std::move(onLoggedIn));
}

QWidget* makeHomeScreen(CashApi& api, std::shared_ptr<ClosingCounts> counts, std::function<void()> onLogout)
{
    return new CashHome(api, std::move(onLogout), {}, nullptr, std::move(counts));
}

}  // namespace ledravine
