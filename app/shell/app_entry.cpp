#include "shell/app_entry.h"

#include "cash_api/cash_api.h"
#include "shell/cash_app.h"
#include "ui/click_guard.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <QCoro/QCoroTask>

QWidget* ledravine_start(int /*argc*/, const char* const* /*argv*/)
{
    using namespace ledravine;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    ui::applyTheme(*application);
    // Owned by the application: no click goes through a dialog that opens or
    // closes under the pointer.
    new ui::ClickGuard(*application);
    // The dialogs Qt draws itself (print, save) speak French like the rest.
    auto* translator = new QTranslator(application);
    if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application->installTranslator(translator);
    else
        delete translator;
    // Lives as long as the process: every screen holds it by reference.
    auto* api = new CashApi;
    api->setParent(application);
    QCoro::waitFor(api->restore());
    return new CashApp(*api);
}
