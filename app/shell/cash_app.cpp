#include "shell/cash_app.h"

#include "cash_api/cash_api.h"
#include "common/drawer_count.h"
#include "shell/screens.h"
#include "ui/circular_progress.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ledravine {

QWidget* restoringScreen()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new ui::CircularProgress(48);
    spinner->setObjectName(QStringLiteral("restoringProgress"));
    spinner->setAccessibleName(QStringLiteral("Chargement"));
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

namespace {

// Home screens that share one keeper of the drawer counts, which lives as
// long as the frame: a sheet printed after a logout and a new login still
// holds the count of a closing sent before.
CashApp::ScreenFactory homeScreensSharingCounts()
{
    return [counts = std::make_shared<ClosingCounts>()](CashApi& api, std::function<void()> leave) {
        return makeHomeScreen(api, counts, std::move(leave));
    };
}

}  // namespace

CashApp::CashApp(CashApi& api, QWidget* parent)
    : CashApp(api, makeLoginScreen, homeScreensSharingCounts(), parent)
{
}

CashApp::CashApp(CashApi& api, ScreenFactory loginScreen, ScreenFactory homeScreen, QWidget* parent)
    : QWidget(parent)
    , m_api(api)
    , m_state(api)
    , m_loginScreen(std::move(loginScreen))
    , m_homeScreen(std::move(homeScreen))
    , m_layout(new QStackedLayout(this))
{
    setAccessibleName(QStringLiteral("LEDRAVINE"));
    connect(&m_state, &CashAppState::changed, this, &CashApp::redraw);
    redraw();
    // The session was read before the frame was built, so the real screen is
    // chosen before the first paint.
    m_state.start();
}

void CashApp::redraw()
{
    QWidget* next = nullptr;
    if (m_state.restoring()) {
        next = restoringScreen();
    } else if (m_state.loggedIn()) {
        next = m_homeScreen(m_api, [this] { m_state.setLoggedIn(false); });
    } else {
        next = m_loginScreen(m_api, [this] { m_state.setLoggedIn(true); });
    }
    QWidget* previous = m_screen;
    m_screen = next;
    m_layout->addWidget(next);
    m_layout->setCurrentWidget(next);
    if (previous) {
        m_layout->removeWidget(previous);
        // The callback that led here may still be running inside the old screen.
        previous->deleteLater();
    }
}

}  // namespace ledravine
