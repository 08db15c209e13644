/*
 * Puts one width-limited column inside a scrolling page and hands out the column's layout for
 * others to fill.
 */
#include "ui/section_scroll.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ledravine::ui {

SectionScroll::SectionScroll(QWidget* parent)
    : QScrollArea(parent)
    , m_items(new QVBoxLayout)
{
    setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so items reflow as the window narrows.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleScrollBars(*this);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(margin, margin, margin, margin);
    centring->setSpacing(0);
    auto* column = new QWidget;
    // Past the maximum the layout centres the column: a 1436-wide page leaves 1400 inside its
    // margins, so 100 stays free on each side.
    column->setMaximumWidth(maximumWidth);
    column->setLayout(m_items);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(12);
    centring->addWidget(column, 1);
    // Items keep their natural height; the free space stays below them.
    m_items->addStretch(1);
    setWidget(page);
    viewport()->setAutoFillBackground(false);
}

SectionScroll::~SectionScroll() = default;

}  // namespace ledravine::ui
