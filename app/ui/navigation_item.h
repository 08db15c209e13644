#pragma once

#include "ui/icons.h"
#include "ui/pressable.h"

#include <QKeySequence>

namespace ledravine::ui {

// One destination of a navigation rail or bottom bar: an icon, a label and
// the pill-shaped indicator behind the icon when selected. Its accessible
// name is the label, also when only the icon is drawn.
class NavigationItem final : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationItem)

public:
    enum class Layout {
        RailIcon,  // icon only, 56x32 indicator; the label is the tooltip
        RailExtended,  // icon and label side by side on a full-width pill
        Bar,  // icon over label, for the bottom bar
    };

    NavigationItem(Icon icon, const QString& label, Layout layout, QWidget* parent = nullptr);
    ~NavigationItem() override;

    Icon glyph() const { return m_icon; }
    Layout itemLayout() const { return m_layout; }
    void setItemLayout(Layout layout);

    // The key the screen gives this destination: the tooltip reads
    // "label (key)" in every layout and screen readers hear "Raccourci :
    // key". It only shows the key; the screen handles it.
    QKeySequence shortcutHint() const { return m_shortcutHint; }
    void setShortcutHint(const QKeySequence& key);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF indicatorRect() const;

    void updateToolTip();

    Icon m_icon;
    Layout m_layout;
    QKeySequence m_shortcutHint;
};

}  // namespace ledravine::ui
