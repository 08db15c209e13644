/*
 * Checks the arithmetic and the texts behind a count of the cash drawer. Values are whole francs
 * while rows and totals are in cents, so a factor of 100 lies between them, and a result that does
 * not fit in 64 bits is given as no figure. Lists of values go from the editor's two texts through
 * a check to one stored text and back. Many tests start from the default series and name its rows
 * by position, so a change in the order of that series changes what they count.
 */
#include "cash_api/preferences_store.h"
#include "common/drawer_count.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace ledravine;

namespace {

using Form = Denomination::Form;

// The default series with `pieces` counted in the rows given, in order.
DrawerCount defaultCount(const QList<std::pair<qsizetype, qint64>>& pieces)
{
    // The numbers go through setPieces, so they are held to the same bounds as a count typed in.
    DrawerCount count(defaultDenominations());
    for (const auto& [row, number] : pieces)
        count.setPieces(row, number);
    return count;
}

}  // namespace

// Stands outside the namespaces, as the macro has to, and lets a whole count be a test data
// column.
Q_DECLARE_METATYPE(DrawerCount)

// The count of the drawer: its sums in cents, the values a shop may set and
// the counts kept for the closings sent from this workstation.
class TestDrawerCount final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultSeriesIsTheCfaFranc()
    {
        const QList<Denomination> values = defaultDenominations();
        // Notes come first, then coins, each from the largest down. The value 500 exists in both
        // forms, in rows 4 and 5, which is why the label names the form.
        QCOMPARE(values.size(), 14);
        QCOMPARE(denominationLabel(values.first()), QStringLiteral("Billet de 10 000 F"));
        QCOMPARE(denominationLabel(values.at(4)), QStringLiteral("Billet de 500 F"));
        QCOMPARE(denominationLabel(values.at(5)), QStringLiteral("Pièce de 500 F"));
        QCOMPARE(denominationLabel(values.last()), QStringLiteral("Pièce de 1 F"));
    }

    void sums_data()
    {
        QTest::addColumn<DrawerCount>("count");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("difference");
        // Rows: 0 is the 10 000 note, 4 the 500 note, 5 the 500 coin, 13 the
        // 1 franc coin.
        QTest::newRow("nothing counted") << defaultCount({}) << qint64(0) << "0.00"
                                         << "Écart avec le solde attendu : 0,00 F";
        // 3 × 10 000 + 2 × 500 = 31 000 F, which is 3 100 000 cents, the same as the expected
        // balance.
        QTest::newRow("3 × 10 000 and 2 × 500") << defaultCount({{0, 3}, {4, 2}}) << qint64(3'100'000) << "31000.00"
                                                << "Écart avec le solde attendu : 0,00 F";
        // 500 + 4 × 1 = 504 F, or 50 400 cents. Less the 60 000 expected this leaves -9 600 cents,
        // shown as -96,00 F.
        QTest::newRow("short of the balance") << defaultCount({{5, 1}, {13, 4}}) << qint64(60'000) << "504.00"
                                              << "Écart avec le solde attendu : -96,00 F";
        // The expected balance may be negative. 99 999 × 10 000 = 999 990 000 F, and taking away
        // -25 F gives 999 990 025 F. A surplus is written with a plus sign.
        QTest::newRow("over the balance") << defaultCount({{0, 99'999}}) << qint64(-2'500) << "999990000.00"
                                          << "Écart avec le solde attendu : +999 990 025,00 F";
    }
    void sums()
    {
        QFETCH(DrawerCount, count);
        QFETCH(qint64, expected);
        QFETCH(QString, written);
        QFETCH(QString, difference);
        const std::optional<qint64> total = count.totalCents();
        // The total is optional, because a sum can overflow. It is tested before the lines below
        // read it.
        QVERIFY(total);
        // Two ways of writing an amount: plainAmount uses a point and no grouping, while the
        // difference line uses the French form with spaces, a comma and the currency.
        QCOMPARE(plainAmount(*total), written);
        QCOMPARE(differenceLine(*total, expected), difference);
    }

    void countsStayWithinTheirField()
    {
        // Numbers out of range are brought to the nearest bound, not refused: 100 000 becomes
        // kMaxPieces and -3 becomes 0.
        DrawerCount count = defaultCount({{0, 100'000}, {1, -3}});
        QCOMPARE(count.pieces(0), kMaxPieces);
        QCOMPARE(count.pieces(1), qint64(0));
        // The series has 14 rows, so row 99 does not exist and the call changes nothing. The total
        // below is still that of row 0 alone, at 1 000 000 cents a note.
        count.setPieces(99, 5);
        QVERIFY(count.totalCents() == kMaxPieces * 1'000'000);
    }

    // A value or a sum past the 64-bit range gives no figure rather than a
    // wrapped one.
    void overflowGivesNoFigure()
    {
        // The largest value whose cents still fit: one piece comes to 9 223 372 036 854 775 800
        // cents, 7 below the limit. Two pieces no longer fit.
        const qint64 huge = std::numeric_limits<qint64>::max() / 100;
        DrawerCount row({{huge, Form::note}, {1, Form::coin}});
        row.setPieces(0, 2);
        QVERIFY(!row.rowCents(0));
        QVERIFY(!row.totalCents());
        // The overflow stays with its row: the other one, with no pieces, still gives 0. The
        // total, which needs both, has no figure.
        QVERIFY(row.rowCents(1) == 0);

        // Here each row fits and only their sum does not, so the addition has to be checked as
        // well as the multiplication.
        DrawerCount sum({{huge, Form::note}, {huge, Form::coin}});
        sum.setPieces(0, 1);
        sum.setPieces(1, 1);
        QVERIFY(sum.rowCents(0) && sum.rowCents(1));
        QVERIFY(!sum.totalCents());
        // Taking away -1 adds one to the largest number. The line is then empty and shows no wrong
        // difference.
        QCOMPARE(differenceLine(std::numeric_limits<qint64>::max(), -1), QString());
    }

    void editedValues_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("problem");
        // Semicolons, commas and spaces all separate values, so "1 500,250" is the three coins 1,
        // 500 and 250, not 1 500 and 250. The result runs from the largest down, whatever the
        // order typed.
        QTest::newRow("sorted, a note before a coin of its value") << "500; 10000"
                                                                   << "1 500,250"
                                                                   << "note:10000,note:500,coin:500,coin:250,coin:1"
                                                                   << "";
        QTest::newRow("no coins") << "5000"
                                  << ""
                                  << "note:5000"
                                  << "";
        // The space splits "5 000x" into 5 and 000x, and the message quotes just the part that
        // cannot be read.
        QTest::newRow("not a number") << "10000, 5 000x"
                                      << ""
                                      << ""
                                      << "« 000x » n’est pas une valeur entière positive.";
        QTest::newRow("zero") << "0"
                              << ""
                              << ""
                              << "« 0 » n’est pas une valeur entière positive.";
        QTest::newRow("negative") << ""
                                  << "-5"
                                  << ""
                                  << "« -5 » n’est pas une valeur entière positive.";
        // A point is not a separator. The text is refused whole and not read as 2 and 5.
        QTest::newRow("decimal") << ""
                                 << "2.5"
                                 << ""
                                 << "« 2.5 » n’est pas une valeur entière positive.";
        // Doubles are looked for within the notes or within the coins. The first row has 500 in
        // both and is accepted.
        QTest::newRow("twice among the notes") << "2000, 1000, 2000"
                                               << ""
                                               << ""
                                               << "La valeur 2 000 est en double parmi les billets.";
        QTest::newRow("twice among the coins") << ""
                                               << "5 5"
                                               << ""
                                               << "La valeur 5 est en double parmi les pièces.";
        // Nothing but separators in both fields counts as no value at all.
        QTest::newRow("nothing") << " "
                                 << ","
                                 << ""
                                 << "Indiquez au moins une valeur.";
        // The 31 numbers all differ, so no double can be reported before the limit of 30.
        QString many;
        for (int value = 1; value <= 31; ++value)
            many += QString::number(value) + QLatin1Char(' ');
        QTest::newRow("31 values") << many << ""
                                   << ""
                                   << "30 valeurs au plus : la liste en compte 31.";
    }
    void editedValues()
    {
        QFETCH(QString, notes);
        QFETCH(QString, coins);
        QFETCH(QString, stored);
        QFETCH(QString, problem);
        const DenominationsCheck check = checkDenominations({notes, coins});
        QCOMPARE(check.problem, problem);
        // With a problem the list is empty, so no part of a refused entry can be stored.
        QCOMPARE(denominationsText(check.denominations), stored);
    }

    // The preference: what the editor saves is what the next count uses; a
    // value the shop's store cannot read brings the defaults back.
    void valuesKeptInThePreferences()
    {
        QTemporaryDir folder;
        PreferencesStore preferences(folder.filePath(QStringLiteral("prefs.ini")));
        // Nothing has been stored yet, and a missing preference gives the default series.
        QCOMPARE(storedDenominations(preferences), defaultDenominations());
        const QList<Denomination> shop{{20'000, Form::note}, {2'000, Form::note}, {100, Form::coin}};
        storeDenominations(preferences, shop);
        QCOMPARE(preferences.text(QString::fromLatin1(kDenominationsKey)),
                 std::optional<QString>(QStringLiteral("note:20000,note:2000,coin:100")));
        QCOMPARE(storedDenominations(preferences), shop);
        const QList<Denomination> reread = *denominationsFromText(denominationsText(shop));
        QCOMPARE(reread, shop);
        // A bad number, a double, an empty text and an unknown form. One bad entry discards the
        // whole text: the readable note:20000 in the first is not used either.
        for (const char* broken : {"note:20000,coin:x", "note:5,note:5", "", "billet:500"}) {
            preferences.setText(QString::fromLatin1(kDenominationsKey), QString::fromLatin1(broken));
            QCOMPARE(storedDenominations(preferences), defaultDenominations());
        }
        const DenominationsEdit texts = editTexts(shop);
        // Written without grouping spaces, because the editor's text is split at spaces: "20 000"
        // would come back as two values.
        QCOMPARE(texts.notes, QStringLiteral("20000, 2000"));
        QCOMPARE(texts.coins, QStringLiteral("100"));
    }

    // New values keep the counts of the values kept, wherever they now stand.
    void newValuesKeepTheCountsTheyShare()
    {
        // Three notes of 10 000, seven coins of 500 and two pieces of a value that the new list
        // leaves out.
        DrawerCount count = defaultCount({{0, 3}, {5, 7}, {6, 2}});
        // Counts follow value and form together, not the row. The note of 10 000 moves from row 0
        // to row 2 with its 3 pieces, and the new 25 000 starts at 0. The total is 30 000 + 3 500
        // = 33 500 F, or 3 350 000 cents.
        count.setDenominations({{25'000, Form::note}, {500, Form::coin}, {10'000, Form::note}});
        QCOMPARE(count.pieces(0), qint64(0));
        QCOMPARE(count.pieces(1), qint64(7));
        QCOMPARE(count.pieces(2), qint64(3));
        QVERIFY(count.totalCents() == 3'350'000);
    }

    // A count is a closing's only while it adds up to what the server
    // recorded.
    void closingCountsMatchTheRecordedAmount()
    {
        ClosingCounts counts;
        const DrawerCount count = defaultCount({{0, 3}, {4, 2}});
        counts.keep(QStringLiteral("2024-06-03"), count);
        // A kept count is found by its day and also has to add up to the amount asked for. One
        // cent more, as in the next check, and nothing is given back.
        QVERIFY(counts.countOf(QStringLiteral("2024-06-03"), 3'100'000) == count);
        QVERIFY(!counts.countOf(QStringLiteral("2024-06-03"), 3'100'001));
        QVERIFY(!counts.countOf(QStringLiteral("2024-06-04"), 3'100'000));
        counts.forget(QStringLiteral("2024-06-03"));
        QVERIFY(!counts.countOf(QStringLiteral("2024-06-03"), 3'100'000));
    }
};

QTEST_GUILESS_MAIN(TestDrawerCount)
#include "test_drawer_count.moc"
