/*
 * Answers UDP queries from tests: each datagram is counted, then every beacon goes back to its
 * sender's address and port.
 */
#include "support/beacon_responder.h"

#include <QNetworkDatagram>

namespace ledravine::testsupport {

BeaconResponder::BeaconResponder(QObject* parent)
    : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &BeaconResponder::answer);
}

bool BeaconResponder::listen()
{
    return m_socket.bind(QHostAddress::LocalHost, 0);
}

QByteArray BeaconResponder::beaconFor(quint16 httpPort)
{
    return "QUENTARIUM;ip=127.0.0.1;port=" + QByteArray::number(httpPort) + ";cash=1";
}

void BeaconResponder::answer()
{
    // One readyRead can stand for several datagrams, and an unread one would keep the signal from
    // firing again.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram query = m_socket.receiveDatagram();
        ++m_queries;
        for (const QByteArray& beacon : m_beacons)
            m_socket.writeDatagram(beacon, query.senderAddress(), query.senderPort());
    }
}

}  // namespace ledravine::testsupport
