/*
 * Paints a rounded white panel around a vertical layout, with an outline or a soft shadow, and
 * optionally lets it act as a button. paintFrame() draws the panel and returns its body, on which
 * paintEvent() lays the state layer of a clickable card.
 */
#include "ui/card.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ledravine::ui {

namespace {
// Elevated cards keep this much room below their body for the shadow.
constexpr qreal kShadow = 3;
}  // namespace

Card::Card(QWidget* parent)
    : Pressable(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Cards start out passive, so an owner that wants clicks must call setClickable(true).
    setClickable(false);
}

Card::~Card() = default;

void Card::setTitle(const QString& title)
{
    setAccessibleName(title);
}

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void Card::setCardStyle(Style style)
{
    m_style = style;
    // An elevated card's body ends 3 units above the widget's bottom, so a margin of 19 leaves the
    // same 16 inside it.
    m_layout->setContentsMargins(16, 16, 16, style == Style::Elevated ? 16 + int(kShadow) : 16);
    update();
}

bool Card::hitButton(const QPoint& pos) const
{
    // Refusing the hit keeps a passive card from being pressed by the mouse.
    return m_clickable && Pressable::hitButton(pos);
}

QRectF Card::paintFrame(QPainter& painter, const QRectF& rect, Style style, bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRectF body = rect;
    if (style == Style::Elevated) {
        // Matches the widest shadow pass, which reaches 1 unit past each side and 3 below, so the
        // shadow stays within `rect`.
        body.adjust(1, 0, -1, -kShadow);
        // A soft shadow that is darkest just under the card.
        for (int step = 3; step >= 1; --step) {
            // The alpha is 10, 16, then 22 out of 255 as the passes move inwards and overlap.
            painter.setBrush(withAlpha(colors::navy, (10 + 6 * (3 - step)) / 255.0));
            painter.drawRoundedRect(body.adjusted(-step / 3.0, step * 0.7, step / 3.0, step), kRadius, kRadius);
        }
    }
    painter.setBrush(Qt::white);
    if (focused)
        painter.setPen(QPen(colors::primary, 2));
    else if (style == Style::Outlined)
        painter.setPen(QPen(colors::divider, 1));
    // Half the pen's width, as strokes are centred on their path: 1 for the 2-unit focus ring, 0.5
    // for the outline.
    const qreal inset = focused ? 1.0 : 0.5;
    painter.drawRoundedRect(body.adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    painter.restore();
    return body;
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF body = paintFrame(painter, QRectF(rect()), m_style, showsFocusRing());
    if (m_clickable) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(body, kRadius, kRadius);
        paintStateLayer(painter, shape, colors::navy);
    }
}

}  // namespace ledravine::ui
