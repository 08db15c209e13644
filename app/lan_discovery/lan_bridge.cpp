/*
 * Joins a bridge's address and company into one line; an empty company still leaves the separator.
 */
#include "lan_discovery/lan_bridge.h"

namespace ledravine {

QString LanBridge::toString() const
{
    return baseUrl + QStringLiteral(" · ") + company;
}

}  // namespace ledravine
