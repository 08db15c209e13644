/*
 * Keeps the records and their prepared card texts side by side, one card for each record at the
 * same row. setRecords() either appends the tail of a grown list or replaces everything, and
 * data() then answers from the cards alone. record() gives back the JSON for a chosen row.
 */
#include "home/movement_list_model.h"

#include "ui/card_delegate.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace ledravine {

MovementListModel::MovementListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

MovementListModel::~MovementListModel() = default;

void MovementListModel::setRecords(const JsonList& records, int generation)
{
    const auto shown = m_records.size();
    // Existing rows are not compared, so a caller that alters or reorders them has to pass a new
    // generation. The same generation with fewer records falls through to the replacement. As the
    // stored generation starts at -1, a first call with 0 or more also replaces.
    if (generation == m_generation && records.size() >= shown) {
        if (records.size() == shown)
            return;
        // The last row is inclusive: growing from 5 to 8 records announces rows 5 to 7. The
        // announcement must come before the lists change.
        beginInsertRows({}, int(shown), int(records.size()) - 1);
        for (auto it = records.begin() + qsizetype(shown); it != records.end(); ++it) {
            m_records.push_back(*it);
            m_cards.append(cardFor(*it));
        }
        endInsertRows();
        return;
    }
    // Views drop their indexes and selection here, which is why plain growth takes the path above.
    beginResetModel();
    m_generation = generation;
    m_records = records;
    m_cards.clear();
    m_cards.reserve(qsizetype(records.size()));
    for (const auto& movement : records)
        m_cards.append(cardFor(movement));
    endResetModel();
}

JsonObject MovementListModel::record(int row) const
{
    if (row < 0 || row >= int(m_records.size()))
        return JsonObject::object();
    return m_records[size_t(row)];
}

int MovementListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant MovementListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const MovementCardText& card = m_cards[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.title;
    case Qt::AccessibleDescriptionRole:
        return card.subtitle + QStringLiteral(" • ") + card.amount;
    case ui::CardDelegate::IconRole:
        // The icon travels as its code point, a plain int that fits in a QVariant.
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
        // An invalid value for a movement that is not cancelled means that the model sets no
        // colour of its own.
        return card.cancelled ? QVariant(ui::colors::muted) : QVariant();
    default:
        return {};
    }
}

}  // namespace ledravine
