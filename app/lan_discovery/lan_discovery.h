#pragma once

#include "lan_discovery/discovery_scope.h"
#include "lan_discovery/lan_bridge.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ledravine {

// Finds the bridges reachable from this workstation: one UDP query, the replies
// of the listening window, direct probes of likely hosts when nobody replied,
// then a health check of every candidate. Runs on the thread that owns it;
// several discoveries may run at once, and a running one may outlive its
// LanDiscovery.
class LanDiscovery final
{
public:
    explicit LanDiscovery(DiscoveryScope scope = DiscoveryScope::forBuild());
    ~LanDiscovery();
    Q_DISABLE_COPY_MOVE(LanDiscovery)

    const DiscoveryScope& scope() const;

    // The confirmed bridges, cash-ready ones first, then by company in
    // character-code order (upper case before lower case). Never fails: every
    // problem only makes the list shorter, possibly empty. Only the first
    // DiscoveryScope::kMaxCandidates addresses announced are checked, a few
    // at a time, and the whole search ends within the scope's
    // searchTimeLimit, whoever replies.
    QCoro::Task<QList<LanBridge>> discover() const;

    // The candidate announced by one reply datagram (already decoded, invalid
    // UTF-8 replaced) sent from `sender`, or none when the text does not start
    // with "QUENTARIUM" or names no usable IPv4 address ("0.0.0.0", blank and
    // no sender, or anything but a dotted-quad address).
    static std::optional<LanBridge> parseBeacon(const QString& text, const QString& sender);

    // GET baseUrl + "/health" within the scope's time limit. Completes with
    // the bridge described by a 200 answer whose JSON object has "service"
    // "QUENTARIUM"; with none on any other answer, on any failure, past the
    // time limit, or when the scope does not allow the host. Never fails.
    QCoro::Task<std::optional<LanBridge>> confirm(const QString& baseUrl) const;

    // Confirms every host of `fallbackHosts(scope().localAddresses())` that
    // the scope allows, on the probe port, all at once. Completes, once all
    // have finished, with the confirmed bridges in the order in which their
    // confirmations finished. Never fails.
    QCoro::Task<QList<LanBridge>> probeLocalFallbacks() const;

    // "127.0.0.1", then for every address its first three parts + ".1" and
    // the address itself, each host once, in that order. Addresses whose text
    // does not have exactly four parts are skipped.
    static QStringList fallbackHosts(const QList<QHostAddress>& localAddresses);

private:
    struct Context;
    struct ConfirmationQueue;

    static QCoro::Task<QList<LanBridge>> runDiscover(std::shared_ptr<const Context> context);
    // Health checks end at the scope's time limit or at `searchEnd`,
    // whichever comes first.
    static QCoro::Task<std::optional<LanBridge>> runConfirm(std::shared_ptr<const Context> context, QString baseUrl,
                                                            QDeadlineTimer searchEnd);
    static QCoro::Task<QList<LanBridge>> runProbes(std::shared_ptr<const Context> context, QDeadlineTimer searchEnd);
    static QCoro::Task<> probeInto(std::shared_ptr<const Context> context, QString baseUrl, QDeadlineTimer searchEnd,
                                   std::shared_ptr<QList<LanBridge>> found);
    // Confirms candidates of `queue` one after the other until none is left
    // or the search has ended.
    static QCoro::Task<> confirmQueued(std::shared_ptr<const Context> context, std::shared_ptr<ConfirmationQueue> queue,
                                       QDeadlineTimer searchEnd);

    std::shared_ptr<const Context> m_context;
};

}  // namespace ledravine
