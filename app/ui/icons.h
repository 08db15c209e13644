#pragma once

#include "ui/icon.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

namespace ledravine::ui {

// The glyph as a one-character text for a label drawn in iconFont().
QString glyph(Icon icon);

// Paints the glyph centred in rect at pixelSize, in color.
void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, int pixelSize);

// The glyph as a QIcon, for Qt widgets that take one (menus, combo boxes).
QIcon toQIcon(Icon icon, const QColor& color, int pixelSize = 24);

}  // namespace ledravine::ui
