/*
 * Builds a wrapping QLabel that has no parent, so the caller must put it in a layout or otherwise
 * own it.
 */
#include "ui/text_line.h"

#include "ui/theme.h"

#include <QLabel>

namespace ledravine::ui {

QLabel* textLine(const QString& text, const QColor& color, int size, QFont::Weight weight)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(bodyFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setAccessibleName(text);
    return label;
}

}  // namespace ledravine::ui
