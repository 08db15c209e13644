#pragma once

#include "ui/card_row.h"

#include <QStyledItemDelegate>

namespace ledravine::ui {

// Draws every item of a list view as a one-row card (CardRow), without a
// widget per item, so long lists stay fast. The model gives the title as
// Qt::DisplayRole and the rest through the roles below; an item without an
// IconRole has no badge.
class CardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardDelegate)

public:
    enum Role {
        IconRole = Qt::UserRole + 0x100,  // char16_t code point (int)
        BadgeBackgroundRole,  // QColor
        BadgeForegroundRole,  // QColor
        SubtitleRole,  // QString
        TrailingRole,  // QString
        TrailingColorRole,  // QColor; absent: the normal text colour
        ChevronRole,  // bool
        DetailRole,  // QString: a third, muted line
        ChipRole,  // QString: a status chip right of the title
        ChipBackgroundRole,  // QColor
        EndIconRole,  // char16_t code point (int): drawn in the chevron's place
    };

    // Vertical gap between two cards.
    static constexpr int kSpacing = 8;

    explicit CardDelegate(QObject* parent = nullptr);
    ~CardDelegate() override;

    // The row an index stands for, read from the roles above.
    static CardRow rowAt(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace ledravine::ui
