/*
 * Checks how a table's columns share a given width and how its rows are cut into pages. The widths
 * and pages slots run once per row of their _data slot, which holds the inputs beside the expected
 * result. Sizes are bare numbers passed straight to columnWidths and paginateRows, so a wrong
 * result points at the arithmetic and not at fonts or a printer.
 */
#include "print/table_layout.h"

#include <QTest>

using namespace ledravine;

Q_DECLARE_METATYPE(QList<ledravine::ColumnWidth>)
Q_DECLARE_METATYPE(QList<ledravine::PageRows>)

namespace QTest {
// A failed comparison shows a page as (first,count), for example (3,4). Qt Test releases the
// returned text with delete[], so it has to be a qstrdup copy and not a pointer into the temporary
// byte array.
template <>
char* toString(const ledravine::PageRows& rows)
{
    return qstrdup(QStringLiteral("(%1,%2)").arg(rows.first).arg(rows.count).toLatin1().constData());
}
}  // namespace QTest

// How a table spreads over its width and over pages.
class TestTableLayout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widths_data()
    {
        QTest::addColumn<QList<ColumnWidth>>("columns");
        QTest::addColumn<QList<double>>("needed");
        QTest::addColumn<QList<double>>("widths");
        const QList<ColumnWidth> numberTable{ColumnWidth::fixed(60), ColumnWidth::flexible(1), ColumnWidth::fixed(80)};
        QTest::newRow("fixed and one flexible") << numberTable << QList<double>() << QList<double>{60, 360, 80};
        // The fixed column leaves 500 - 200 = 300, split 1 to 2 into 100 and 200.
        QTest::newRow("two flexible share by factor")
            << QList<ColumnWidth>{ColumnWidth::fixed(200), ColumnWidth::flexible(1), ColumnWidth::flexible(2)}
            << QList<double>() << QList<double>{200, 100, 200};
        // The fixed columns take 600 of 500: the flexible one stops at 0 instead of going
        // negative, and the fixed ones are not shrunk.
        QTest::newRow("fixed columns already too wide")
            << QList<ColumnWidth>{ColumnWidth::fixed(400), ColumnWidth::flexible(1), ColumnWidth::fixed(200)}
            << QList<double>() << QList<double>{400, 0, 200};
        // A word wider than its fixed column widens the column; the
        // flexible one gives the room.
        QTest::newRow("a wide word widens its fixed column")
            << numberTable << QList<double>{75, 0, 92} << QList<double>{75, 333, 92};
        QTest::newRow("words that fit change nothing")
            << numberTable << QList<double>{40, 0, 80} << QList<double>{60, 360, 80};
        // The flexible column wraps anywhere: it never asks for more.
        QTest::newRow("the flexible column's words are not counted")
            << numberTable << QList<double>{0, 480, 0} << QList<double>{60, 360, 80};
        // The needs may be a shorter list than the columns; a column without an entry keeps its
        // own width. Here 500 - 70 - 80 leaves 350.
        QTest::newRow("fewer needs than columns") << numberTable << QList<double>{70} << QList<double>{70, 350, 80};
    }
    void widths()
    {
        QFETCH(QList<ColumnWidth>, columns);
        QFETCH(QList<double>, needed);
        QFETCH(QList<double>, widths);
        QCOMPARE(columnWidths(columns, 500, needed), widths);
    }

    void pages_data()
    {
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<double>("firstPageSpace");
        QTest::addColumn<QList<PageRows>>("pages");
        // Header 20, later pages offer 100: 80 for rows.
        QTest::newRow("three pages") << QList<double>(10, 20.0) << 80.0 << QList<PageRows>{{0, 3}, {3, 4}, {7, 3}};
        QTest::newRow("one page") << QList<double>{20, 20} << 100.0 << QList<PageRows>{{0, 2}};
        // An empty table still gives one page, with no rows on it.
        QTest::newRow("no row") << QList<double>{} << 100.0 << QList<PageRows>{{0, 0}};
        // A row of 150 fits nowhere, yet it is neither dropped nor split: it gets a page to
        // itself, and the next row opens another.
        QTest::newRow("a row taller than a page")
            << QList<double>{20, 150, 20} << 100.0 << QList<PageRows>{{0, 1}, {1, 1}, {2, 1}};
        // After the header, 40 - 20 leaves 20, too little for a row of 30. The first page stays in
        // the list with a count of 0, and both rows go to the second.
        QTest::newRow("no room on the first page") << QList<double>{30, 30} << 40.0 << QList<PageRows>{{0, 0}, {0, 2}};
    }
    void pages()
    {
        QFETCH(QList<double>, heights);
        QFETCH(double, firstPageSpace);
        QFETCH(QList<PageRows>, pages);
        QCOMPARE(paginateRows(heights, 20, firstPageSpace, 100), pages);
    }

    // The shading follows the row's place in the whole table: the fourth
    // row is shaded even when it opens a page.
    void shading()
    {
        // The pages start at rows 0, 3 and 7. A count restarted on each page would leave row 3
        // plain and shade row 8, the opposite of what is checked.
        const QList<PageRows> pages = paginateRows(QList<double>(10, 20.0), 20, 80, 100);
        QCOMPARE(pages.at(1).first, 3);
        QVERIFY(rowShaded(pages.at(1).first));
        QVERIFY(!rowShaded(0));
        QVERIFY(!rowShaded(pages.at(2).first + 1));
    }
};

QTEST_GUILESS_MAIN(TestTableLayout)
#include "test_table_layout.moc"
