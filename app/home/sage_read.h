#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>

namespace ledravine {

class CashApi;

// The pace of a Sage read request: a status poll every `pollInterval`,
// given up `deadline` after the request was accepted.
struct SageReadTiming
{
    std::chrono::milliseconds pollInterval{3000};
    std::chrono::milliseconds deadline{120'000};
};

// Asks the bridge to read the Sage documents and polls until it says
// "complete". Fails with the French message when the request has no
// identifier or the deadline passes; stops silently once `owner` is gone.
QCoro::Task<> readSage(CashApi& api, SageReadTiming timing, QPointer<const QObject> owner);

}  // namespace ledravine
