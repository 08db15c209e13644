/*
 * Checks the texts shown for amounts, payment methods, movement kinds and days, and the reading of
 * typed amounts. Most slots come in pairs: Qt Test runs the "_data" slot first to fill a table,
 * then calls the slot of the same name once per row, which fetches the columns by name. Besides
 * ordinary values, the tables pin down what happens to input that cannot be read: amounts fall
 * back to zero, while unknown codes and days come back unchanged.
 */
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "support/typed_amount_cases.h"

#include <QTest>
#include <QTimeZone>

using namespace ledravine;

// Lets QVariant carry a Json, which the test table's columns need. It has to stand outside any
// namespace and before the first column of that type.
Q_DECLARE_METATYPE(ledravine::Json)

class TestFormatting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void money_data()
    {
        // Values are whole cents: 123456 is shown as 1234 units and 56 cents, with the thousands
        // set apart.
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << Json(0) << "0,00";
        QTest::newRow("five cents") << Json(5) << "0,05";
        QTest::newRow("minus five cents") << Json(-5) << "-0,05";
        QTest::newRow("thousands") << Json(123456) << "1 234,56";
        QTest::newRow("minus a million") << Json(-100000000) << "-1 000 000,00";
        // The next three rows sit at the edges of digit grouping: 999 cents have a single unit
        // digit, 100000 are the first to need a separator, and 99999999 are the last with only
        // one.
        QTest::newRow("999") << Json(999) << "9,99";
        QTest::newRow("100000") << Json(100000) << "1 000,00";
        QTest::newRow("99999999") << Json(99999999) << "999 999,99";
        QTest::newRow("text -2500") << Json("-2500") << "-25,00";
        QTest::newRow("text +2500") << Json("+2500") << "25,00";
        // Text has to be a whole number of cents, so a decimal point makes it unreadable instead
        // of being taken for 12 units and 50 cents.
        QTest::newRow("text with decimal point") << Json("12.50") << "0,00";
        QTest::newRow("text with inner blank") << Json("1 500") << "0,00";
        QTest::newRow("text with outer blanks") << Json(" 1500 ") << "15,00";
        QTest::newRow("empty text") << Json("") << "0,00";
        QTest::newRow("null") << Json() << "0,00";
        QTest::newRow("boolean") << Json(true) << "0,00";
        // Rounding would give 0,13 here; the fraction of a cent is dropped instead, for negative
        // values too.
        QTest::newRow("float cut toward zero") << Json(12.9) << "0,12";
        QTest::newRow("negative float cut toward zero") << Json(-1290.9) << "-12,90";
        // This value has no positive counterpart in 64 bits, so code that simply negates it before
        // formatting would overflow.
        QTest::newRow("lowest 64-bit value")
            << Json(std::numeric_limits<qint64>::min()) << "-92 233 720 368 547 758,08";
        QTest::newRow("text beyond 64 bits") << Json("99999999999999999999") << "0,00";
        // Guards against removing one sign and handing the rest to a parser that accepts another:
        // "+-5" would then read as -5.
        QTest::newRow("text plus then minus") << Json("+-5") << "0,00";
        QTest::newRow("text minus then plus") << Json("-+5") << "0,00";
        QTest::newRow("text two plus signs") << Json("++5") << "0,00";
        QTest::newRow("text two minus signs") << Json("--5") << "0,00";
        QTest::newRow("text sign alone") << Json("+") << "0,00";
        // The JSON library stores unsigned numbers as a type apart from signed ones, so they need
        // rows of their own.
        QTest::newRow("unsigned number") << Json(quint64(123456)) << "1 234,56";
        QTest::newRow("highest 64-bit value as unsigned")
            << Json(quint64(std::numeric_limits<qint64>::max())) << "92 233 720 368 547 758,07";
        // One more than the signed maximum: a plain cast would wrap it to the lowest negative
        // amount.
        QTest::newRow("unsigned just beyond 64-bit signed")
            << Json(quint64(std::numeric_limits<qint64>::max()) + 1) << "0,00";
        QTest::newRow("highest unsigned") << Json(std::numeric_limits<quint64>::max()) << "0,00";
        QTest::newRow("parsed number beyond 64-bit signed") << Json::parse("18446744073709551615") << "0,00";
        QTest::newRow("list") << Json::array({1, 2}) << "0,00";
    }
    void money()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        // The qualified name is needed: inside the class, plain money would find this slot and not
        // the function under test.
        QCOMPARE(ledravine::money(value), expected);
        QCOMPARE(displayAmount(value), expected + QStringLiteral(" F"));
    }

    // The same cases as the sandbox's reader: the closing dialog's live
    // difference shows for exactly the counts the server accepts.
    void readTypedAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("cents");
        // The text is built from its pointer and length, so it need not end in a null character.
        for (const auto& amount : testsupport::typedAmountCases)
            QTest::newRow(amount.name) << QString::fromUtf8(amount.text.data(), qsizetype(amount.text.size()))
                                       << std::optional<qint64>(amount.cents);
    }
    void readTypedAmount()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, cents);
        const std::optional<qint64> read = ledravine::readTypedAmount(typed);
        // QCOMPARE leaves the slot when it fails, so the values below are dereferenced only when
        // both are present.
        QCOMPARE(read.has_value(), cents.has_value());
        if (cents)
            QCOMPARE(*read, *cents);
    }

    void methodLabel_data()
    {
        QTest::addColumn<Json>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("especes") << Json("especes") << "Espèces";
        QTest::newRow("mobile_money") << Json("mobile_money") << "Mobile money";
        QTest::newRow("carte") << Json("carte") << "Carte";
        QTest::newRow("virement") << Json("virement") << "Virement";
        QTest::newRow("cheque") << Json("cheque") << "Chèque";
        // Codes are matched with their exact case; anything unmatched is shown as it came.
        QTest::newRow("capital letter stays") << Json("Especes") << "Especes";
        QTest::newRow("unknown code stays") << Json("bitcoin") << "bitcoin";
        QTest::newRow("absent stays absent") << Json() << "";
    }
    void methodLabel()
    {
        QFETCH(Json, code);
        QFETCH(QString, expected);
        QCOMPARE(ledravine::methodLabel(code), expected);
    }

    void kindLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("entry");
        QTest::newRow("versement") << "versement"
                                   << "Versement" << true;
        QTest::newRow("depense") << "depense"
                                 << "Dépense" << false;
        QTest::newRow("fonds") << "fonds"
                               << "Fond de caisse" << true;
        QTest::newRow("sortie") << "sortie"
                                << "Sortie de caisse" << false;
        // An unknown kind keeps its own text as label and does not count as an entry.
        QTest::newRow("unknown is an exit") << "remboursement"
                                            << "remboursement" << false;
    }
    void kindLabel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(bool, entry);
        QCOMPARE(ledravine::kindLabel(kind), label);
        QCOMPARE(isEntryKind(kind), entry);
    }

    void shortDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << "2024-05-03"
                              << "03/05/2024";
        QTest::newRow("local date-time") << "2024-05-03T23:30:00"
                                         << "03/05/2024";
        // An explicit offset is converted to UTC before the day is taken: 01:00 at +02:00 is 23:00
        // on the day before. The row above, without an offset, keeps the day as written.
        QTest::newRow("date-time with offset in UTC") << "2024-05-03T01:00:00+02:00"
                                                      << "02/05/2024";
        QTest::newRow("date-time in Z") << "2024-12-31T23:59:59Z"
                                        << "31/12/2024";
        QTest::newRow("date-time with fraction") << "2024-05-03T10:00:00.123456"
                                                 << "03/05/2024";
        QTest::newRow("blank separator") << "2024-05-03 10:00:00"
                                         << "03/05/2024";
        // Day and month keep their leading zeros, but the year loses its own.
        QTest::newRow("year not padded") << "0987-01-02"
                                         << "02/01/987";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a date") << "hier"
                                    << "hier";
        // Has the shape of a date but names no real month, so the text is returned whole, just
        // like "hier".
        QTest::newRow("month 13") << "2024-13-01"
                                  << "2024-13-01";
    }
    void shortDay()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ledravine::shortDay(text), expected);
    }

    void todayIsTheLocalDate_data()
    {
        // The moment is passed in with a fixed offset, so these rows give the same result whatever
        // the machine's clock and time zone.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // Just after midnight far east of UTC: the UTC date is still the day before.
        QTest::newRow("after midnight at +14:00")
            << QDateTime(QDate(2024, 5, 3), QTime(0, 0, 30), QTimeZone(14 * 3600)) << "2024-05-03";
        // Just before midnight far west: the UTC date is already the next day.
        QTest::newRow("before midnight at -10:00")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), QTimeZone(-10 * 3600)) << "2024-12-31";
    }
    void todayIsTheLocalDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        // Makes sure the row can tell the two dates apart: 00:00:30 at +14:00 is still 2 May in
        // UTC, and 23:59:59 at -10:00 is already 1 January. Without that gap, a today() working in
        // UTC would pass as well.
        QVERIFY(now.toUTC().date().toString(Qt::ISODate) != expected);
        QCOMPARE(today(now), expected);
    }

    void todayUsesTheMachineClock()
    {
        const QString day = today();
        // Ten characters are the length of yyyy-MM-dd, with no time part behind it.
        QCOMPARE(day.size(), 10);
        QCOMPARE(day, QDate::currentDate().toString(Qt::ISODate));
    }
};

// Runs the slots under a core application, without a graphical display. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFormatting)
#include "test_formatting.moc"
