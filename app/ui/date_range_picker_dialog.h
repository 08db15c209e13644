#pragma once

#include "ui/dialog.h"

#include <QDate>

class QLabel;

namespace ledravine::ui {

class CalendarView;

// The period picker: a dismissible dialog over a month grid in range mode,
// from 2000-01-01 to today included, with the period written large and the
// buttons "Annuler" and "OK". The first day picked starts the period, the
// next one on or after it ends it; from() <= to() always. Confirming with
// only a first day gives a one-day period.
class DateRangePickerDialog final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateRangePickerDialog)

public:
    // from/to: the period shown at opening, put in order and inside the
    // bounds; invalid days mean today.
    DateRangePickerDialog(QDate from, QDate to, QWidget* parent = nullptr, QDate today = QDate::currentDate());
    ~DateRangePickerDialog() override;

    QDate from() const;
    QDate to() const;
    CalendarView* calendar() const { return m_calendar; }

private:
    void updateHeadline();

    QLabel* m_headline;
    CalendarView* m_calendar;
};

}  // namespace ledravine::ui
