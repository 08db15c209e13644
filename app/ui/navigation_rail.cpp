/*
 * Stacks the entries from the top of a fixed-width column, and changes that width, the spacing and
 * the entries' layout together in setExtended().
 */
#include "ui/navigation_rail.h"

#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

NavigationRail::NavigationRail(QWidget* parent)
    : NavigationControl(QBoxLayout::TopToBottom, NavigationItem::Layout::RailIcon, parent)
{
    // The right margin of 1 keeps the entries off the divider that paintEvent() draws in the last
    // column.
    itemsLayout()->setContentsMargins(0, 12, 1, 12);
    itemsLayout()->addStretch(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setExtended(false);
}

NavigationRail::~NavigationRail() = default;

void NavigationRail::setExtended(bool extended)
{
    setItemLayout(extended ? NavigationItem::Layout::RailExtended : NavigationItem::Layout::RailIcon);
    itemsLayout()->setSpacing(extended ? 2 : 12);
    setFixedWidth(extended ? 264 : 80);
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors::divider);
}

}  // namespace ledravine::ui
