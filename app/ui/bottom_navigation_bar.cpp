/*
 * Lays out the navigation items in a row of fixed height and paints the background behind them.
 */
#include "ui/bottom_navigation_bar.h"

#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

BottomNavigationBar::BottomNavigationBar(QWidget* parent)
    : NavigationControl(QBoxLayout::LeftToRight, NavigationItem::Layout::Bar, parent)
{
    // The top margin of 1 keeps the items off the divider that paintEvent() draws in the first
    // row.
    itemsLayout()->setContentsMargins(4, 1, 4, 0);
    itemsLayout()->setSpacing(0);
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

BottomNavigationBar::~BottomNavigationBar() = default;

void BottomNavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xEE, 0xF4, 0xF9));
    painter.fillRect(QRect(0, 0, width(), 1), colors::divider);
}

}  // namespace ledravine::ui
