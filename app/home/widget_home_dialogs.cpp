/*
 * Shows the home screen's dialogs over the host and turns each outcome into an awaited value. The
 * pickers and the movement detail share one course: answer as dismissed if the host is gone,
 * connect a handler that copies the choice out, run the dialog, return the copy. Entry forms are
 * handed to openMovementForm, and messages go to the one snackbar created with the object.
 */
#include "home/widget_home_dialogs.h"

#include "home/movement_detail_dialog.h"
#include "movements/dialog_run.h"
#include "movements/movement_entry.h"
#include "ui/date_picker_dialog.h"
#include "ui/date_range_picker_dialog.h"
#include "ui/snackbar.h"

#include <memory>

namespace ledravine {

WidgetHomeDialogs::WidgetHomeDialogs(CashApi& api, QWidget* host)
    : m_api(api)
    , m_host(host)
    , m_snackbar(new ui::Snackbar(host))
{
}

WidgetHomeDialogs::~WidgetHomeDialogs() = default;

// The pickers' first day is 2000-01-01 by construction; `last` is today.
QCoro::Task<std::optional<QDate>> WidgetHomeDialogs::pickDay(QDate initial, QDate, QDate last)
{
    if (!m_host)
        co_return std::nullopt;
    auto* dialog = new ui::DatePickerDialog(initial, m_host, last);
    // Read while the dialog still exists: it is deleted once it has finished.
    auto chosen = std::make_shared<std::optional<QDate>>();
    // Only acceptance writes the value, so a cancelled picker leaves it empty and the caller gets
    // nullopt. The lambda shares ownership of the result, which stays valid whichever of the
    // handler and this coroutine ends first.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->selectedDate(); });
    co_await runDialog(dialog);
    co_return *chosen;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> WidgetHomeDialogs::pickRange(QDate from, QDate to, QDate,
                                                                                 QDate last)
{
    if (!m_host)
        co_return std::nullopt;
    auto* dialog = new ui::DateRangePickerDialog(from, to, m_host, last);
    auto chosen = std::make_shared<std::optional<std::pair<QDate, QDate>>>();
    // Both ends are read in the same handler, so the caller gets a complete range or none.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, chosen] { *chosen = std::pair{dialog->from(), dialog->to()}; });
    co_await runDialog(dialog);
    co_return *chosen;
}

QCoro::Task<DetailAction> WidgetHomeDialogs::showMovementDetail(const MovementDetail& detail,
                                                                std::function<void(DetailAction)> stayOpen)
{
    if (!m_host)
        co_return DetailAction::Close;
    auto* dialog = new MovementDetailDialog(detail, std::move(stayOpen), m_host);
    // Close is the answer if the dialog goes away without ever emitting finished.
    auto chosen = std::make_shared<DetailAction>(DetailAction::Close);
    // Unlike the pickers, this listens to finished, which QDialog emits on acceptance and on
    // rejection alike, so the chosen action is read either way.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen] { *chosen = dialog->chosen(); });
    co_await runDialog(dialog);
    co_return *chosen;
}

QCoro::Task<bool> WidgetHomeDialogs::openEntry(const QString& kind, const std::optional<JsonObject>& document)
{
    if (!m_host)
        co_return false;
    co_return co_await openMovementForm(m_api, m_host, kind, document);
}

QCoro::Task<> WidgetHomeDialogs::openUsers()
{
    // The cashier accounts screen comes with its own work; until then the
    // entry says so.
    showMessage(QString::fromUtf8("Fonction disponible prochainement."), defaultMessageTime);
    // Makes this function a coroutine: without a co_ keyword in the body, it would have to build
    // and return a task itself.
    co_return;
}

void WidgetHomeDialogs::showMessage(const QString& text, std::chrono::milliseconds duration)
{
    // The snackbar is given the host as parent and can be deleted with it; the message is then
    // dropped.
    if (m_snackbar)
        m_snackbar->showMessage(text, duration);
}

}  // namespace ledravine
