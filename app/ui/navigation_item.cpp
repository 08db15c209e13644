/*
 * Draws a navigation destination by hand in one of three layouts. The layout decides the font,
 * size policy, tooltip and size hint, and at paint time the indicator's rectangle, from which icon
 * and label are placed. Painting goes from back to front: pill when checked, state layer, focus
 * ring, icon, then label.
 */
#include "ui/navigation_item.h"

#include "ui/screen_shortcuts.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ledravine::ui {

namespace {
constexpr int kIconSize = 24;
constexpr QSizeF kIconIndicator{56, 32};
constexpr QSizeF kBarIndicator{64, 32};
constexpr int kExtendedHeight = 56;
constexpr int kExtendedWidth = 248;
}  // namespace

NavigationItem::NavigationItem(Icon icon, const QString& label, Layout layout, QWidget* parent)
    : Pressable(parent)
    , m_icon(icon)
    , m_layout(layout)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    // Called after setText(), because the tooltip it builds reads the text.
    setItemLayout(layout);
}

NavigationItem::~NavigationItem() = default;

void NavigationItem::setItemLayout(Layout layout)
{
    m_layout = layout;
    updateToolTip();
    setFont(layout == Layout::RailExtended ? bodyFont(15, QFont::DemiBold) : bodyFont(13, QFont::DemiBold));
    setSizePolicy(layout == Layout::Bar ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void NavigationItem::setShortcutHint(const QKeySequence& key)
{
    m_shortcutHint = key;
    setAccessibleDescription(key.isEmpty() ? QString() : shortcutDescription(key));
    updateToolTip();
}

void NavigationItem::updateToolTip()
{
    // A bare icon needs its label as a tooltip; a written label does not,
    // unless there is a key to tell.
    if (!m_shortcutHint.isEmpty())
        setToolTip(shortcutToolTip(text(), m_shortcutHint));
    else
        setToolTip(m_layout == Layout::RailIcon ? text() : QString());
}

QSize NavigationItem::sizeHint() const
{
    switch (m_layout) {
    case Layout::RailIcon:
        return {80, 56};
    case Layout::RailExtended:
        return {kExtendedWidth, kExtendedHeight};
    case Layout::Bar:
        break;
    }
    return {80, 80};
}

// In an 80 by 56 icon entry the 56 by 32 pill starts at (12, 12); in a bar entry 80 wide the 64 by
// 32 pill starts at (8, 12).
QRectF NavigationItem::indicatorRect() const
{
    switch (m_layout) {
    case Layout::RailIcon:
        return {QPointF((width() - kIconIndicator.width()) / 2, (height() - kIconIndicator.height()) / 2),
                kIconIndicator};
    case Layout::RailExtended:
        return QRectF(rect()).adjusted(12, 2, -12, -2);
    case Layout::Bar:
        break;
    }
    return {QPointF((width() - kBarIndicator.width()) / 2, 12), kBarIndicator};
}

void NavigationItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF indicator = indicatorRect();
    QPainterPath shape;
    // A radius of half the height, 16 for a pill 32 high, makes the ends half-circles.
    shape.addRoundedRect(indicator, indicator.height() / 2, indicator.height() / 2);
    if (isChecked())
        painter.fillPath(shape, colors::indicator);
    // Painted over the checked fill, so hover and press still show on the selected entry.
    paintStateLayer(painter, shape, colors::navy);
    paintFocusRing(painter, shape);

    const QColor content = isChecked() ? colors::navy : colors::muted;
    QRectF iconRect(0, 0, kIconSize, kIconSize);
    // With the pill's left edge at 12, the icon's centre is at 12 + 16 + 12 = 40.
    if (m_layout == Layout::RailExtended)
        iconRect.moveCenter(QPointF(indicator.left() + 16 + kIconSize / 2.0, indicator.center().y()));
    else
        iconRect.moveCenter(indicator.center());
    paintIcon(painter, iconRect, m_icon, content, kIconSize);

    if (m_layout == Layout::RailIcon)
        return;
    QFont font = this->font();
    if (isChecked())
        font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(content);
    if (m_layout == Layout::RailExtended) {
        // The label starts 52 from the pill's left edge: 16 padding, 24 icon, 12 gap. In an entry
        // 248 wide the pill is 224 wide, which leaves 224 - 52 - 16 = 156 for the text.
        const QRectF textRect = indicator.adjusted(16 + kIconSize + 12, 0, -16, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fitted(painter.fontMetrics(), text(), int(textRect.width())));
    } else {
        // The bar's pill ends at 12 + 32 = 44, so the label's band runs from 48 to 68.
        const QRectF textRect(0, indicator.bottom() + 4, width(), 20);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, fitted(painter.fontMetrics(), text(), width() - 4));
    }
}

}  // namespace ledravine::ui
