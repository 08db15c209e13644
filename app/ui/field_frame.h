#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace ledravine::ui {

// The outlined look that text fields and drop-downs share: a white box with
// corners rounded to 12 units, 14 units of padding left and right and 13
// top and bottom, and a label that rests inside the box and floats onto its
// top border (in a gap cut into the outline) when the field has focus or a
// value.
struct FieldFrame
{
    static constexpr int kLabelRoom = 8;  // above the box, for the floating label
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 13;
    static constexpr qreal kRadius = 12;
    static constexpr int kRestingLabelSize = 15;
    static constexpr int kFloatingLabelSize = 12;

    QString label;
    // How far right of the padding the resting label starts (a leading icon).
    qreal restingIndent = 0;
    qreal floating = 0;  // 0 resting, 1 floating; values between animate
    bool focused = false;
    bool hovered = false;
    bool enabled = true;
    bool error = false;

    // The box inside a widget's rect (below the floating label's room).
    static QRect box(const QRect& widgetRect);

    // Paints box and label; restingCentreY is where the resting label's
    // middle lies (the middle of the first text line).
    void paint(QPainter& painter, const QRect& widgetRect, qreal restingCentreY) const;
};

}  // namespace ledravine::ui
