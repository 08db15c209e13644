/*
 * Turns model items into painted cards. For an index, paint() draws the frame through
 * Card::paintFrame(), tints it under the mouse, then has rowAt() gather the item's roles into a
 * CardRow that draws itself inside the body. sizeHint() has to agree with that drawing, because
 * the gap it adds is the strip paint() leaves bare.
 */
#include "ui/card_delegate.h"

#include "ui/card.h"
#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

CardDelegate::CardDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

CardDelegate::~CardDelegate() = default;

CardRow CardDelegate::rowAt(const QModelIndex& index)
{
    // A role the model leaves out reads as an invalid QVariant and so becomes 0, false, an empty
    // string or an invalid colour.
    CardRow row;
    row.icon = Icon{char16_t(index.data(IconRole).toInt())};
    row.badgeBackground = index.data(BadgeBackgroundRole).value<QColor>();
    row.badgeForeground = index.data(BadgeForegroundRole).value<QColor>();
    row.title = index.data(Qt::DisplayRole).toString();
    row.subtitle = index.data(SubtitleRole).toString();
    row.trailing = index.data(TrailingRole).toString();
    row.trailingColor = index.data(TrailingColorRole).value<QColor>();
    row.chevron = index.data(ChevronRole).toBool();
    row.detail = index.data(DetailRole).toString();
    row.chip = index.data(ChipRole).toString();
    row.chipBackground = index.data(ChipBackgroundRole).value<QColor>();
    row.endIcon = Icon{char16_t(index.data(EndIconRole).toInt())};
    return row;
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A little room on the sides so the focus border is not cut by the viewport.
    const QRectF cell = QRectF(option.rect).adjusted(2, kSpacing / 2.0, -2, -kSpacing / 2.0);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const QRectF body = Card::paintFrame(*painter, cell, Card::Style::Outlined, focused);
    if (option.state.testFlag(QStyle::State_MouseOver)) {
        // The tint goes over the frame but under the row, so the texts keep their colours.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        QColor layer = colors::navy;
        layer.setAlphaF(0.06);
        painter->setBrush(layer);
        painter->drawRoundedRect(body, Card::kRadius, Card::kRadius);
        painter->restore();
    }
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    rowAt(index).paint(*painter, body.adjusted(CardRow::kPadding, 0, -CardRow::kPadding, 0), enabled);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // 72 + 8 = 80 units without a detail, 96 + 8 = 104 with one; paint() takes 4 off the top and
    // bottom, which leaves the card its 72 or 96.
    const int height = index.data(DetailRole).toString().isEmpty() ? CardRow::kHeight : CardRow::kTallHeight;
    return {option.rect.width(), height + kSpacing};
}

}  // namespace ledravine::ui
