/*
 * Provides the controls that choose the day or the range of days shown. A click starts a detached
 * selection on the state, and the labels are not touched there: they are read back from the state
 * when it signals a change. A dismissed chooser therefore needs no undoing here.
 */
#include "home/period_filter.h"

#include "home/cash_home_state.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/date_choosers.h"
#include "ui/flow_layout.h"

namespace ledravine {

ui::Button* makeDayButton(CashHomeState& state, QWidget* parent)
{
    auto* button = new ui::Button(ui::icons::calendarToday, state.day(), ui::Button::Variant::Outlined, parent);
    button->setToolTip(QStringLiteral("Choisir la journée"));
    // The state is the context object, so the connection ends with it and the captured reference
    // is not used afterwards.
    QObject::connect(button, &ui::Button::clicked, &state,
                     [&state, button] { startDetached(state.selectDay(ui::dayChooserOver(button))); });
    // Here the button is the context: the state may outlive it, and the connection must end when
    // the button is destroyed.
    QObject::connect(&state, &CashHomeState::changed, button, [button, &state] {
        // The state signals changes of other kinds too, so the text is set only when the day
        // really differs.
        if (button->text() != state.day())
            button->setText(state.day());
    });
    return button;
}

PeriodFilter::PeriodFilter(CashHomeState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_range(new ui::Button(ui::icons::dateRange, QString(), ui::Button::Variant::Outlined))
    , m_today(new ui::Button(QStringLiteral("Aujourd’hui"), ui::Button::Variant::Text))
{
    auto* row = new ui::FlowLayout(this, 8);
    row->addWidget(m_range);
    row->addWidget(m_today);
    connect(m_range, &ui::Button::clicked, this,
            [this] { startDetached(m_state.selectRange(ui::rangeChooserOver(this))); });
    connect(m_today, &ui::Button::clicked, this, [this] { m_state.showToday(); });
    connect(&m_state, &CashHomeState::changed, this, &PeriodFilter::redraw);
    // Fills in the range label, which was created empty, and decides whether the today button
    // shows.
    redraw();
}

PeriodFilter::~PeriodFilter() = default;

void PeriodFilter::redraw()
{
    const QString label = m_state.rangeLabel();
    if (m_range->text() != label)
        m_range->setText(label);
    // The way back to today is offered only while another period is shown.
    m_today->setVisible(!m_state.periodIsToday());
}

}  // namespace ledravine
