/*
 * Draws a pill-shaped button whose leading icon gives way to a check mark while it is checked.
 * shownIcon() makes that choice for both sizeHint() and paintEvent(), so the space reserved
 * matches what is drawn. Changes that can alter the icon call updateGeometry(), since the chip's
 * width depends on it.
 */
#include "ui/choice_chip.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ledravine::ui {

namespace {
constexpr int kMargin = 4;  // room for the focus ring
constexpr int kHeight = 32;
constexpr int kPadding = 16;
constexpr int kIconPadding = 8;
constexpr int kIconSize = 18;
}  // namespace

ChoiceChip::ChoiceChip(const QString& text, Icon icon, QWidget* parent)
    : Pressable(parent)
    , m_icon(icon)
{
    setText(text);
    setFont(bodyFont(14, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

ChoiceChip::~ChoiceChip() = default;

void ChoiceChip::setLeadingIcon(Icon icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

Icon ChoiceChip::shownIcon() const
{
    return isChecked() ? icons::check : m_icon;
}

void ChoiceChip::checkStateSet()
{
    // A chip without an icon of its own gains a check mark when checked, which widens its leading
    // part from 16 to 34 units, so the layout has to ask for the size again.
    updateGeometry();
}

QSize ChoiceChip::sizeHint() const
{
    // For a text 50 wide: 8 + 16 + 50 + 16 = 90 units without an icon, and 8 + (8 + 18 + 8) + 50 +
    // 16 = 108 with one. The height is 40, margins included. paintEvent() uses the same distances;
    // change them together.
    const int leading = shownIcon().isNull() ? kPadding : kIconPadding + kIconSize + 8;
    return {2 * kMargin + leading + fontMetrics().horizontalAdvance(text()) + kPadding, kHeight + 2 * kMargin};
}

void ChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() / 2, body.height() / 2);

    QColor content = colors::navy;
    if (!isEnabled())
        content.setAlphaF(0.38);
    if (isChecked()) {
        painter.fillPath(shape, isEnabled() ? colors::indicator : withAlpha(colors::navy, 30 / 255.0));
    } else {
        painter.setPen(QPen(isEnabled() ? colors::outline : withAlpha(colors::navy, 30 / 255.0), 1));
        painter.setBrush(Qt::white);
        // Half a unit inwards, so the one-unit border stays wholly inside the body.
        painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), body.height() / 2, body.height() / 2);
    }
    // Drawn after the fill and before the icon and text, so it does not cover them.
    paintStateLayer(painter, shape, colors::navy);
    paintFocusRing(painter, shape);

    QRectF textRect = body.adjusted(kPadding, 0, -kPadding, 0);
    if (const Icon icon = shownIcon(); !icon.isNull()) {
        const QRectF iconRect(body.left() + kIconPadding, body.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        paintIcon(painter, iconRect, icon, isChecked() ? content : colors::primary, kIconSize);
        textRect.setLeft(iconRect.right() + 8);
    }
    painter.setPen(content);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fitted(fontMetrics(), text(), int(textRect.width())));
}

}  // namespace ledravine::ui
