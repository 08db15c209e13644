/*
 * Keeps one text per key in the settings table: a write inserts the key or overwrites its value.
 */
#include "settings.h"

#include "database.h"

namespace ledravine::sandbox {

std::string Settings::value(std::string_view key, std::string_view fallback)
{
    auto row = m_db.query("SELECT value FROM settings WHERE key = ?", key);
    // Only a missing row gives the fallback.
    return row.step() ? row.text(0) : std::string(fallback);
}

void Settings::setValue(std::string_view key, std::string_view value)
{
    m_db.run("INSERT INTO settings(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
             key, value);
}

}  // namespace ledravine::sandbox
