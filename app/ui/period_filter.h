#pragma once

#include <QWidget>

namespace ledravine::ui {

class Button;

// The period filter row: "Du … au …" on an outlined button that asks for
// another period, and "Aujourd’hui", shown only when the period is not
// today to today, which asks to come back to today. It shows what it is
// told and says what is pressed.
class PeriodFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodFilter)

public:
    explicit PeriodFilter(QWidget* parent = nullptr);
    ~PeriodFilter() override;

    // `label` on the range button; "Aujourd’hui" only when not `isToday`.
    void showPeriod(const QString& label, bool isToday);

    Button* rangeButton() const { return m_range; }
    Button* todayButton() const { return m_today; }

Q_SIGNALS:
    void rangeClicked();
    void todayClicked();

private:
    Button* m_range;
    Button* m_today;
};

// The day button: an outlined button with a calendar icon showing a day
// (YYYY-MM-DD), whose press asks for another one.
Button* makeDayButton(const QString& day, QWidget* parent = nullptr);

}  // namespace ledravine::ui
