/*
 * Places tiles by hand in a grid whose column count follows the width. The height reported to the
 * parent layout and the positions set in place() come from the same column, gap and tile height
 * rules, so they must change together or tiles would be clipped.
 */
#include "home/metrics_grid.h"

#include "home/home_layout.h"

#include <algorithm>

namespace ledravine {

MetricsGrid::MetricsGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MetricsGrid::~MetricsGrid() = default;

void MetricsGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    // Setting a parent hides a widget, so the tile has to be shown again.
    tile->show();
    updateGeometry();
    // A new tile need not cause a resize event, so the tiles are placed here as well.
    place();
}

int MetricsGrid::tileHeight() const
{
    int height = 0;
    for (const QWidget* tile : m_tiles)
        height = std::max(height, tile->sizeHint().height());
    return height;
}

int MetricsGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 0;
    const int columns = metricColumns(width);
    // Rounds up: 3 tiles in 2 columns give (3 + 2 - 1) / 2 = 2 rows, hence two tile heights and
    // one gap of 12.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    return rows * tileHeight() + (rows - 1) * metricGap();
}

QSize MetricsGrid::sizeHint() const
{
    return {760, heightForWidth(760)};
}

QSize MetricsGrid::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void MetricsGrid::resizeEvent(QResizeEvent*)
{
    place();
}

void MetricsGrid::place()
{
    const int columns = metricColumns(width());
    const int tileWidth = metricTileWidth(width());
    const int height = tileHeight();
    for (int index = 0; index < m_tiles.size(); ++index) {
        const int column = index % columns;
        const int row = index / columns;
        m_tiles[index]->setGeometry(column * (tileWidth + metricGap()), row * (height + metricGap()), tileWidth,
                                    height);
    }
}

}  // namespace ledravine
