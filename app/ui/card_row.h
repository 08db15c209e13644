#pragma once

#include "ui/icons.h"

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

namespace ledravine::ui {

// The content of a one-row card: a circular badge, a semi-bold title over a
// muted one-line subtitle, and at the right a semi-bold trailing text and/or
// a chevron. ListCard (a widget) and CardDelegate (item views) both draw it,
// so a movement looks the same in the day view and in the 5 000-row journal.
struct CardRow
{
    Icon icon;  // null: no badge
    QColor badgeBackground;
    QColor badgeForeground;
    QString title;
    QString subtitle;  // one line, cut with an ellipsis
    QString detail;  // an optional third line, muted, cut with an ellipsis
    QString chip;  // an optional status chip at the right of the title
    QColor chipBackground;
    QString trailing;
    QColor trailingColor;  // invalid: the normal text colour
    bool chevron = false;
    Icon endIcon;  // drawn where the chevron goes, instead of it

    // Height of a card showing one row, padding included; with a third line.
    static constexpr int kHeight = 72;
    static constexpr int kTallHeight = 96;

    int height() const { return detail.isEmpty() ? kHeight : kTallHeight; }
    // Horizontal padding between the card's edge and the row.
    static constexpr int kPadding = 16;

    // Paints the row inside content (the card body less its padding).
    void paint(QPainter& painter, const QRectF& content, bool enabled = true) const;
};

}  // namespace ledravine::ui
