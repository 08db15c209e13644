#pragma once

#include <QColor>

// The colours of the house style, for the screens and for the printed
// reports alike: Qt Gui only, so that the reports' renderer can share them.
namespace ledravine::ui {

// The four colours the whole look is derived from.
namespace colors {
inline const QColor navy{0x16, 0x32, 0x4A};  // seed, top-bar text and icons
inline const QColor primary{0x2E, 0x96, 0xC7};  // blue
inline const QColor secondary{0xFF, 0x7A, 0x59};  // coral
inline const QColor surface{0xF8, 0xFC, 0xFF};  // page and top-bar background
inline const QColor outline{0xC3, 0xCC, 0xD6};
inline const QColor muted{0x5F, 0x6B, 0x78};  // secondary text
inline const QColor error{0xC6, 0x28, 0x28};
inline const QColor success{0x2E, 0x7D, 0x32};
inline const QColor warning{0xB4, 0x53, 0x09};  // text on the orange tint

// Light backgrounds derived from the colours above.
inline const QColor tintBlue{0xE3, 0xF2, 0xFA};
inline const QColor tintOrange{0xFF, 0xEC, 0xE5};
inline const QColor tintGreen{0xE4, 0xF3, 0xE6};
inline const QColor tintRed{0xFC, 0xE8, 0xE8};
inline const QColor indicator{0xCF, 0xE8, 0xF5};  // selected navigation entry, chips
inline const QColor divider{0xE2, 0xE8, 0xEE};
}  // namespace colors

// `color` at `opacity` (0 to 1): shadows, veils and disabled parts in a
// colour of the palette.
inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

}  // namespace ledravine::ui
