/*
 * Shows movements in a list view that is stretched to hold all its cards and leaves scrolling to
 * an outer area. Model changes lead to fitHeight(), which keeps the height in step with the row
 * count. Because the view itself has nothing to scroll, keepInView() moves the outer area when the
 * current card changes. An activated card is turned back into its record and emitted.
 */
#include "home/movement_list.h"

#include "home/movement_list_model.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/card_row.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ledravine {

MovementList::MovementList(QWidget* parent)
    : QWidget(parent)
    , m_model(new MovementListModel(this))
    , m_view(new ui::CardList)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must precede the selectionModel() connection below: setting a model gives the view a new
    // selection model, and a connection to an earlier one would be lost.
    m_view->setModel(m_model);
    // The enclosing section scrolls; the view is as high as its cards.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_view->setAccessibleName(QStringLiteral("Mouvements"));
    layout->addWidget(m_view);
    // The model reports growth as inserted rows and a replacement as a reset, so both signals are
    // needed to keep the height right.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &MovementList::fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MovementList::fitHeight);
    connect(m_view, &ui::CardList::cardActivated, this,
            [this](const QModelIndex& index) { Q_EMIT movementChosen(m_model->record(index.row())); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &MovementList::keepInView);
    fitHeight();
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
    return m_model->rowCount();
}

void MovementList::fitHeight()
{
    // Each row counts with its gap, and an empty list gets height 0.
    m_view->setFixedHeight(count() * rowHeight());
}

void MovementList::keepInView(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    // Climbs to the nearest enclosing scroll area that has content; without one, nothing moves.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (!area || !area->widget())
            continue;
        const QRect card = m_view->visualRect(current);
        // ensureVisible() expects coordinates of the scrolled widget, while visualRect() gives
        // those of the view's viewport.
        const QPoint centre = m_view->viewport()->mapTo(area->widget(), card.center());
        // The vertical margin of half a card plus 8 brings the whole card into view, not just its
        // centre: a card 80 high asks for 48 above and below.
        area->ensureVisible(centre.x(), centre.y(), 0, card.height() / 2 + 8);
        return;
    }
}

}  // namespace ledravine
