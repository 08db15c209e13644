#include "ui/card_column.h"

#include "ui/card_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ledravine::ui {

CardColumn::CardColumn(QAbstractItemModel* model, int rowHeight, const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(new CardList)
    , m_rowHeight(rowHeight)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setModel(m_model);
    // The enclosing section scrolls; the view is as high as its cards.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_view->setAccessibleName(accessibleName);
    layout->addWidget(m_view);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CardColumn::fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CardColumn::fitHeight);
    connect(m_view, &CardList::cardActivated, this, [this](const QModelIndex& index) { Q_EMIT chosen(index.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &CardColumn::keepInView);
    fitHeight();
}

CardColumn::~CardColumn() = default;

int CardColumn::count() const
{
    return m_model->rowCount();
}

void CardColumn::fitHeight()
{
    m_view->setFixedHeight(count() * m_rowHeight);
}

void CardColumn::keepInView(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (!area || !area->widget())
            continue;
        const QRect card = m_view->visualRect(current);
        const QPoint centre = m_view->viewport()->mapTo(area->widget(), card.center());
        area->ensureVisible(centre.x(), centre.y(), 0, card.height() / 2 + 8);
        return;
    }
}

}  // namespace ledravine::ui
