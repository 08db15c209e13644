/*
 * Posts a read request to the bridge, takes the number it answers with, and polls the status of
 * that number until it reads "complete". The task ends normally both on completion and when the
 * owner has gone, so a normal end alone does not prove that the read finished.
 */
#include "home/sage_read.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"

#include <QDeadlineTimer>

#include <QCoro/QCoroTimer>

namespace ledravine {

QCoro::Task<> readSage(CashApi& api, SageReadTiming timing, QPointer<const QObject> owner)
{
    const JsonObject reply = co_await api.post(endpoints::syncRequest, JsonObject::object());
    // Any whole number identifies the request, also when written 12.0; a
    // fraction would be cut to another request's number.
    const std::optional<qint64> requestId = wholeNumberOf(valueAt(reply, "request_id"));
    if (!requestId)
        throw CashError(
            QStringLiteral("Réponse du pont illisible : la demande de lecture Sage n’a pas d’identifiant."));
    const Query query{{QStringLiteral("request_id"), QString::number(*requestId)}};
    const QDeadlineTimer deadline(timing.deadline);
    while (true) {
        // Tested once per round, before the wait: with the default 3 s and 120 s, about 40 polls
        // fit when replies are immediate.
        if (deadline.hasExpired())
            throw CashError(QStringLiteral("Le pont Sage ne répond pas. Vérifiez qu’il est ouvert sur le serveur et "
                                           "que la synchronisation LEDRAVINE est active."));
        co_await QCoro::sleepFor(timing.pollInterval);
        // The owner can go during any suspension, so it is tested after the wait and again after
        // the reply.
        if (!owner)
            co_return;
        const JsonObject status = co_await api.get(endpoints::syncStatus, query);
        if (!owner)
            co_return;
        if (textAt(status, "status") == QLatin1String("complete"))
            co_return;
    }
}

}  // namespace ledravine
