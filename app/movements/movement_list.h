#pragma once

#include "cash_api/json.h"

#include <QWidget>

namespace ledravine {

class MovementListModel;

namespace ui {
class CardColumn;
class CardList;
}  // namespace ui

// The movement cards of a section (ui::CardColumn over a MovementListModel).
class MovementList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementList)

public:
    explicit MovementList(QWidget* parent = nullptr);
    ~MovementList() override;

    // See MovementListModel::setRecords.
    void setRecords(const JsonList& records, int generation = 0);

    int count() const;
    MovementListModel* model() const { return m_model; }
    ui::CardList* view() const;

    // Height of one card, gap included.
    static int rowHeight();

Q_SIGNALS:
    void movementChosen(const ledravine::JsonObject& movement);

private:
    MovementListModel* m_model;
    ui::CardColumn* m_column;
};

}  // namespace ledravine
