/*
 * Draws the switch from a single number t, 0 for off and 1 for on, which drives the track's colour
 * and the thumb's place and size. A user's toggle goes through nextCheckState(), which animates t
 * to the new state; a value set in code goes through checkStateSet() and jumps there. Each
 * animation step asks for a repaint, and paintEvent() takes t from the animation while it runs,
 * otherwise from isChecked().
 */
#include "ui/switch.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace ledravine::ui {

namespace {
constexpr int kMargin = 4;  // room for the focus ring
constexpr QSizeF kTrack{52, 32};

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    // Linear per channel, alpha included: t = 0 gives `from` and t = 1 gives `to`.
    const auto between = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}
}  // namespace

Switch::Switch(const QString& accessibleName, QWidget* parent)
    : Pressable(parent)
    , m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
    m_slide->setDuration(150);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Equal ends give the animation a valid current value before the first toggle reads it.
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(0.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

Switch::~Switch() = default;

QSize Switch::sizeHint() const
{
    return (kTrack + QSizeF(2 * kMargin, 2 * kMargin)).toSize();
}

void Switch::checkStateSet()
{
    // A value set by the owner shows at once; only the user's toggle slides.
    m_slide->stop();
    // Both ends take the final value, so the next toggle starts its slide from the state shown.
    m_slide->setStartValue(isChecked() ? 1.0 : 0.0);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    update();
}

void Switch::nextCheckState()
{
    // Read before the state flips and the ends change, so a toggle in mid-slide turns back from
    // where the thumb is: at 0.6 on the way on, it runs from 0.6 to 0.
    const qreal from = m_slide->currentValue().toReal();
    Pressable::nextCheckState();
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t =
        m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toReal() : (isChecked() ? 1.0 : 0.0);
    const QRectF track(QPointF(kMargin, kMargin), kTrack);
    const qreal radius = track.height() / 2;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);

    const bool enabled = isEnabled();
    const QColor offTrack = colors::divider;
    const QColor onTrack = colors::primary;
    QColor trackColor = mix(offTrack, onTrack, t);
    if (!enabled)
        trackColor = withAlpha(colors::navy, t > 0.5 ? 0.12 : 0.06);
    painter.fillPath(trackShape, trackColor);
    // The off state's outline disappears at the halfway point. Insetting by 1 keeps its 2-wide
    // stroke inside the track.
    if (t < 0.5) {
        painter.setPen(QPen(enabled ? colors::muted : withAlpha(colors::navy, 0.12), 2));
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        painter.setPen(Qt::NoPen);
    }

    // The thumb grows from 16 to 24 as it slides to the on side, and to 28
    // while pressed.
    qreal thumb = 16 + 8 * t;
    if (isDown())
        thumb = 28;
    // The centre travels between the centres of the track's round ends: 4 + 16 = 20 when off, 20 +
    // (52 - 32) = 40 when on.
    const qreal centreX = track.left() + radius + t * (track.width() - 2 * radius);
    const QRectF thumbRect(centreX - thumb / 2, track.center().y() - thumb / 2, thumb, thumb);

    // State layer: a halo around the thumb.
    const qreal layer = stateLayerOpacity();
    if (layer > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(t > 0.5 ? colors::primary : colors::navy, layer));
        // A radius of 20 just fits the 60 by 40 widget at both ends of the travel; a larger halo
        // would be cut off.
        painter.drawEllipse(QPointF(centreX, track.center().y()), 20, 20);
    }
    paintFocusRing(painter, trackShape);

    QColor thumbColor = mix(colors::muted, Qt::white, t);
    if (!enabled)
        thumbColor = t > 0.5 ? QColor(Qt::white) : withAlpha(colors::navy, 0.38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor);
    painter.drawEllipse(thumbRect);
    // Past halfway the unpressed thumb is over 20 wide, enough to hold the 16-wide mark.
    if (t > 0.5)
        paintIcon(painter, thumbRect, icons::check, enabled ? colors::primary : withAlpha(colors::navy, 0.38), 16);
}

}  // namespace ledravine::ui
