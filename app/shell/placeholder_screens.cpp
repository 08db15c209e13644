/*
 * Builds a login and a home widget with no parent, so the caller takes ownership of what it gets.
 * The home widget's button starts the logout through `api`, then calls onLogout once that task has
 * finished.
 */
#include "shell/placeholder_screens.h"

#include "cash_api/cash_api.h"
#include "shell/login_page.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledravine {

QWidget* makeLoginScreen(CashApi& api, std::function<void()> onLoggedIn)
{
    return new LoginPage(api, std::move(onLoggedIn));
}

QWidget* makeHomeScreen(CashApi& api, std::function<void()> onLogout)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homeScreen"));
    auto* layout = new QVBoxLayout(page);
    auto* who = new QLabel(QStringLiteral("%1 • %2").arg(api.username(), api.company()));
    auto* leave = new QPushButton(QStringLiteral("Se déconnecter"));
    leave->setAccessibleName(leave->text());
    // `api` is captured by reference, so it must outlive the page. The guard skips onLogout if the
    // page is gone when the logout ends.
    QObject::connect(leave, &QPushButton::clicked, page, [&api, page, onLogout] {
        QPointer<QWidget> guard(page);
        QCoro::connect(api.logout(), page, [guard, onLogout] {
            if (guard)
                onLogout();
        });
    });
    layout->addStretch();
    layout->addWidget(who, 0, Qt::AlignCenter);
    layout->addWidget(leave, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

}  // namespace ledravine
