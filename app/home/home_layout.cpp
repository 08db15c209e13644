/*
 * Derives the frame and the tile grid from pixel widths alone, without any state.
 */
#include "home/home_layout.h"

namespace ledravine {

HomeLayout layoutFor(int windowWidth)
{
    const bool wide = windowWidth >= 790;
    return HomeLayout{wide, wide && windowWidth > 1100};
}

int metricColumns(int width)
{
    if (width > 760)
        return 3;
    if (width > 480)
        return 2;
    return 1;
}

int metricTileWidth(int width)
{
    const int columns = metricColumns(width);
    // Integer division: 760 gives two columns of (760 - 12) / 2 = 374, and 761 gives three of (761
    // - 24) / 3 = 245, leaving two pixels unused.
    return (width - metricGap() * (columns - 1)) / columns;
}

}  // namespace ledravine
