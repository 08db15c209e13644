/*
 * Paints one icon in a square widget whose side is the icon's pixel size, set once at
 * construction; later changes of icon or colour just repaint.
 */
#include "ui/icon_label.h"

#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

IconLabel::IconLabel(Icon icon, int pixelSize, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_pixelSize(pixelSize)
    , m_color(color.isValid() ? color : colors::navy)
{
    setFixedSize(pixelSize, pixelSize);
}

IconLabel::~IconLabel() = default;

void IconLabel::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void IconLabel::setColor(const QColor& color)
{
    // Same fallback as in the constructor, so m_color is valid whenever paintEvent() uses it.
    m_color = color.isValid() ? color : colors::navy;
    update();
}

QSize IconLabel::sizeHint() const
{
    return {m_pixelSize, m_pixelSize};
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, QRectF(rect()), m_icon, m_color, m_pixelSize);
}

}  // namespace ledravine::ui
