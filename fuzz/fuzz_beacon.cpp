// A bridge's reply datagram. Input: the sender address, a line break, then
// the datagram; without a line break, the whole input is the datagram and
// there is no sender. Whatever it says, a bridge it yields is an http address
// on a plain IPv4 host.
#include "lan_discovery/lan_discovery.h"

#include <QHostAddress>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineBreak = input.indexOf('\n');
    const QString sender = lineBreak < 0 ? QString() : QString::fromLatin1(input.left(lineBreak));
    const QString datagram = QString::fromUtf8(lineBreak < 0 ? input : input.mid(lineBreak + 1));
    const auto bridge = ledravine::LanDiscovery::parseBeacon(datagram, sender);
    if (!bridge)
        return 0;
    const QUrl url(bridge->baseUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.path().isEmpty() || url.port() <= 0
        || QHostAddress(url.host()).protocol() != QAbstractSocket::IPv4Protocol)
        std::abort();
    return 0;
}
