/*
 * Paints a card's row by handing out the width from the outside in. The badge takes the left end,
 * then the end mark and the trailing text take the right, each shrinking the rectangle that
 * remains. The title and the lower lines share what is left, as one block centred vertically. The
 * order of the steps therefore decides which part gives way when space is short: the title and the
 * lines below it.
 */
#include "ui/card_row.h"

#include "ui/badge.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace ledravine::ui {

namespace {
constexpr int kBadgeSize = 40;
constexpr int kGap = 16;
constexpr int kChevronSize = 24;
}  // namespace

void CardRow::paint(QPainter& painter, const QRectF& content, bool enabled) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(enabled ? 1.0 : 0.38);
    // With content from 0 to 300, a badge moves the left edge to 40 + 16 = 56, a chevron moves the
    // right edge to 300 - 24 - 8 = 268, and a trailing text 50 wide moves it to 268 - 50 - 16 =
    // 202, leaving 146 for the title.
    QRectF rest = content;

    if (!icon.isNull()) {
        const QRectF badge(rest.left(), rest.center().y() - kBadgeSize / 2.0, kBadgeSize, kBadgeSize);
        Badge::paint(painter, badge, icon, badgeBackground, badgeForeground);
        rest.setLeft(badge.right() + kGap);
    }
    if (chevron || !endIcon.isNull()) {
        const QRectF mark(rest.right() - kChevronSize, rest.center().y() - kChevronSize / 2.0, kChevronSize,
                          kChevronSize);
        // An endIcon wins even if chevron is also set; they share one place.
        paintIcon(painter, mark, endIcon.isNull() ? icons::chevronRight : endIcon, colors::muted, kChevronSize);
        rest.setRight(mark.left() - 8);
    }
    if (!trailing.isEmpty()) {
        const QFont font = bodyFont(15, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(trailingColor.isValid() ? trailingColor : colors::navy);
        // The trailing text gets its full width and is not shortened.
        const int width = QFontMetrics(font).horizontalAdvance(trailing);
        const QRectF box(rest.right() - width, rest.top(), width, rest.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, trailing);
        rest.setRight(box.left() - kGap);
    }

    const QFont titleFont = bodyFont(15, QFont::DemiBold);
    const QFont subtitleFont = bodyFont(14);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    QStringList lower;
    if (!subtitle.isEmpty())
        lower << subtitle;
    if (!detail.isEmpty())
        lower << detail;
    // With a title 20 high and two lower lines of 18, the block is 20 + 2 * (2 + 18) = 60, so in a
    // content 96 high it starts 18 from the top. A detail without a subtitle moves up to the
    // second line.
    const qreal block = qreal(titleMetrics.height() + lower.size() * (2 + subtitleMetrics.height()));
    qreal y = rest.center().y() - block / 2;

    QRectF titleBox(rest.left(), y, rest.width(), titleMetrics.height());
    if (!chip.isEmpty()) {
        const QFont chipFont = bodyFont(13, QFont::DemiBold);
        // 10 units of padding on either side of the text. The pill narrows the title alone; the
        // lower lines keep the whole width.
        const int width = QFontMetrics(chipFont).horizontalAdvance(chip) + 20;
        const QRectF pill(titleBox.right() - width, titleBox.center().y() - 12, width, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chipBackground);
        painter.drawRoundedRect(pill, 8, 8);
        painter.setFont(chipFont);
        painter.setPen(colors::navy);
        painter.drawText(pill, Qt::AlignCenter, chip);
        titleBox.setRight(pill.left() - 8);
    }
    painter.setFont(titleFont);
    painter.setPen(colors::navy);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, fitted(titleMetrics, title, int(titleBox.width())));
    painter.setFont(subtitleFont);
    painter.setPen(colors::muted);
    y += titleMetrics.height();
    for (const QString& line : std::as_const(lower)) {
        y += 2;
        painter.drawText(QRectF(rest.left(), y, rest.width(), subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, fitted(subtitleMetrics, line, int(rest.width())));
        y += subtitleMetrics.height();
    }
    painter.restore();
}

}  // namespace ledravine::ui
