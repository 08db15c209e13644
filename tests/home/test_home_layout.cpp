/*
 * Pins the functions that turn a width into a layout: the two flags of the frame, the number of
 * figure tiles in a row and their width, plus the French texts of the sections. The data tables
 * sit on both sides of a threshold, such as 789 and 790, so moving a limit by one pixel fails a
 * row. Nothing is drawn, so the tests run without a GUI.
 */
#include "home/home_layout.h"
#include "home/home_sections.h"

#include <QTest>

using namespace ledravine;

// The width thresholds of the home frame and of the day view's figure tiles.
class TestHomeLayout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("railExtended");
        QTest::newRow("phone") << 360 << false << false;
        QTest::newRow("789 narrow") << 789 << false << false;
        QTest::newRow("790 wide") << 790 << true << false;
        QTest::newRow("1100 icons only") << 1100 << true << false;
        QTest::newRow("1101 extended") << 1101 << true << true;
        QTest::newRow("1920 extended") << 1920 << true << true;
    }

    void frame()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(bool, railExtended);
        QCOMPARE(layoutFor(width), (HomeLayout{wide, railExtended}));
    }

    // The tile widths fit a gap of 12 between neighbours, rounded down: 481 in two columns gives
    // (481 - 12) / 2 = 234, and 761 in three gives (761 - 24) / 3 = 245.
    void metrics_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tileWidth");
        QTest::newRow("300 one column") << 300 << 1 << 300;
        QTest::newRow("480 one column") << 480 << 1 << 480;
        QTest::newRow("481 two columns") << 481 << 2 << 234;
        QTest::newRow("760 two columns") << 760 << 2 << 374;
        QTest::newRow("761 three columns") << 761 << 3 << 245;
        QTest::newRow("1164 three columns") << 1164 << 3 << 380;
    }

    void metrics()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, tileWidth);
        QCOMPARE(metricColumns(width), columns);
        QCOMPARE(metricTileWidth(width), tileWidth);
    }

    void sections()
    {
        QStringList titles;
        QStringList labels;
        // The order of homeSections() counts too, since the lists are compared element by element.
        for (const HomeSection section : homeSections()) {
            titles << titlesOf(section).title;
            labels << titlesOf(section).shortLabel;
        }
        QCOMPARE(titles,
                 (QStringList{"Vue du jour", "Documents Sage", "Nouvelle saisie", "Journal", "États et clôture"}));
        QCOMPARE(labels, (QStringList{"Accueil", "Pièces", "Saisir", "Journal", "États"}));
    }
};

QTEST_GUILESS_MAIN(TestHomeLayout)
#include "test_home_layout.moc"
