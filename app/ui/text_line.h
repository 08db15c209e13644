#pragma once

#include <QFont>
#include <QString>

class QColor;
class QLabel;

namespace ledravine::ui {

// A wrapping line of body text in `color`, at `size` and `weight`, that
// assistive tools read by its text.
QLabel* textLine(const QString& text, const QColor& color, int size = 15, QFont::Weight weight = QFont::Normal);

}  // namespace ledravine::ui
