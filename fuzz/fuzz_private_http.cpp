// An address typed as a bridge's: whether it is plain http on the shop's own
// network.
#include "cash_api/cash_api.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)ledravine::CashApi::isPrivateHttp(address);
    return 0;
}
