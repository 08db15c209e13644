#pragma once

#include <QAbstractListModel>
#include <QList>

#include <vector>

namespace ledravine::ui {

// Records shown as cards in a ui::CardList, loaded a page at a time. The
// texts of a card (`Card`) are worked out once, when its record arrives, so
// drawing thousands of rows reads no record. Subclasses answer data() from
// cardAt().
template <typename Record, typename Card>
class PagedCardModel : public QAbstractListModel
{
public:
    using CardOf = Card (*)(const Record& record);

    explicit PagedCardModel(CardOf cardOf, QObject* parent = nullptr)
        : QAbstractListModel(parent)
        , m_cardOf(cardOf)
    {
    }

    // Shows `records`. When `generation` is the one of the records shown and
    // the list only grew, the new rows are appended, keeping the current
    // card; otherwise the whole list is replaced.
    void setRecords(const std::vector<Record>& records, int generation = 0)
    {
        const std::size_t shown = m_records.size();
        if (generation == m_generation && records.size() >= shown) {
            if (records.size() == shown)
                return;
            beginInsertRows({}, int(shown), int(records.size()) - 1);
            for (std::size_t row = shown; row < records.size(); ++row) {
                m_records.push_back(records[row]);
                m_cards.append(m_cardOf(records[row]));
            }
            endInsertRows();
            return;
        }
        beginResetModel();
        m_generation = generation;
        m_records = records;
        m_cards.clear();
        m_cards.reserve(qsizetype(records.size()));
        for (const Record& record : records)
            m_cards.append(m_cardOf(record));
        endResetModel();
    }

    // The record behind row `row`; a default record when out of range.
    Record record(int row) const
    {
        if (row < 0 || row >= int(m_records.size()))
            return Record();
        return m_records[std::size_t(row)];
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cards.size()); }

protected:
    // The card of `index`; null when it is no row of the list.
    const Card* cardAt(const QModelIndex& index) const
    {
        if (!index.isValid() || index.row() >= m_cards.size())
            return nullptr;
        return &m_cards[index.row()];
    }

private:
    CardOf m_cardOf;
    std::vector<Record> m_records;
    QList<Card> m_cards;
    int m_generation = -1;
};

}  // namespace ledravine::ui
