#pragma once

#include "ui/dialog.h"

#include <QDate>

class QLabel;

namespace ledravine::ui {

class CalendarView;

// The day picker: a dismissible dialog with the chosen day written large
// over a month grid, from 2000-01-01 to today included, and the buttons
// "Annuler" and "OK". exec() returns Accepted with selectedDate() when the
// user confirms (OK, a double click or Enter on a day); anything else
// rejects and the caller keeps its day.
class DatePickerDialog final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)

public:
    // initial: the day selected and shown at opening; an invalid day means
    // today, and a day outside the bounds is moved to the nearest bound.
    explicit DatePickerDialog(QDate initial, QWidget* parent = nullptr, QDate today = QDate::currentDate());
    ~DatePickerDialog() override;

    QDate selectedDate() const;
    CalendarView* calendar() const { return m_calendar; }

private:
    void updateHeadline();

    QLabel* m_headline;
    CalendarView* m_calendar;
};

}  // namespace ledravine::ui
