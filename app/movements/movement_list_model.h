#pragma once

#include "cash_api/json.h"
#include "movements/movement_card_text.h"
#include "ui/paged_card_model.h"

namespace ledravine {

// Movements as cards for ui::CardList: the card texts are worked out once per
// record, when it arrives, so drawing thousands of rows reads no JSON.
class MovementListModel final : public ui::PagedCardModel<JsonObject, MovementCardText>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementListModel)

public:
    explicit MovementListModel(QObject* parent = nullptr);
    ~MovementListModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace ledravine
