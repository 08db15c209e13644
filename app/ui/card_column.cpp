#include "ui/card_column.h"

#include "ui/card_list.h"

#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledravine::ui {

namespace {
// Qt caps a widget's height at QWIDGETSIZE_MAX (some 16.7 million units,
// about 210 000 cards), cutting off the cards below. The section's page
// holds the list and its other items, so the list keeps under half of it.
constexpr qint64 kTallestFittedList = QWIDGETSIZE_MAX / 2;
}  // namespace

CardColumn::CardColumn(QAbstractItemModel* model, int rowHeight, const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(new CardList)
    , m_rowHeight(rowHeight)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setModel(m_model);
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
    const qint64 fullHeight = qint64(count()) * m_rowHeight;
    if (fullHeight <= kTallestFittedList) {
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setFixedHeight(int(fullHeight));
        return;
    }
    // A screen high, the list fills the section's view once scrolled to, and
    // its own scroll bar reaches the last card.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setFixedHeight(screen()->availableGeometry().height());
}

void CardColumn::keepInView(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    // A list that scrolls itself has already brought the card into its own
    // view (autoScroll); the section now shows that part of the list.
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
