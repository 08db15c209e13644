/*
 * Draws an icon centred on a filled disc or rounded square, the widget passing its stored icon,
 * colours and shape to the static paint().
 */
#include "ui/badge.h"

#include <QPainter>

#include <algorithm>

namespace ledravine::ui {

Badge::Badge(Icon icon, const QColor& background, const QColor& foreground, int size, Shape shape, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_background(background)
    , m_foreground(foreground)
    , m_size(size)
    , m_shape(shape)
{
    setFixedSize(size, size);
}

Badge::~Badge() = default;

void Badge::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void Badge::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

QSize Badge::sizeHint() const
{
    return {m_size, m_size};
}

void Badge::paint(QPainter& painter, const QRectF& rect, Icon icon, const QColor& background, const QColor& foreground,
                  Shape shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // The badge is the largest square centred in `rect`: a 60 by 40 rectangle gives a 40-unit
    // square starting 10 from the left, with a corner radius of 11.2 and an icon size of 22.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (shape == Shape::Circle)
        painter.drawEllipse(square);
    else
        painter.drawRoundedRect(square, side * 0.28, side * 0.28);
    // Restoring here keeps the badge's brush and missing pen from reaching paintIcon() or the
    // caller's next drawing.
    painter.restore();
    paintIcon(painter, square, icon, foreground, int(side * 0.55));
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_icon, m_background, m_foreground, m_shape);
}

}  // namespace ledravine::ui
