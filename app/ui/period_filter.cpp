/*
 * Forwards the clicks of two buttons as signals and shows the label it is given. It stores no
 * period, so its owner calls showPeriod() again whenever the period changes.
 */
#include "ui/period_filter.h"

#include "ui/button.h"
#include "ui/flow_layout.h"

namespace ledravine::ui {

// The range button has no label until the first showPeriod().
PeriodFilter::PeriodFilter(QWidget* parent)
    : QWidget(parent)
    , m_range(new Button(icons::dateRange, QString(), Button::Variant::Outlined))
    , m_today(new Button(QStringLiteral("Aujourd’hui"), Button::Variant::Text))
{
    auto* row = new FlowLayout(this, 8);
    row->addWidget(m_range);
    row->addWidget(m_today);
    connect(m_range, &Button::clicked, this, &PeriodFilter::rangeClicked);
    connect(m_today, &Button::clicked, this, &PeriodFilter::todayClicked);
}

PeriodFilter::~PeriodFilter() = default;

void PeriodFilter::showPeriod(const QString& label, bool isToday)
{
    if (m_range->text() != label)
        m_range->setText(label);
    m_today->setVisible(!isToday);
}

// No click is connected here; that is left to the caller.
Button* makeDayButton(const QString& day, QWidget* parent)
{
    auto* button = new Button(icons::calendarToday, day, Button::Variant::Outlined, parent);
    button->setToolTip(QStringLiteral("Choisir la journée"));
    return button;
}

}  // namespace ledravine::ui
