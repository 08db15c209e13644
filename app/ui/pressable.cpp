#include "ui/pressable.h"

#include "ui/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace ledravine::ui {

Pressable::Pressable(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

Pressable::~Pressable() = default;

qreal Pressable::stateLayerOpacity() const
{
    if (!isEnabled())
        return 0.0;
    if (isDown())
        return 0.12;
    if (showsFocusRing())
        return 0.10;
    if (underMouse())
        return 0.08;
    return 0.0;
}

void Pressable::paintStateLayer(QPainter& painter, const QPainterPath& shape, const QColor& content) const
{
    const qreal opacity = stateLayerOpacity();
    if (opacity <= 0.0)
        return;
    QColor layer = content;
    layer.setAlphaF(opacity);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    painter.drawPath(shape);
    painter.restore();
}

void Pressable::paintFocusRing(QPainter& painter, const QPainterPath& shape) const
{
    if (!showsFocusRing())
        return;
    // Stroke a band 2 units wide that starts 2 units outside the shape.
    QPainterPathStroker outer;
    outer.setWidth(8);
    QPainterPathStroker inner;
    inner.setWidth(4);
    const QPainterPath ring = (outer.createStroke(shape) - inner.createStroke(shape)) - shape;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::primary);
    painter.drawPath(ring);
    painter.restore();
}

void Pressable::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void Pressable::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void Pressable::keyPressEvent(QKeyEvent* event)
{
    // Keys that a child (a field inside a card) let through are not ours.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Pressable::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void Pressable::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

bool Pressable::event(QEvent* event)
{
    // Without text a control is known to assistive tools by its tooltip.
    if (event->type() == QEvent::ToolTipChange && text().isEmpty())
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

}  // namespace ledravine::ui
