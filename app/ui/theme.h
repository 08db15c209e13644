#pragma once

#include "ui/palette.h"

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
