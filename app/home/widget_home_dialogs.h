#pragma once

#include "home/home_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace ledravine {

class CashApi;

namespace ui {
class Snackbar;
}

// The home screen's dialogs as modal widgets over `host`, and its message bar
// floating over `host`. Once `host` is gone every dialog answers as if
// dismissed.
class WidgetHomeDialogs final : public HomeDialogs
{
public:
    WidgetHomeDialogs(CashApi& api, QWidget* host);
    ~WidgetHomeDialogs() override;
    Q_DISABLE_COPY_MOVE(WidgetHomeDialogs)

    ui::Snackbar* snackbar() const { return m_snackbar; }

    QCoro::Task<std::optional<QDate>> pickDay(QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QDate from, QDate to, QDate first, QDate last) override;
    QCoro::Task<DetailAction> showMovementDetail(const MovementDetail& detail,
                                                 std::function<void(DetailAction)> stayOpen) override;
    QCoro::Task<bool> openEntry(const QString& kind, const std::optional<JsonObject>& document) override;
    QCoro::Task<> openUsers() override;
    void showMessage(const QString& text, std::chrono::milliseconds duration) override;

private:
    CashApi& m_api;
    QPointer<QWidget> m_host;
    QPointer<ui::Snackbar> m_snackbar;
};

}  // namespace ledravine
