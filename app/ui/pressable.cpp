#include "ui/pressable.h"

#include "ui/theme.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace ledravine::ui {

namespace {

// A Pressable as assistive tools see it. Qt's own button interface answers
// "Toggle" by flipping the checked state without a click, so a navigation
// entry or a chip looked chosen while nothing listening to clicked() heard of
// it. Here both actions click, as the mouse and Enter do.
class PressableAccessible final : public QAccessibleWidget
{
public:
    explicit PressableAccessible(Pressable* pressable)
        : QAccessibleWidget(pressable)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAccessible::Role role() const override
    {
        if (!operable())
            return QAccessible::Grouping;
        if (!button()->isCheckable())
            return QAccessible::Button;
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // Our controls paint their text themselves, "&" included: it is no
        // mnemonic marker to strip.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty() && !button()->text().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (operable() && button()->isEnabled()) {
            names << pressAction();
            if (button()->isCheckable())
                names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // click() does nothing on a disabled control, like the mouse.
        if (operable())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if ((name == pressAction() || name == toggleAction()) && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    // A control that takes no focus takes no clicks either (a plain card is
    // only a container): it offers nothing to press.
    bool operable() const { return widget()->focusPolicy() != Qt::NoFocus; }
};

QAccessibleInterface* pressableAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String(Pressable::staticMetaObject.className()) || !object || !object->isWidgetType())
        return nullptr;
    return new PressableAccessible(static_cast<Pressable*>(object));
}

}  // namespace

Pressable::Pressable(QWidget* parent)
    : QAbstractButton(parent)
{
    // Before any Pressable can be asked for its interface.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&pressableAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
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
    layer.setAlphaF(float(opacity));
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
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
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
