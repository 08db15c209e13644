/*
 * Builds two widgets tied to a HomePeriod, a filter row for the range and a button for the day. A
 * click only asks the period to change; its changed() signal then updates the widgets, so both
 * follow a change made through either one.
 */
#include "common/period_view.h"

#include "common/home_period.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/date_choosers.h"
#include "ui/period_filter.h"

namespace ledravine {

ui::PeriodFilter* periodFilterOver(HomePeriod& period, QWidget* parent)
{
    auto* filter = new ui::PeriodFilter(parent);
    const auto redraw = [filter, &period] { filter->showPeriod(period.rangeLabel(), period.periodIsToday()); };
    // With the period as context object, Qt drops the connection when the period is destroyed, so
    // the captured reference is not used after that.
    QObject::connect(filter, &ui::PeriodFilter::rangeClicked, &period,
                     [filter, &period] { startDetached(period.selectRange(ui::rangeChooserOver(filter))); });
    QObject::connect(filter, &ui::PeriodFilter::todayClicked, &period, [&period] { period.showToday(); });
    QObject::connect(&period, &HomePeriod::changed, filter, redraw);
    // Fills the row at once, since changed() comes only with a later change.
    redraw();
    return filter;
}

ui::Button* dayButtonOver(HomePeriod& period, QWidget* parent)
{
    ui::Button* button = ui::makeDayButton(period.day(), parent);
    QObject::connect(button, &ui::Button::clicked, &period,
                     [button, &period] { startDetached(period.selectDay(ui::dayChooserOver(button))); });
    QObject::connect(&period, &HomePeriod::changed, button, [button, &period] {
        if (button->text() != period.day())
            button->setText(period.day());
    });
    return button;
}

}  // namespace ledravine
