/*
 * Builds the two settings of a bridge search, loopback or network, and decides which hosts may
 * receive traffic. The build flag acts twice: forBuild() picks the setting by it, and allows()
 * consults it again, so a scope filled in by hand cannot widen a loopback build.
 */
#include "lan_discovery/discovery_scope.h"

#include <QNetworkInterface>

namespace ledravine {

namespace {

#if LEDRAVINE_LAN_DISCOVERY_NETWORK
// A constant instead of conditional code keeps both branches compiled in either build.
constexpr bool kNetworkBuild = true;
#else
constexpr bool kNetworkBuild = false;
#endif

bool isLinkLocal(const QHostAddress& address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

QList<QHostAddress> interfaceAddresses()
{
    QList<QHostAddress> addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback() && !isLinkLocal(ip))
                addresses.append(ip);
        }
    }
    return addresses;
}

}  // namespace

DiscoveryScope DiscoveryScope::loopback()
{
    DiscoveryScope scope;
    scope.bindAddress = QHostAddress(QHostAddress::LocalHost);
    scope.broadcastAddress = QHostAddress(QHostAddress::LocalHost);
    scope.localAddresses = [] { return QList<QHostAddress>(); };
    scope.loopbackOnly = true;
    return scope;
}

DiscoveryScope DiscoveryScope::network()
{
    DiscoveryScope scope;
    scope.bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    scope.broadcastAddress = QHostAddress(QHostAddress::Broadcast);
    // Stores the function, not its result: interfaces are listed at each call, so a later search
    // sees the addresses of that moment.
    scope.localAddresses = interfaceAddresses;
    scope.loopbackOnly = false;
    return scope;
}

DiscoveryScope DiscoveryScope::forBuild()
{
    return kNetworkBuild ? network() : loopback();
}

bool DiscoveryScope::allows(const QString& host) const
{
    if (kNetworkBuild && !loopbackOnly)
        return true;
    // A host name is refused: what it resolves to is not ours to vouch for.
    const QHostAddress address(host);
    return address.protocol() == QAbstractSocket::IPv4Protocol
        && address.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
}

}  // namespace ledravine
