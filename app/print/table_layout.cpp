#include "print/table_layout.h"

#include <algorithm>

namespace ledravine {

QList<double> columnWidths(const QList<ColumnWidth>& columns, double available)
{
    double fixedTotal = 0;
    double flexTotal = 0;
    for (const ColumnWidth& column : columns) {
        fixedTotal += column.points;
        flexTotal += column.flex;
    }
    const double left = std::max(0.0, available - fixedTotal);
    QList<double> widths;
    widths.reserve(columns.size());
    for (const ColumnWidth& column : columns)
        widths << (column.flex > 0 && flexTotal > 0 ? left * column.flex / flexTotal : column.points);
    return widths;
}

QList<PageRows> paginateRows(const QList<double>& rowHeights, double headerHeight, double firstPageSpace,
                             double pageSpace)
{
    QList<PageRows> pages;
    PageRows page;
    double space = firstPageSpace - headerHeight;
    for (int row = 0; row < rowHeights.size(); ++row) {
        const double height = rowHeights.at(row);
        // A row that does not fit goes to the next page, unless no page
        // could hold it. The first page may stay without rows when what
        // precedes the table leaves no room for its first one.
        const bool fitsAFreshPage = height <= pageSpace - headerHeight;
        if (height > space && (page.count > 0 || (pages.isEmpty() && fitsAFreshPage))) {
            pages << page;
            page = PageRows{row, 0};
            space = pageSpace - headerHeight;
        }
        ++page.count;
        space -= height;
    }
    pages << page;
    return pages;
}

}  // namespace ledravine
