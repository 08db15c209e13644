/*
 * Paints one CardRow over the card's background and leaves the right end to real child widgets.
 * The row is drawn rather than laid out, so paintEvent() asks rowRect() where the visible controls
 * begin and stops short of them.
 */
#include "ui/list_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ledravine::ui {

ListCard::ListCard(const CardRow& row, QWidget* parent)
    : Card(parent)
    , m_trailing(new QHBoxLayout)
{
    setClickable(true);
    contentLayout()->setContentsMargins(CardRow::kPadding, 4, 8, 4);
    m_trailing->setSpacing(0);
    m_trailing->addStretch(1);
    contentLayout()->addLayout(m_trailing);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setRow(row);
}

ListCard::~ListCard() = default;

void ListCard::setRow(const CardRow& row)
{
    m_row = row;
    setTitle(row.title);
    setAccessibleDescription(row.subtitle);
    update();
}

void ListCard::addTrailingWidget(QWidget* widget)
{
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
    updateGeometry();
}

QSize ListCard::sizeHint() const
{
    return {360, std::max(CardRow::kHeight, Card::sizeHint().height())};
}

QSize ListCard::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

// Item 0 of m_trailing is the stretch added by the constructor, so the search starts at 1. With a
// first visible control whose left edge is at 300, the row ends at 292; with none it keeps the
// full padded width.
QRectF ListCard::rowRect() const
{
    QRectF area = QRectF(rect()).adjusted(CardRow::kPadding, 0, -CardRow::kPadding, 0);
    // The painted row ends where the first trailing control begins.
    for (int i = 1; i < m_trailing->count(); ++i) {
        if (QWidget* widget = m_trailing->itemAt(i)->widget(); widget && widget->isVisible()) {
            area.setRight(widget->geometry().left() - 8);
            break;
        }
    }
    return area;
}

void ListCard::paintEvent(QPaintEvent* event)
{
    Card::paintEvent(event);
    QPainter painter(this);
    m_row.paint(painter, rowRect(), isEnabled());
}

}  // namespace ledravine::ui
