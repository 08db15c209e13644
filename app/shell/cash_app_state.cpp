/*
 * Picks home or login by whether the API holds a token; both setters emit changed() even when the
 * value stays the same.
 */
#include "shell/cash_app_state.h"

#include "cash_api/cash_api.h"

namespace ledravine {

CashAppState::CashAppState(CashApi& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

void CashAppState::start()
{
    m_loggedIn = !m_api.token().isEmpty();
    m_restoring = false;
    Q_EMIT changed();
}

void CashAppState::setLoggedIn(bool loggedIn)
{
    m_loggedIn = loggedIn;
    Q_EMIT changed();
}

}  // namespace ledravine
