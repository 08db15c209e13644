#pragma once

#include "cash_api/cash_api.h"
#include "support/stored_session.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace ledravine::bench {

struct Timing
{
    double mean = 0;
    double worst = 0;
};

// Repaints `window` `rounds` times, moving `scroll` by a third of a screen
// each time, as a user scrolling does.
inline Timing redraw(QWidget& window, QScrollArea* scroll, int rounds)
{
    std::vector<double> times;
    QScrollBar* bar = scroll->verticalScrollBar();
    for (int round = 0; round < rounds; ++round) {
        bar->setValue((bar->value() + scroll->viewport()->height() / 3) % std::max(1, bar->maximum()));
        QElapsedTimer timer;
        timer.start();
        window.repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Timing timing;
    for (const double time : times)
        timing.mean += time / double(times.size());
    timing.worst = *std::max_element(times.begin(), times.end());
    return timing;
}

// A session of "caisse1" on the server at `baseUrl`, kept in `folder`.
inline std::unique_ptr<CashApi> session(const QTemporaryDir& folder, const QString& baseUrl, const QString& token)
{
    CashApi::Options options;
    options.cloudBaseUrl = baseUrl;
    return testsupport::restoredSession(folder.filePath(QStringLiteral("session.ini")),
                                        {.baseUrl = baseUrl,
                                         .token = token,
                                         .username = QStringLiteral("caisse1"),
                                         .company = QStringLiteral("Quincaillerie du Plateau")},
                                        options);
}

}  // namespace ledravine::bench
