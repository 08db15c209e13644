/*
 * Sizes and paints a pill-shaped button whose leading slot holds either an icon or, while busy, a
 * child spinner. sizeHint(), leadingRect() and paintEvent() share the same constants and
 * hasLeading(), so the space asked for matches what is drawn. Setters that alter the content ask
 * for a new layout or a repaint, and the spinner is moved and coloured apart from painting.
 */
#include "ui/button.h"

#include "ui/circular_progress.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kMargin = 4;  // room for the focus ring around the 40-unit body
constexpr int kBodyHeight = 40;
constexpr int kPadding = 24;
constexpr int kIconPadding = 16;
constexpr int kIconSize = 18;
constexpr int kIconGap = 8;

QFont labelFont()
{
    return bodyFont(15, QFont::DemiBold);
}
}  // namespace

Button::Button(const QString& text, Variant variant, QWidget* parent)
    : Button(icons::none, text, variant, parent)
{
}

Button::Button(Icon icon, const QString& text, Variant variant, QWidget* parent)
    : Pressable(parent)
    , m_variant(variant)
    , m_icon(icon)
{
    setText(text);
    setFont(labelFont());
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

Button::~Button() = default;

void Button::setVariant(Variant variant)
{
    m_variant = variant;
    colourSpinner();
    update();
}

void Button::setLeadingIcon(Icon icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void Button::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The spinner is created on the first busy state and then kept hidden for reuse. m_busy must
    // already be set, because leadingRect() measures through sizeHint(), which counts the leading
    // slot.
    if (busy && !m_spinner) {
        m_spinner = new CircularProgress(kIconSize, this);
        // Clicks on the spinner must reach the button under it, since the owner may leave a busy
        // button enabled.
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    colourSpinner();
    if (m_spinner) {
        m_spinner->move(leadingRect().topLeft().toPoint());
        m_spinner->setVisible(busy);
    }
    updateGeometry();
    update();
}

QSize Button::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // For a 100-unit text the width is 4 + 24 + 100 + 24 + 4 = 156, or 4 + 16 + 18 + 8 + 100 + 24
    // + 4 = 174 with an icon or spinner.
    const int leading = hasLeading() ? kIconPadding + kIconSize + kIconGap : kPadding;
    return {kMargin + leading + textWidth + kPadding + kMargin, kBodyHeight + 2 * kMargin};
}

QSize Button::minimumSizeHint() const
{
    return {kBodyHeight + 2 * kMargin, kBodyHeight + 2 * kMargin};
}

QColor Button::contentColor() const
{
    // Tested before the variant, so a disabled button has the same faded content in all of them.
    if (!isEnabled())
        return withAlpha(colors::navy, 0.38);
    switch (m_variant) {
    case Variant::Filled:
        return Qt::white;
    case Variant::Tonal:
        return colors::navy;
    case Variant::Outlined:
    case Variant::Text:
        return colors::primary.darker(115);
    case Variant::DangerText:
        return colors::error;
    }
    return colors::navy;
}

QRectF Button::leadingRect() const
{
    const QRectF body = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Centre icon and text as one group when the button is wider than needed.
    const qreal needed = sizeHint().width() - 2 * kMargin;
    // With a hint of 174 and a real width of 200, the spare 26 is halved: the icon starts at 4 +
    // 16 + 13 = 33 and the text at 59. A button narrower than its hint gets no negative shift.
    const qreal left = body.left() + kIconPadding + std::max(0.0, (body.width() - needed) / 2);
    return {left, body.center().y() - kIconSize / 2.0, qreal(kIconSize), qreal(kIconSize)};
}

void Button::colourSpinner()
{
    if (m_spinner)
        m_spinner->setColor(contentColor());
}

void Button::changeEvent(QEvent* event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        colourSpinner();
}

void Button::resizeEvent(QResizeEvent* event)
{
    // The centred group moves with the width, and the spinner is a separate widget that must
    // follow it.
    Pressable::resizeEvent(event);
    if (m_spinner)
        m_spinner->move(leadingRect().topLeft().toPoint());
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() / 2, body.height() / 2);

    const QColor content = contentColor();
    switch (m_variant) {
    case Variant::Filled:
        painter.fillPath(shape, isEnabled() ? colors::primary : withAlpha(colors::navy, 0.12));
        break;
    case Variant::Tonal:
        painter.fillPath(shape, isEnabled() ? colors::indicator : withAlpha(colors::navy, 0.12));
        break;
    case Variant::Outlined:
        painter.setPen(QPen(isEnabled() ? colors::outline : withAlpha(colors::navy, 0.12), 1));
        // Half a unit of inset keeps the 1-unit stroke inside the body; the radius shrinks by the
        // same amount to stay a true pill.
        painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), body.height() / 2 - 0.5, body.height() / 2 - 0.5);
        painter.setPen(Qt::NoPen);
        break;
    case Variant::Text:
    case Variant::DangerText:
        break;
    }
    paintStateLayer(painter, shape, content);
    paintFocusRing(painter, shape);

    QRectF textRect = body.adjusted(kPadding, 0, -kPadding, 0);
    if (hasLeading()) {
        const QRectF iconRect = leadingRect();
        if (!m_busy)
            paintIcon(painter, iconRect, m_icon, content, kIconSize);
        // The text starts right after the icon and is left-aligned, because leadingRect() has
        // already centred the pair.
        textRect.setLeft(iconRect.right() + kIconGap);
    }
    painter.setFont(font());
    painter.setPen(content);
    const QString shown = fitted(painter.fontMetrics(), text(), int(textRect.width()));
    painter.drawText(textRect, int((hasLeading() ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter), shown);
}

}  // namespace ledravine::ui
