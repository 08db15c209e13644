#include "bounded_json/bounded_json.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <string>

using namespace ledravine;
using Json = nlohmann::json;

namespace {

std::string nested(int levels, const std::string& inner = {})
{
    return std::string(std::size_t(levels), '[') + inner + std::string(std::size_t(levels), ']');
}

// The processor time this thread has used, in seconds: unlike the wall
// clock, it does not count the time other processes of a busy machine take.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The least processor time of a few readings of `text` by `read`.
template <class Read>
double leastTime(const std::string& text, Read read)
{
    double least = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double start = threadSeconds();
        const Json parsed = read(text);
        least = std::min(least, threadSeconds() - start);
        if (parsed.is_discarded())
            return -1;
    }
    return least;
}

}  // namespace

class TestBoundedJson final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void depth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("200 lists") << QByteArray::fromStdString(nested(kMaxJsonDepth)) << true;
        QTest::newRow("201 lists") << QByteArray::fromStdString(nested(kMaxJsonDepth + 1)) << false;
        QTest::newRow("200 objects") << QByteArray::fromStdString([] {
            std::string text;
            for (int level = 0; level < kMaxJsonDepth - 1; ++level)
                text += "{\"a\":";
            text += "{}";
            text += std::string(std::size_t(kMaxJsonDepth - 1), '}');
            return text;
        }()) << true;
        QTest::newRow("brackets inside a string count for nothing")
            << QByteArray::fromStdString("[\"[[[{{{" + std::string(500, '[') + "\"]") << true;
        QTest::newRow("an escaped quote does not end the string")
            << QByteArray::fromStdString("[\"\\\"" + std::string(500, '[') + "\"]") << true;
        QTest::newRow("an escaped backslash ends before the quote")
            << QByteArray::fromStdString("[\"\\\\\"," + nested(kMaxJsonDepth) + "]") << false;
        QTest::newRow("not JSON") << QByteArray("[1,") << false;
        QTest::newRow("closing more than it opens") << QByteArray("]]]]") << false;
    }
    void depth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        const Json parsed = parseBoundedJson<Json>(view);
        QCOMPARE(!parsed.is_discarded(), read);
        if (read)
            QVERIFY(parsed == Json::parse(view));
        QCOMPARE(!parseBoundedJson<nlohmann::ordered_json>(view).is_discarded(), read);
    }

    // A list of many small objects costs what the plain parser costs, not a
    // scan of the list for each object (64 KB of them took about a second).
    // Processor times of the same thread in one run, with a wide margin.
    void longListsReadInLinearTime()
    {
        std::string text = "[";
        while (text.size() < 64 * 1024)
            text += "{},";
        text.back() = ']';
        const double plain = leastTime(text, [](const std::string& t) { return Json::parse(t); });
        const double bounded = leastTime(text, [](const std::string& t) { return parseBoundedJson<Json>(t); });
        QVERIFY(plain >= 0 && bounded >= 0);
        QVERIFY2(bounded <= 10 * plain + 0.005,
                 qPrintable(QStringLiteral("%1 s against %2 s for the plain parser").arg(bounded).arg(plain)));
    }
};

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "test_bounded_json.moc"
