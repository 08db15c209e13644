#pragma once

#include "cash_api/cash_api.h"

#include <QString>

#include <memory>
#include <optional>

namespace ledravine::testsupport {

// A session as a login leaves it in the preferences store. Empty texts and
// unset flags are not written.
struct StoredSession
{
    QString baseUrl = {};
    QString token = {};
    QString username = {};
    QString company = {};
    QString lanBaseUrl = {};
    QString lanToken = {};
    std::optional<bool> owner = {};
    std::optional<bool> canEditMovements = {};
};

// Writes `session` into a new preferences file at `iniPath`, then builds a
// CashApi on it with `options` (its store replaced) and restores it.
std::unique_ptr<CashApi> restoredSession(const QString& iniPath, const StoredSession& session,
                                         CashApi::Options options = {});

}  // namespace ledravine::testsupport
