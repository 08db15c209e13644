/*
 * Checks the JSON number helpers at the edges of the signed 64-bit range. integerOf() and
 * integerAt() turn a value into a qint64 or give back the caller's fallback, while wholeNumberOf()
 * gives an empty optional instead and also refuses fractions. Some values are built in code and
 * others parsed from text, where the parser picks the stored number type itself.
 */
#include "cash_api/json.h"

#include <QTest>

#include <limits>

using namespace ledravine;

Q_DECLARE_METATYPE(ledravine::Json)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestJson final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerOf_data()
    {
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("expected");
        // The fallback is -7 so that a value read as 0 is told apart from one
        // that was refused.
        QTest::newRow("signed") << Json(-42) << qint64(-42);
        QTest::newRow("zero") << Json(0) << qint64(0);
        QTest::newRow("lowest signed") << Json(lowest) << lowest;
        QTest::newRow("unsigned") << Json(quint64(42)) << qint64(42);
        QTest::newRow("highest signed as unsigned") << Json(quint64(highest)) << highest;
        // This is 2^63, one more than a qint64 holds; a plain cast would wrap to the lowest value,
        // so the fallback is expected.
        QTest::newRow("unsigned just beyond the signed range") << Json(quint64(highest) + 1) << qint64(-7);
        QTest::newRow("highest unsigned") << Json(std::numeric_limits<quint64>::max()) << qint64(-7);
        QTest::newRow("parsed beyond the signed range") << Json::parse("9223372036854775808") << qint64(-7);
        QTest::newRow("parsed highest signed") << Json::parse("9223372036854775807") << highest;
        // Cut, not rounded down: a floor would give -13.
        QTest::newRow("float cut toward zero") << Json(-12.9) << qint64(-12);
        QTest::newRow("float beyond the signed range") << Json(1e19) << qint64(-7);
        QTest::newRow("text") << Json("12") << qint64(-7);
        QTest::newRow("null") << Json() << qint64(-7);
        QTest::newRow("boolean") << Json(true) << qint64(-7);
    }
    void integerOf()
    {
        QFETCH(Json, value);
        QFETCH(qint64, expected);
        // Qualified because the slot of the same name hides the free function inside this class.
        // The value is then read again through a key, which must make no difference.
        QCOMPARE(ledravine::integerOf(value, -7), expected);
        const Json object{{"n", value}};
        QCOMPARE(integerAt(object, "n", -7), expected);
    }

    void wholeNumberOf_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("integer") << Json::parse("12") << std::optional<qint64>(12);
        QTest::newRow("written with a point") << Json::parse("12.0") << std::optional<qint64>(12);
        QTest::newRow("with an exponent") << Json::parse("1.2e1") << std::optional<qint64>(12);
        QTest::newRow("negative zero") << Json::parse("-0.0") << std::optional<qint64>(0);
        // integerOf() cuts such a value to 12; here the fraction means there is no number to give.
        QTest::newRow("fraction") << Json::parse("12.5") << std::optional<qint64>();
        QTest::newRow("highest signed") << Json::parse("9223372036854775807")
                                        << std::optional<qint64>(9223372036854775807);
        // Exactly 2^63. The highest qint64 rounds to this same value when converted to double, so
        // a floating-point check for `<= highest` would let it through.
        QTest::newRow("2^63 as a float") << Json::parse("9.223372036854775808e18") << std::optional<qint64>();
        QTest::newRow("beyond the signed range") << Json::parse("9223372036854775808") << std::optional<qint64>();
        QTest::newRow("huge float") << Json::parse("1e300") << std::optional<qint64>();
        QTest::newRow("text") << Json("12") << std::optional<qint64>();
        QTest::newRow("null") << Json() << std::optional<qint64>();
    }
    void wholeNumberOf()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(ledravine::wholeNumberOf(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
