#pragma once

#include <QMetaType>
#include <QString>

namespace ledravine {

// One bridge found on the shop's network, as confirmed by its health answer.
struct LanBridge
{
    // "http://" + host + ":" + port; the API paths are appended to it.
    QString baseUrl;
    // Company (Sage database) served by the bridge; may be "".
    QString company;
    // Server name reported by the bridge; may be "".
    QString server;
    // The bridge's cash service is ready to be used.
    bool cashReady = false;

    // baseUrl + " · " + company.
    QString toString() const;

    friend bool operator==(const LanBridge&, const LanBridge&) = default;
};

}  // namespace ledravine

Q_DECLARE_METATYPE(ledravine::LanBridge)
