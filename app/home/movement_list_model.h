#pragma once

#include "cash_api/json.h"
#include "home/movement_card_text.h"

#include <QAbstractListModel>

namespace ledravine {

// Movements as cards for ui::CardList: the card texts are worked out once per
// record, when it arrives, so drawing thousands of rows reads no JSON.
class MovementListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementListModel)

public:
    explicit MovementListModel(QObject* parent = nullptr);
    ~MovementListModel() override;

    // Shows `records`. When `generation` is the one of the records shown and
    // the list only grew, the new rows are appended; otherwise the whole
    // list is replaced.
    void setRecords(const JsonList& records, int generation = 0);

    // The record behind row `row`; an empty object when out of range.
    JsonObject record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    JsonList m_records;
    QList<MovementCardText> m_cards;
    int m_generation = -1;
};

}  // namespace ledravine
