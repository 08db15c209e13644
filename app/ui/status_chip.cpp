/*
 * Paints a status text centred in a pill of fixed height, with the background and text colours
 * that toneColors() pairs for the tone. A new text changes the width and needs a new layout, while
 * a new tone only needs a repaint.
 */
#include "ui/status_chip.h"

#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

namespace {
constexpr int kHeight = 26;
constexpr int kPadding = 12;

struct ToneColors
{
    QColor background;
    QColor foreground;
};

ToneColors toneColors(StatusChip::Tone tone)
{
    switch (tone) {
    case StatusChip::Tone::Info:
        return {colors::tintBlue, colors::primary.darker(130)};
    case StatusChip::Tone::Success:
        return {colors::tintGreen, colors::success};
    case StatusChip::Tone::Warning:
        return {colors::tintOrange, colors::warning};
    case StatusChip::Tone::Error:
        return {colors::tintRed, colors::error};
    // Neutral takes the colours after the switch. With no default label, compilers that check enum
    // switches can point out a tone added without a case.
    case StatusChip::Tone::Neutral:
        break;
    }
    return {colors::divider, colors::navy};
}
}  // namespace

StatusChip::StatusChip(const QString& text, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    setFont(bodyFont(13, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

StatusChip::~StatusChip() = default;

void StatusChip::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed, so a surrounding layout must read sizeHint() again to fit the new
    // text.
    updateGeometry();
    update();
}

void StatusChip::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

QSize StatusChip::sizeHint() const
{
    // A text 60 wide gives a chip of 60 + 24 = 84 by 26.
    return {fontMetrics().horizontalAdvance(m_text) + 2 * kPadding, kHeight};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    const ToneColors tone = toneColors(m_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone.background);
    // In a taller widget the pill stays 26 high and centred: a height of 40 puts its top at 7.
    const QRectF body(0, (height() - kHeight) / 2.0, width(), kHeight);
    painter.drawRoundedRect(body, kHeight / 2.0, kHeight / 2.0);
    painter.setPen(tone.foreground);
    painter.drawText(body, Qt::AlignCenter, fitted(fontMetrics(), m_text, width() - 2 * kPadding));
}

}  // namespace ledravine::ui
