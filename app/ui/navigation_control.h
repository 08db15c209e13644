#pragma once

#include "ui/icons.h"
#include "ui/navigation_item.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QList>
#include <QWidget>

class QButtonGroup;

namespace ledravine::ui {

// One destination offered by a navigation control.
struct NavigationEntry
{
    Icon icon;
    QString label;
    // The key the screen gives this destination, shown in its tooltip; none
    // when empty.
    QKeySequence shortcut = {};
};

// What the navigation rail and the bottom bar share: a list of
// destinations, one of them current. The user chooses with the mouse, the
// keyboard (arrow keys move between destinations, Home/End jump to the ends,
// Space or Enter chooses) or an assistive tool (the entry's press or toggle
// action, as a click). Screens listen to activated(), which also fires
// when the current destination is chosen again (a reload), and set the
// current index from their own state.
class NavigationControl : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationControl)

public:
    ~NavigationControl() override;

    // Replaces the destinations; the first becomes current (none when empty).
    void setEntries(const QList<NavigationEntry>& entries);
    int count() const { return int(m_items.size()); }
    // The destination's button, for tests and accessibility; null when out of range.
    NavigationItem* item(int index) const;

    int currentIndex() const { return m_current; }
    // Marks the destination; emits currentChanged() when it differs. An
    // index out of range is ignored.
    void setCurrentIndex(int index);

Q_SIGNALS:
    // The marked destination changed, by the user or by setCurrentIndex().
    void currentChanged(int index);
    // The user chose this destination (possibly the current one again).
    void activated(int index);

protected:
    NavigationControl(QBoxLayout::Direction direction, NavigationItem::Layout itemLayout, QWidget* parent);

    QBoxLayout* itemsLayout() const { return m_layout; }
    NavigationItem::Layout itemLayout() const { return m_itemLayout; }
    void setItemLayout(NavigationItem::Layout layout);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int index);

    QBoxLayout* m_layout;
    QButtonGroup* m_group;
    QList<NavigationItem*> m_items;
    NavigationItem::Layout m_itemLayout;
    int m_current = -1;
};

}  // namespace ledravine::ui
