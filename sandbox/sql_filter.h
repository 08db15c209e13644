#pragma once

#include "database.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ledravine::sandbox {

// The WHERE clause of a list query, built from the filters a request gives.
// Values travel as bound parameters, never inside the SQL text.
class SqlFilter final
{
public:
    using Value = std::variant<std::int64_t, std::string>;

    // Adds one condition joined with AND; `values` fill its "?" in order.
    void add(std::string condition, std::vector<Value> values = {});
    // " WHERE a AND b", or "" without conditions.
    std::string where() const;
    // Binds the values from parameter `first` on; returns the next free index.
    int bindTo(Statement& statement, int first = 1) const;

private:
    std::vector<std::string> m_conditions;
    std::vector<Value> m_values;
};

// Statement::step, except that SQLite's "integer overflow" — raised by SUM, and
// by the cash triggers rather than let a total turn into a float — becomes the
// refusal of a total out of range (ApiError 409).
bool stepInRange(Statement& statement);

// Runs a statement without result rows, as stepInRange.
template <typename... Args>
void runInRange(Database& db, std::string_view sql, const Args&... args)
{
    auto statement = db.query(sql, args...);
    while (stepInRange(statement)) { }
}

// `text` made safe inside a LIKE pattern with ESCAPE '\', wrapped in "%...%".
std::string containsPattern(const std::string& text);

}  // namespace ledravine::sandbox
