/*
 * Holds the record accessors that need more than a plain lookup: they check a number's type and
 * range, compare a kind, or turn a value into a list through listOf().
 */
#include "cash_api/records.h"

#include "cash_api/cash_api.h"

#include <limits>

namespace ledravine {

std::optional<qint64> MovementRecord::id() const
{
    const Json& id = value("id");
    // Stricter than wholeNumberOf(): 12 is accepted, but 12.0 and the text "12" give nothing.
    if (!id.is_number_integer())
        return std::nullopt;
    // An unsigned id beyond the signed range is no movement number of ours.
    if (id.is_number_unsigned() && id.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return id.get<qint64>();
}

JsonList MovementRecord::allocationHistory() const
{
    return listOf(value("allocation_history"));
}

JsonList MovementRecord::editHistory() const
{
    return listOf(value("edit_history"));
}

bool MovementRecord::isPayment() const
{
    return kind() == QLatin1String("versement");
}

JsonList DocumentRecord::documentLinks() const
{
    return listOf(value("document_links"));
}

JsonList DailyReport::movements() const
{
    return listOf(value("movements"));
}

std::optional<double> CompanyInfo::capital() const
{
    const Json& capital = value("capital");
    // Written as a negated "greater than" so that a NaN is refused along with 0 and negative
    // amounts.
    if (!capital.is_number() || !(capital.get<double>() > 0))
        return std::nullopt;
    return capital.get<double>();
}

}  // namespace ledravine
