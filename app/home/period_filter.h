#pragma once

#include <QWidget>

namespace ledravine {

class CashHomeState;

namespace ui {
class Button;
}

// The day button: an outlined button with a calendar icon showing the
// state's day (YYYY-MM-DD); pressing it opens the day picker. It follows the
// state.
ui::Button* makeDayButton(CashHomeState& state, QWidget* parent = nullptr);

// The period filter row: "Du … au …" opens the period picker, and
// "Aujourd’hui", shown only when the period is not today to today, brings
// day and period back to today. It follows the state.
class PeriodFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodFilter)

public:
    explicit PeriodFilter(CashHomeState& state, QWidget* parent = nullptr);
    ~PeriodFilter() override;

    ui::Button* rangeButton() const { return m_range; }
    ui::Button* todayButton() const { return m_today; }

private:
    void redraw();

    CashHomeState& m_state;
    ui::Button* m_range;
    ui::Button* m_today;
};

}  // namespace ledravine
