#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractScrollArea;
class QApplication;
class QCheckBox;
class QMenu;

class QApplication;
class QFontMetrics;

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

inline constexpr char kTitle[] = "LEDRAVINE";
inline const QString kBodyFamily = QStringLiteral("Barlow");
inline const QString kCondensedFamily = QStringLiteral("Barlow Condensed");
inline const QString kIconFamily = QStringLiteral("Material Icons");
// What Barlow lacks (arrows, narrow spaces, symbols), behind both families.
inline const QString kSymbolFamily = QStringLiteral("Ledravine Symbols");

// Registers the bundled fonts once; safe to call again.
void loadBundledFonts();

// Fonts and palette of the whole application. There is no application-wide
// style sheet: it would make every widget go through the style-sheet style,
// the largest cost of drawing the first screen. The few controls that take
// their look from a sheet get it below, on themselves only.
void applyTheme(QApplication& application);

// Our thin scroll bars, on the area's own bars.
void styleScrollBars(QAbstractScrollArea& area);
// The white menu with roomy entries.
void styleMenu(QMenu& menu);
// The square check box in the primary colour.
void styleCheckBox(QCheckBox& box);
// The scroll bar rules, for a widget whose own sheet must also cover the bars
// of the views it contains (a drop-down's list).
QString scrollBarRules();

// Bundled typefaces at a pixel size.
QFont bodyFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont condensedFont(int pixelSize, QFont::Weight weight = QFont::Bold);
QFont iconFont(int pixelSize);

// text as it fits in width: whole when its advance fits (elidedText() cuts
// texts that fit exactly), else cut with an ellipsis.
QString fitted(const QFontMetrics& metrics, const QString& text, int width);

}  // namespace ledravine::ui
