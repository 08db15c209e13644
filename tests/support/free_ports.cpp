/*
 * Binds a temporary socket to port 0, so the system picks the port, and frees it on return.
 */
#include "support/free_ports.h"

#include <QTcpServer>
#include <QUdpSocket>

namespace ledravine::testsupport {

quint16 closedTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

}  // namespace ledravine::testsupport
