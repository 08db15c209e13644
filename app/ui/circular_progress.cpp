/*
 * Draws an endlessly turning arc. A looping animation runs from 0 to 1, each new value requests a
 * repaint, and paintEvent() derives the arc's length and angle from the current value alone. The
 * show and hide events start and stop the animation, so a hidden spinner causes no repaints.
 */
#include "ui/circular_progress.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ledravine::ui {

CircularProgress::CircularProgress(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(colors::primary)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Chargement en cours"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    // A loop count of -1 repeats until stop() is called.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

CircularProgress::~CircularProgress() = default;

void CircularProgress::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool CircularProgress::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize CircularProgress::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    const qreal t = m_animation->currentValue().toReal();
    // A ninth of the diameter, at least 2: 36 gives 4, while 18 or less gives 2.
    const qreal stroke = std::max(2.0, m_diameter / 9.0);
    const QRectF arcRect = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // The arc grows and shrinks while the whole turns, as Material spinners do.
    const qreal span = 60.0 + 210.0 * (0.5 - 0.5 * std::cos(t * 2 * std::numbers::pi));
    const qreal start = -t * 720.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, with negative values running clockwise.
    painter.drawArc(arcRect, int(start * 16), int(-span * 16));
}

void CircularProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

}  // namespace ledravine::ui
