/*
 * Lays out a badge, a title and a nested row of actions, and paints the background and bottom line
 * itself.
 */
#include "ui/top_bar.h"

#include "ui/badge.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ledravine::ui {

TopBar::TopBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_actions(new QHBoxLayout)
{
    setFixedHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(12);
    row->addWidget(new Badge(icons::pointOfSale, colors::primary, Qt::white, 36, Badge::Shape::Square));
    m_title->setFont(condensedFont(26, QFont::Bold));
    m_title->setStyleSheet(QStringLiteral("color: #16324A;"));
    m_title->setAccessibleName(title);
    // The title takes all the spare width, which keeps the actions against the right end.
    row->addWidget(m_title, 1);
    m_actions->setSpacing(0);
    row->addLayout(m_actions);
}

TopBar::~TopBar() = default;

QString TopBar::title() const
{
    return m_title->text();
}

void TopBar::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

void TopBar::addAction(QWidget* action)
{
    // Centring keeps the action at its preferred size instead of stretching it to the bar's
    // height.
    m_actions->addWidget(action, 0, Qt::AlignCenter);
}

QSize TopBar::sizeHint() const
{
    return {480, 64};
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::surface);
    // The divider is the last pixel row inside the bar: y = 63 at a height of 64.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::divider);
}

}  // namespace ledravine::ui
