#pragma once

#include <QString>

namespace ledravine::Keys {

// The preferences keys of the stored session. Only CashApi writes them; test
// fixtures name them from here.
inline const QString base = QStringLiteral("ledravine_base");
inline const QString lanBase = QStringLiteral("ledravine_lan_base");
inline const QString token = QStringLiteral("ledravine_token");
inline const QString lanToken = QStringLiteral("ledravine_lan_token");
inline const QString username = QStringLiteral("ledravine_username");
inline const QString company = QStringLiteral("ledravine_company");
inline const QString owner = QStringLiteral("ledravine_owner");
inline const QString canEdit = QStringLiteral("ledravine_can_edit_movements");
inline const QString lanLabel = QStringLiteral("ledravine_lan_label");

}  // namespace ledravine::Keys
