#include "shell/app_entry.h"

#include "cash_api/cash_api.h"
#include "shell/cash_app.h"
#include "ui/theme.h"

#include <QApplication>

#include <QCoro/QCoroTask>

QWidget* ledravine_start()
{
    using namespace ledravine;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    ui::applyTheme(*application);
    // Lives as long as the process: every screen holds it by reference.
    auto* api = new CashApi;
    api->setParent(application);
    QCoro::waitFor(api->restore());
    return new CashApp(*api);
}
