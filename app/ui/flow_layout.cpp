/*
 * Arranges items in lines that wrap at the available width. Measuring and placing share one
 * routine, arrange(), so the height promised for a width matches the lines later laid out. Items
 * are collected into a line first and positioned when it is complete, since centring and right
 * alignment need the line's full height and width. Changes to the items or the alignment
 * invalidate the layout.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace ledravine::ui {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, not the widgets they wrap: deleting a widget's item leaves the
    // widget to its parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must be
    // answered and not asserted.
    return index >= 0 && index < count() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm: arrange() reads the left, top and right edges and never the
    // bottom.
    return arrange(QRect(0, 0, width, 0), false);
}

void FlowLayout::setAlignRight(bool alignRight)
{
    m_alignRight = alignRight;
    invalidate();
}

int FlowLayout::gap() const
{
    return std::max(0, spacing());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins margins = contentsMargins();
    return {width + gap() * std::max(0, shown - 1) + margins.left() + margins.right(),
            height + margins.top() + margins.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed
    {
        QLayoutItem* item;
        QSize size;
    };
    QList<Placed> line;
    int x = area.left();
    int y = area.top();
    int lineHeight = 0;

    // Places the collected line when applying, then moves to the next one. The y advance happens
    // in both modes, which is what makes measuring work.
    const auto finishLine = [&] {
        if (apply) {
            int lineWidth = gap() * int(std::max<qsizetype>(0, line.size() - 1));
            for (const Placed& placed : std::as_const(line))
                lineWidth += placed.size.width();
            // QRect::right() is left + width - 1, hence the + 1. In an area 300 wide from 0, a
            // line of 120 starts at 299 + 1 - 120 = 180.
            int left = m_alignRight ? area.right() + 1 - lineWidth : area.left();
            for (const Placed& placed : std::as_const(line)) {
                const int top = y + (lineHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(left, top), placed.size));
                left += placed.size.width() + gap();
            }
        }
        y += lineHeight + gap();
        line.clear();
        x = area.left();
        lineHeight = 0;
    };

    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().boundedTo(item->maximumSize());
        // An item wider than the area shrinks to it, but not below its minimum. In an area of 200,
        // a hint of 260 becomes 200, or 230 if that is the minimum.
        size.setWidth(std::min(size.width(), std::max(area.width(), item->minimumSize().width())));
        // An exact fit stays: with a gap of 8, two items of 96 fill 200. The first item of a line
        // is accepted at any width, so an oversized one gets its own line without an empty line
        // before it.
        if (!line.isEmpty() && x + size.width() > area.right() + 1)
            finishLine();
        line.append({item, size});
        x += size.width() + gap();
        lineHeight = std::max(lineHeight, size.height());
    }
    if (!line.isEmpty())
        finishLine();
    const QMargins margins = contentsMargins();
    // Each finished line added a gap, so the last one is taken off: two lines of 30 with a gap of
    // 8 give 76 - 8 = 68. With nothing placed, y has not moved and the result is the margins
    // alone.
    const int used = y - area.top() - (y > area.top() ? gap() : 0);
    return used + margins.top() + margins.bottom();
}

}  // namespace ledravine::ui
