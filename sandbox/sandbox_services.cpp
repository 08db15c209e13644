/*
 * Settings, ledger and sync state are put together here into the JSON that describes the company
 * and the caller's rights.
 */
#include "sandbox_services.h"

namespace ledravine::sandbox {

Json SandboxServices::societe()
{
    // Parsing runs with exceptions off, so malformed text gives a discarded value; that is not an
    // object and becomes {}, as a stored array or number does.
    Json block = Json::parse(settings.value("societe", "{}"), nullptr, false);
    return block.is_object() ? block : Json::object();
}

std::string SandboxServices::companyName()
{
    const Json block = societe();
    const auto it = block.find("raison");
    return it != block.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json SandboxServices::meta(const Caller& caller)
{
    const std::string locked = ledger.lockedUntil();
    return Json{{"societe", societe()},
                {"username", caller.username},
                {"account_owner", caller.owner},
                {"can_edit_cash_movements", caller.canEdit},
                {"locked_until", locked.empty() ? Json(nullptr) : Json(locked)},
                {"synced_at", sync.lastReading(settings.value("synced_at"))}};
}

}  // namespace ledravine::sandbox
