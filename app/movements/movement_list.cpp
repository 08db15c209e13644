/*
 * Shows movements as a column of cards: records go into the model, the column draws them, and a
 * chosen row comes back out as the record behind it.
 */
#include "movements/movement_list.h"

#include "movements/movement_list_model.h"
#include "ui/card_column.h"
#include "ui/card_delegate.h"
#include "ui/card_row.h"

#include <QVBoxLayout>

namespace ledravine {

// The column is built from m_model, so the model must stay declared before it in the class.
MovementList::MovementList(QWidget* parent)
    : QWidget(parent)
    , m_model(new MovementListModel(this))
    , m_column(new ui::CardColumn(m_model, rowHeight(), QStringLiteral("Mouvements")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The column was created without a parent; the layout makes it a child of this widget, which
    // then deletes it.
    layout->addWidget(m_column);
    connect(m_column, &ui::CardColumn::chosen, this, [this](int row) { Q_EMIT movementChosen(m_model->record(row)); });
}

MovementList::~MovementList() = default;

int MovementList::rowHeight()
{
    return ui::CardRow::kHeight + ui::CardDelegate::kSpacing;
}

void MovementList::setRecords(const JsonList& records, int generation)
{
    m_model->setRecords(records, generation);
}

int MovementList::count() const
{
    return m_column->count();
}

ui::CardList* MovementList::view() const
{
    return m_column->view();
}

}  // namespace ledravine
