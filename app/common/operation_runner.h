#pragma once

#include "cash_api/http_exchange.h"
#include "cash_api/json.h"
#include "common/form_save.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// How an operation started from the home screen runs and reports: its
// messages for the message bar, and the reload of what the screen shows once
// a change went through. Shared by the objects that run the operations of
// each section.
class OperationRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationRunner)

public:
    // How long a message stays when the caller names no time.
    static constexpr std::chrono::milliseconds defaultMessageTime{4000};

    // `reload` brings what the screen shows up to date after a change.
    OperationRunner(CashApi& api, std::function<QCoro::Task<>()> reload, QObject* parent = nullptr);
    ~OperationRunner() override;

    CashApi& api() const { return m_api; }

    // Runs `operation`: on success "Opération terminée." then the reload; on
    // failure only the cleaned message. Never fails.
    QCoro::Task<> action(std::function<QCoro::Task<>()> operation);
    // POSTs `body` to `path` through action().
    QCoro::Task<> post(QString path, JsonObject body);
    // The reload after a change. Never fails.
    QCoro::Task<> reload();
    // GET `path`; on a failure its message goes to the message bar and
    // nothing is returned.
    QCoro::Task<std::optional<JsonObject>> getOrSay(QString path, Query query);

    // The movement's id; nothing, with a message, when it is not a whole
    // number.
    std::optional<qint64> operationId(const JsonObject& movement);
    // "/api/v1/caisse/mouvements/<id>/<operation>"; nothing, with a message,
    // when the id is not a whole number.
    std::optional<QString> operationPath(const JsonObject& movement, const char* operation);

    // How a form ended, told the same way for every form: after a save
    // `saved` runs, `savedAfterClose` said first when the form had closed
    // while it saved; a failure after the close is said. Never fails.
    QCoro::Task<> afterForm(FormResult result, QString savedAfterClose, std::function<QCoro::Task<>()> saved);

    void say(const QString& text, std::chrono::milliseconds duration = defaultMessageTime);

Q_SIGNALS:
    // A message for the transient message bar.
    void message(const QString& text, std::chrono::milliseconds duration);

private:
    CashApi& m_api;
    std::function<QCoro::Task<>()> m_reload;
};

}  // namespace ledravine
