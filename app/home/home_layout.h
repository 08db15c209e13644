#pragma once

namespace ledravine {

// What the home frame shows at a given window width.
struct HomeLayout
{
    // Rail at the left (true) or bottom navigation bar (false).
    bool wide = false;
    // The rail writes the section titles beside its icons.
    bool railExtended = false;

    bool operator==(const HomeLayout&) const = default;
};

// Wide from 790 pixels on; the rail is extended above 1100.
HomeLayout layoutFor(int windowWidth);

// Columns of the day view's figure tiles for the width the section has:
// 3 above 760, 2 above 480, else 1.
int metricColumns(int width);

// Width of one figure tile: the width shared by metricColumns() columns with
// a gap of metricGap() between them.
int metricTileWidth(int width);

inline constexpr int metricGap()
{
    return 12;
}

}  // namespace ledravine
