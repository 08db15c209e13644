#pragma once

#include <QtGlobal>

namespace ledravine::testsupport {

// A TCP port on 127.0.0.1 that nothing listens on (a refused connection).
quint16 closedTcpPort();

// A UDP port on 127.0.0.1 that was free a moment ago.
quint16 freeUdpPort();

}  // namespace ledravine::testsupport
