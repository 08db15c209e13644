#pragma once

#include <QHostAddress>
#include <QList>

#include <chrono>
#include <functional>

namespace ledravine {

// Where and how long a bridge discovery looks. The product uses `forBuild()`;
// tests build their own scope with short windows and their own ports.
struct DiscoveryScope
{
    // The bridges' protocol constants.
    static constexpr quint16 kQueryPort = 28120;
    static constexpr quint16 kBridgePort = 8120;
    // A search keeps the first distinct addresses announced up to this many;
    // later ones are ignored, so that a flood of replies cannot make it long.
    static constexpr qsizetype kMaxCandidates = 16;
    // The largest health answer read. A bridge says who it is in a few
    // hundred bytes: a larger answer is not a bridge's, and the check stops
    // reading and closes its connection.
    static constexpr qsizetype kMaxHealthAnswer = qsizetype{64} * 1024;
    // How many candidates' health checks run at the same time.
    static constexpr int kConcurrentConfirmations = 4;

    // Address the discovery socket is bound to (system-chosen port).
    QHostAddress bindAddress;
    // Destination of the query datagram.
    QHostAddress broadcastAddress;
    quint16 queryPort = kQueryPort;
    // Port of the fall-back probes.
    quint16 probePort = kBridgePort;
    // How long replies to the query are collected.
    std::chrono::milliseconds listeningWindow{3000};
    // Time limit of one health check; a later answer is ignored.
    std::chrono::milliseconds healthTimeLimit{2000};
    // The whole search, listening window included, ends within this time:
    // a health check still running then is abandoned and its candidate
    // dropped.
    std::chrono::milliseconds searchTimeLimit{6000};
    // The machine's own IPv4 addresses for the fall-back probes. It may throw;
    // a failure only ends the list.
    std::function<QList<QHostAddress>()> localAddresses;
    // When set, nothing is sent to an address outside 127.0.0.0/8.
    bool loopbackOnly = true;

    // Stays on 127.0.0.1: the query goes to 127.0.0.1 and no local address
    // is probed besides 127.0.0.1.
    static DiscoveryScope loopback();
    // The shop's network: broadcast to 255.255.255.255 from all IPv4
    // interfaces, and the machine's addresses (neither loopback nor
    // link-local) as fall-back hosts.
    static DiscoveryScope network();
    // `network()` in a build configured with LEDRAVINE_LAN_DISCOVERY=network,
    // `loopback()` otherwise.
    static DiscoveryScope forBuild();

    // True when traffic may be sent to `host`, an address or a host name.
    // When confined to loopback, only IPv4 addresses in 127.0.0.0/8 are
    // allowed; a build configured for loopback discovery is always confined,
    // whatever `loopbackOnly` says.
    bool allows(const QString& host) const;
};

}  // namespace ledravine
