/*
 * Translates the prepared text of one movement card into the roles that the card delegate and
 * assistive tools ask for, with icon and badge colours following the direction of the money.
 */
#include "movements/movement_list_model.h"

#include "ui/card_delegate.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace ledravine {

MovementListModel::MovementListModel(QObject* parent)
    : PagedCardModel(&cardFor, parent)
{
}

MovementListModel::~MovementListModel() = default;

QVariant MovementListModel::data(const QModelIndex& index, int role) const
{
    // No card behind the index gives an empty QVariant for every role.
    const MovementCardText* found = cardAt(index);
    if (!found)
        return {};
    const MovementCardText& card = *found;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.title;
    case Qt::AccessibleDescriptionRole:
        return card.subtitle + QStringLiteral(" • ") + card.amount;
    case ui::CardDelegate::IconRole:
        return int((card.entry ? ui::icons::callReceived : ui::icons::callMade).codePoint);
    case ui::CardDelegate::BadgeBackgroundRole:
        return card.entry ? ui::colors::tintGreen : ui::colors::tintOrange;
    case ui::CardDelegate::BadgeForegroundRole:
        return card.entry ? ui::colors::success : ui::colors::warning;
    case ui::CardDelegate::SubtitleRole:
        return card.subtitle;
    case ui::CardDelegate::TrailingRole:
        return card.amount;
    case ui::CardDelegate::TrailingColorRole:
        // Only a cancelled movement sets a colour here. Both branches are QVariant because the
        // conditional operator needs one common type.
        return card.cancelled ? QVariant(ui::colors::muted) : QVariant();
    default:
        return {};
    }
}

}  // namespace ledravine
