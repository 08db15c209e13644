#pragma once

#include <QString>

namespace ledravine::endpoints {

// Every path of the cash server that the client calls, in one place.
inline const QString login = QStringLiteral("/api/v1/auth/login");
inline const QString users = QStringLiteral("/api/v1/accounts/users");
// What every path of the cash book starts with.
inline const QString cashPrefix = QStringLiteral("/api/v1/caisse/");
inline const QString meta = QStringLiteral("/api/v1/caisse/meta");
inline const QString summary = QStringLiteral("/api/v1/caisse/summary");
inline const QString dailyReport = QStringLiteral("/api/v1/caisse/reports/daily");
inline const QString movements = QStringLiteral("/api/v1/caisse/mouvements");
inline const QString document = QStringLiteral("/api/v1/caisse/document");
inline const QString documents = QStringLiteral("/api/v1/caisse/documents");
inline const QString clients = QStringLiteral("/api/v1/caisse/clients");
inline const QString closings = QStringLiteral("/api/v1/caisse/closings");
inline const QString syncRequest = QStringLiteral("/api/v1/caisse/sync/request");
inline const QString syncStatus = QStringLiteral("/api/v1/caisse/sync/status");

// One recorded movement: "/api/v1/caisse/mouvements/<id>".
inline QString movement(qint64 id)
{
    return movements + QLatin1Char('/') + QString::number(id);
}

// An operation on a recorded movement ("modifier", "annuler", …):
// "/api/v1/caisse/mouvements/<id>/<operation>".
inline QString movementOperation(qint64 id, const char* operation)
{
    return movement(id) + QLatin1Char('/') + QLatin1String(operation);
}

}  // namespace ledravine::endpoints
