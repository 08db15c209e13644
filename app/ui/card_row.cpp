#include "ui/card_row.h"

#include "ui/badge.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>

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
    QRectF rest = content;

    if (!icon.isNull()) {
        const QRectF badge(rest.left(), rest.center().y() - kBadgeSize / 2.0, kBadgeSize, kBadgeSize);
        Badge::paint(painter, badge, icon, badgeBackground, badgeForeground);
        rest.setLeft(badge.right() + kGap);
    }
    if (chevron) {
        const QRectF mark(rest.right() - kChevronSize, rest.center().y() - kChevronSize / 2.0, kChevronSize,
            kChevronSize);
        paintIcon(painter, mark, icons::chevronRight, colors::muted, kChevronSize);
        rest.setRight(mark.left() - 8);
    }
    if (!trailing.isEmpty()) {
        const QFont font = bodyFont(15, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(trailingColor.isValid() ? trailingColor : colors::navy);
        const int width = QFontMetrics(font).horizontalAdvance(trailing);
        const QRectF box(rest.right() - width, rest.top(), width, rest.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, trailing);
        rest.setRight(box.left() - kGap);
    }

    const QFont titleFont = bodyFont(15, QFont::DemiBold);
    const QFont subtitleFont = bodyFont(14);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const bool twoLines = !subtitle.isEmpty();
    const qreal block = titleMetrics.height() + (twoLines ? 2 + subtitleMetrics.height() : 0);
    qreal y = rest.center().y() - block / 2;

    painter.setFont(titleFont);
    painter.setPen(colors::navy);
    painter.drawText(QRectF(rest.left(), y, rest.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        fitted(titleMetrics, title, int(rest.width())));
    if (twoLines) {
        y += titleMetrics.height() + 2;
        painter.setFont(subtitleFont);
        painter.setPen(colors::muted);
        painter.drawText(QRectF(rest.left(), y, rest.width(), subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, fitted(subtitleMetrics, subtitle, int(rest.width())));
    }
    painter.restore();
}

}  // namespace ledravine::ui
