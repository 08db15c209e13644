#pragma once

#include "cash_api/json.h"
#include "documents/document_texts.h"
#include "ui/paged_card_model.h"

namespace ledravine {

// The documents of the section for a card list: their card texts are worked
// out once per page, so that scrolling thousands of them stays cheap.
class DocumentListModel final : public ui::PagedCardModel<JsonObject, DocumentCardText>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentListModel)

public:
    explicit DocumentListModel(QObject* parent = nullptr);
    ~DocumentListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace ledravine
