/*
 * Builds a WHERE clause and its parameters from two lists that grow together in add(), so where()
 * and bindTo() agree as long as both follow the order of the calls.
 */
#include "sql_filter.h"

#include "amount_text.h"

#include <stdexcept>

namespace ledravine::sandbox {

void SqlFilter::add(std::string condition, std::vector<Value> values)
{
    // The condition must hold as many "?" as there are values: a mismatch would shift every later
    // parameter.
    m_conditions.push_back(std::move(condition));
    m_values.insert(m_values.end(), values.begin(), values.end());
}

std::string SqlFilter::where() const
{
    std::string clause;
    for (const auto& condition : m_conditions)
        clause += (clause.empty() ? " WHERE " : " AND ") + condition;
    return clause;
}

int SqlFilter::bindTo(Statement& statement, int first) const
{
    int index = first;
    for (const auto& value : m_values)
        std::visit([&](const auto& v) { statement.bind(index++, v); }, value);
    return index;
}

bool stepInRange(Statement& statement)
{
    try {
        return statement.step();
    } catch (const std::runtime_error& error) {
        // Only the end of the message is compared, so text in front of it does not matter.
        if (std::string_view(error.what()).ends_with("integer overflow"))
            refuseTotalOutOfRange();
        throw;
    }
}

std::string containsPattern(const std::string& text)
{
    std::string pattern = "%";
    for (const char c : text) {
        // The escape character is itself escaped: `5%\` becomes `%5\%\\%`.
        if (c == '%' || c == '_' || c == '\\')
            pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

}  // namespace ledravine::sandbox
