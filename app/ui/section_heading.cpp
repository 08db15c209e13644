/*
 * Builds a one-row heading in which the wrapping title label takes the spare width and the
 * caller's optional control follows it.
 */
#include "ui/section_heading.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ledravine::ui {

SectionHeading::SectionHeading(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_title->setObjectName(QStringLiteral("sectionHeading"));
    m_title->setFont(ui::condensedFont(28, QFont::Bold));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::colors::navy.name()));
    m_title->setAccessibleName(title);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    // Without a control the title has the whole row. Adding one to the row makes it a child of
    // this heading, which then deletes it.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

SectionHeading::~SectionHeading() = default;

QString SectionHeading::title() const
{
    return m_title->text();
}

}  // namespace ledravine::ui
