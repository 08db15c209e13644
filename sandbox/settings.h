#pragma once

#include <string>
#include <string_view>

namespace ledravine::sandbox {

class Database;

// Named values of the server itself (company block, names it announces, time of
// the last Sage reading). Callers hold the database lock.
class Settings final
{
public:
    explicit Settings(Database& db)
        : m_db(db)
    {
    }

    std::string value(std::string_view key, std::string_view fallback = {});
    void setValue(std::string_view key, std::string_view value);

private:
    Database& m_db;
};

}  // namespace ledravine::sandbox
