#include "seams/detached.h"

#include <QTest>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace ledravine;
using namespace std::chrono_literals;

namespace {

// Fails after a turn of the event loop, so that nobody waits for it when it
// does.
QCoro::Task<> failLater(bool& reached, int kind)
{
    co_await QCoro::sleepFor(1ms);
    reached = true;
    if (kind == 0)
        throw std::runtime_error("boom");
    throw 42;
}

}  // namespace

// A task started without anyone waiting for it: what escapes it is a fault,
// and says so.
class TestDetached final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapingFailureIsLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("standard exception") << 0 << "A detached task failed: boom";
        QTest::newRow("anything else") << 1 << "A detached task failed: unknown exception";
    }

    void escapingFailureIsLogged()
    {
#ifndef QT_NO_DEBUG
        QSKIP("a debug build stops on purpose where a detached task fails");
#endif
        QFETCH(int, kind);
        QFETCH(QString, logged);
        bool reached = false;
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(logged));
        startDetached(failLater(reached, kind));
        QVERIFY(!reached);
        // The message comes as the failure escapes, right after `reached`.
        QTRY_VERIFY(reached);
    }
};

QTEST_GUILESS_MAIN(TestDetached)
#include "test_detached.moc"
