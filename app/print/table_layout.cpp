#include "print/table_layout.h"

#include <algorithm>

namespace ledravine {

QList<double> columnWidths(const QList<ColumnWidth>& columns, double available, const QList<double>& needed)
{
    QList<double> widths;
    widths.reserve(columns.size());
    double fixedTotal = 0;
    double flexTotal = 0;
    for (qsizetype index = 0; index < columns.size(); ++index) {
        const ColumnWidth& column = columns[index];
        const bool flexible = column.flex > 0;
        widths << (flexible ? 0 : std::max(column.points, needed.value(index)));
        fixedTotal += widths.last();
        flexTotal += flexible ? column.flex : 0;
    }
    const double left = std::max(0.0, available - fixedTotal);
    for (qsizetype index = 0; index < columns.size(); ++index)
        if (columns[index].flex > 0)
            widths[index] = left * columns[index].flex / flexTotal;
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
