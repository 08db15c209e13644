/*
 * Paints the outlined field from a plain set of state values, holding nothing between calls. The
 * order matters: fill, then outline with a gap clipped out of it, then the label in that gap. The
 * floating value blends label size and position, so a caller can animate it by repainting with
 * values from 0 to 1.
 */
#include "ui/field_frame.h"

#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ledravine::ui {

namespace {
}  // namespace

QRect FieldFrame::box(const QRect& widgetRect)
{
    return widgetRect.adjusted(0, kLabelRoom, 0, 0);
}

void FieldFrame::paint(QPainter& painter, const QRect& widgetRect, qreal restingCentreY) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(box(widgetRect));

    // The label's size and place, between resting and floating.
    const qreal pixelSize = kRestingLabelSize + (kFloatingLabelSize - kRestingLabelSize) * floating;
    // Halfway, the size is 15 - 3 * 0.5 = 13.5, rounded to 14. The weight cannot blend, so it
    // switches once past the middle.
    QFont font = bodyFont(qRound(pixelSize), floating > 0.5 ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics metrics(font);
    const QString shown = fitted(metrics, label, int(outer.width()) - 2 * kPaddingX);
    const qreal labelWidth = metrics.horizontalAdvance(shown);
    const qreal centreY = restingCentreY + (outer.top() - restingCentreY) * floating;
    // A resting label starts where the text does, after a leading icon.
    const qreal labelX = outer.left() + kPaddingX + restingIndent * (1 - floating) - 2 * floating;
    const int halfHeight = metrics.height() / 2;
    const QRectF labelRect(labelX, centreY - halfHeight, labelWidth, metrics.height());

    // Width and colour are chosen separately. For colour, disabled outranks error, error outranks
    // focus, and focus outranks hover.
    const qreal borderWidth = focused || error ? 2.0 : 1.0;
    QColor border = colors::outline;
    if (!enabled)
        border = withAlpha(colors::navy, 0.12);
    else if (error)
        border = colors::error;
    else if (focused)
        border = colors::primary;
    else if (hovered)
        border = colors::navy;

    // A pen is centred on its path, so insetting by half its width keeps the stroke inside the
    // fill. A border of 2 is inset by 1 and its radius drops from 12 to 11.
    const QRectF line = outer.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(Qt::white) : QColor(0xF1, 0xF4, 0xF7));
    painter.drawRoundedRect(outer, kRadius, kRadius);

    // Cut the gap for the floating label out of the outline.
    if (floating > 0 && !shown.isEmpty()) {
        QPainterPath visible;
        visible.addRect(QRectF(widgetRect));
        QPainterPath gap;
        gap.addRect(labelRect.adjusted(-4, 0, 4, 0));
        painter.setClipPath(visible - gap);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, borderWidth));
    painter.drawRoundedRect(line, kRadius - borderWidth / 2, kRadius - borderWidth / 2);
    // The label lies in the area just clipped out and would vanish if clipping stayed on.
    painter.setClipping(false);

    QColor labelColor = colors::muted;
    if (!enabled)
        labelColor = withAlpha(colors::navy, 0.38);
    else if (error)
        labelColor = colors::error;
    else if (focused)
        labelColor = colors::primary.darker(110);
    painter.setFont(font);
    painter.setPen(labelColor);
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

}  // namespace ledravine::ui
