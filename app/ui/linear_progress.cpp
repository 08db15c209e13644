/*
 * Shows an endless progress bar: a looping animation supplies a position from 0 to 1, and each new
 * value triggers a repaint that places the moving segment. Showing and hiding the widget start and
 * stop the animation, so a hidden bar causes no repaints.
 */
#include "ui/linear_progress.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ledravine::ui {

LinearProgress::LinearProgress(int thickness, QWidget* parent)
    : QWidget(parent)
    , m_thickness(thickness)
    , m_animation(new QVariantAnimation(this))
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Chargement en cours"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1600);
    // A loop count of -1 repeats until stop() is called.
    m_animation->setLoopCount(-1);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

LinearProgress::~LinearProgress() = default;

bool LinearProgress::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize LinearProgress::sizeHint() const
{
    return {200, m_thickness};
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::indicator);
    // A segment 40 % of the width enters at the left and leaves at the right.
    const qreal t = m_animation->currentValue().toReal();
    const qreal segment = width() * 0.4;
    // For a width of 200 the segment is 80: left runs from -80 through 60 at the middle to 200, so
    // the segment is out of sight at both ends and the restart does not show.
    const qreal left = -segment + t * (width() + segment);
    painter.fillRect(QRectF(left, 0, segment, height()), colors::primary);
}

void LinearProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void LinearProgress::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

}  // namespace ledravine::ui
