#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QUdpSocket>

namespace ledravine::testsupport {

// Plays the bridges of a shop network on 127.0.0.1: answers every datagram it
// receives with each of its beacons, in order.
class BeaconResponder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BeaconResponder)

public:
    explicit BeaconResponder(QObject* parent = nullptr);

    // Binds to 127.0.0.1 on a free port; false when that fails.
    bool listen();
    quint16 port() const { return m_socket.localPort(); }

    void setBeacons(QByteArrayList beacons) { m_beacons = std::move(beacons); }
    // "QUENTARIUM;ip=127.0.0.1;port=<port>;cash=1".
    static QByteArray beaconFor(quint16 httpPort);
    int queries() const { return m_queries; }

private:
    void answer();

    QUdpSocket m_socket;
    QByteArrayList m_beacons;
    int m_queries = 0;
};

}  // namespace ledravine::testsupport
