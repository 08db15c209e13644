#pragma once

#include <QList>

namespace ledravine {

// The width of one table column: a fixed width in points, or a share of the
// width the fixed columns leave.
struct ColumnWidth
{
    double points = 0;
    double flex = 0;

    static ColumnWidth fixed(double points) { return {points, 0}; }
    static ColumnWidth flexible(double flex) { return {0, flex}; }
};

// The widths in points of columns laid out across `available` points: fixed
// columns take their width, or more when `needed` (one entry per column, a
// missing one counting as 0) asks for more, so that their widest word fits;
// flexible ones share what is left in proportion to their factors (nothing
// when the fixed columns already fill it).
QList<double> columnWidths(const QList<ColumnWidth>& columns, double available, const QList<double>& needed = {});

// The rows of one page: the first row's index and how many follow.
struct PageRows
{
    int first = 0;
    int count = 0;

    bool operator==(const PageRows&) const = default;
};

// Splits rows of the given heights into pages. Every page starts with the
// header row (`headerHeight`); the first page offers `firstPageSpace` points
// below whatever precedes the table, the next ones `pageSpace`. A row is
// never cut: a row taller than a whole page gets a page of its own. When the
// first page has no room for the first row, it holds no row (count 0: no
// header is drawn there) and the table starts on the next page. No row at
// all gives one page holding only the header.
QList<PageRows> paginateRows(const QList<double>& rowHeights, double headerHeight, double firstPageSpace,
                             double pageSpace);

// Data rows at odd positions of the whole table are shaded, whatever page
// they land on.
inline bool rowShaded(int rowIndex)
{
    return rowIndex % 2 == 1;
}

}  // namespace ledravine
