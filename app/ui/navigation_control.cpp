/*
 * Keeps a row or column of checkable buttons and one current index in step. A click reaches
 * choose() through the button group, which marks the entry and then emits activated(), while a
 * screen calling setCurrentIndex() causes currentChanged() at most. A button's id in the group is
 * its position in m_items, so setEntries() rebuilds both together.
 */
#include "ui/navigation_control.h"

#include <QButtonGroup>
#include <QKeyEvent>

#include <algorithm>

namespace ledravine::ui {

NavigationControl::NavigationControl(QBoxLayout::Direction direction, NavigationItem::Layout itemLayout,
                                     QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(direction, this))
    , m_group(new QButtonGroup(this))
    , m_itemLayout(itemLayout)
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationControl::choose);
}

NavigationControl::~NavigationControl() = default;

void NavigationControl::setEntries(const QList<NavigationEntry>& entries)
{
    for (NavigationItem* item : std::as_const(m_items)) {
        m_group->removeButton(item);
        delete item;
    }
    m_items.clear();
    for (const NavigationEntry& entry : entries) {
        auto* item = new NavigationItem(entry.icon, entry.label, m_itemLayout, this);
        item->setShortcutHint(entry.shortcut);
        item->installEventFilter(this);
        m_group->addButton(item, int(m_items.size()));
        // Items go before the trailing stretch, if the subclass added one.
        m_layout->insertWidget(int(m_items.size()), item);
        m_items.append(item);
    }
    // Forgetting the old index lets setCurrentIndex(0) pass its equality check, so the new first
    // entry is checked even if 0 was current before. With no entries that call returns early and
    // -1 stays.
    m_current = -1;
    setCurrentIndex(0);
}

NavigationItem* NavigationControl::item(int index) const
{
    return index >= 0 && index < count() ? m_items.at(index) : nullptr;
}

void NavigationControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    // Stored before the signal, so a slot that calls back with the same index returns at once.
    m_current = index;
    m_items.at(index)->setChecked(true);
    Q_EMIT currentChanged(index);
}

void NavigationControl::setItemLayout(NavigationItem::Layout layout)
{
    m_itemLayout = layout;
    for (NavigationItem* item : std::as_const(m_items))
        item->setItemLayout(layout);
}

void NavigationControl::choose(int index)
{
    // Marking comes first, so currentChanged(), when it fires, precedes activated().
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

bool NavigationControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int from = int(m_items.indexOf(static_cast<NavigationItem*>(watched)));
    if (from < 0)
        return QWidget::eventFilter(watched, event);
    int to = from;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        to = std::max(0, from - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        to = std::min(count() - 1, from + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count() - 1;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // The keys move focus without choosing, and the Tab reason makes Pressable show its focus
    // ring. Movement does not wrap: Up on the first entry gives max(0, -1) = 0.
    m_items.at(to)->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace ledravine::ui
