#include "ui/card_list.h"

#include "ui/card_delegate.h"

#include <QKeyEvent>

namespace ledravine::ui {

CardList::CardList(QWidget* parent)
    : QListView(parent)
    , m_delegate(new CardDelegate(this))
{
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, &CardList::cardActivated);
}

CardList::~CardList() = default;

void CardList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        Q_EMIT cardActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace ledravine::ui
