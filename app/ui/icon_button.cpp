/*
 * Draws an icon over a circular state layer and focus ring, both supplied by the Pressable base.
 * The widget has a fixed size, so changing the icon or colour needs a repaint and no new layout.
 */
#include "ui/icon_button.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ledravine::ui {

namespace {
constexpr int kSize = 48;  // a 40-unit circle with room for the focus ring
constexpr int kIconSize = 24;
}  // namespace

IconButton::IconButton(Icon icon, const QString& toolTip, QWidget* parent)
    : Pressable(parent)
    , m_icon(icon)
    , m_color(colors::navy)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(kSize, kSize);
}

IconButton::~IconButton() = default;

void IconButton::setGlyph(Icon icon)
{
    m_icon = icon;
    update();
}

void IconButton::setIconColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize IconButton::sizeHint() const
{
    return {kSize, kSize};
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset so the focus ring fits inside the widget.
    const QRectF body = QRectF(rect()).adjusted(4, 4, -4, -4);
    // The inset of 4 on each side turns the 48 square into a 40 circle, which both the layer and
    // the ring follow.
    QPainterPath shape;
    shape.addEllipse(body);
    paintStateLayer(painter, shape, m_color);
    paintFocusRing(painter, shape);
    // Fading a copy leaves the stored colour intact for when the button is enabled again.
    QColor color = m_color;
    if (!isEnabled())
        color.setAlphaF(0.38);
    paintIcon(painter, QRectF(rect()), m_icon, color, kIconSize);
}

}  // namespace ledravine::ui
