#pragma once

class QWidget;

namespace ledravine {

class HomePeriod;

namespace ui {
class Button;
class PeriodFilter;
}  // namespace ui

// The period filter row over `period`: it shows the period, opens the
// period picker and brings day and period back to today.
ui::PeriodFilter* periodFilterOver(HomePeriod& period, QWidget* parent = nullptr);

// The day button over `period`: it shows the day and opens the day picker.
ui::Button* dayButtonOver(HomePeriod& period, QWidget* parent = nullptr);

}  // namespace ledravine
