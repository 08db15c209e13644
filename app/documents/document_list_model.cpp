/*
 * Answers a card list's requests about one document. The base class gets documentCard to turn
 * records into card texts, and data() only picks the ready field that a role asks for.
 */
#include "documents/document_list_model.h"

#include "ui/card_delegate.h"
#include "ui/theme.h"

namespace ledravine {

DocumentListModel::DocumentListModel(QObject* parent)
    : PagedCardModel(&documentCard, parent)
{
}

DocumentListModel::~DocumentListModel() = default;

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    const DocumentCardText* found = cardAt(index);
    if (!found)
        return {};
    const DocumentCardText& card = *found;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.title;
    case Qt::AccessibleDescriptionRole:
        // The chip and the two lines are separate roles when drawn, so the spoken description
        // joins them and a screen reader gets the status as well.
        return card.status + QStringLiteral(" • ") + card.client + QStringLiteral(" • ") + card.amounts;
    case ui::CardDelegate::SubtitleRole:
        return card.client;
    case ui::CardDelegate::DetailRole:
        return card.amounts;
    case ui::CardDelegate::ChipRole:
        return card.status;
    case ui::CardDelegate::ChipBackgroundRole:
        // An amount still to be verified gets the same orange as an unpaid document; only the
        // chip's text tells the two apart.
        return card.settled ? ui::colors::tintGreen : ui::colors::tintOrange;
    default:
        return {};
    }
}

}  // namespace ledravine
