#pragma once

#include "cash_api/json.h"

#include <QWidget>

namespace ledravine {

class MovementListModel;

namespace ui {
class CardList;
}

// Movement cards drawn by one list view at their full height, so that the
// section's own scroll area scrolls them with the rest of its items and only
// the rows on screen are painted. A card is chosen by a click or by
// Enter/Return/Space; the keyboard's current card is kept in view.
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
    ui::CardList* view() const { return m_view; }

    // Height of one card, gap included.
    static int rowHeight();

Q_SIGNALS:
    void movementChosen(const ledravine::JsonObject& movement);

private:
    void fitHeight();
    void keepInView(const QModelIndex& current);

    MovementListModel* m_model;
    ui::CardList* m_view;
};

}  // namespace ledravine
