/*
 * Draws icons as text in the icon font, directly through a painter or into a pixmap for a QIcon.
 * Both ways end in paintIcon(), which restores the caller's font and pen.
 */
#include "ui/icons.h"

#include "ui/theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace ledravine::ui {

QString glyph(Icon icon)
{
    return icon.isNull() ? QString() : QString(QChar(icon.codePoint));
}

void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, int pixelSize)
{
    if (icon.isNull())
        return;
    painter.save();
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyph(icon));
    painter.restore();
}

QIcon toQIcon(Icon icon, const QColor& color, int pixelSize)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a 24-unit icon gets 48 x 48 device pixels, while painting below still uses
    // 24 units.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, pixelSize, pixelSize), icon, color, pixelSize);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace ledravine::ui
