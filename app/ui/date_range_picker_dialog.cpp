/*
 * Builds a dialog around a calendar in range mode, which holds both ends of the period. Changes to
 * the selection refresh the headline, and from() and to() read the calendar directly, so callers
 * get its current state.
 */
#include "ui/date_range_picker_dialog.h"

#include "ui/calendar_view.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledravine::ui {

DateRangePickerDialog::DateRangePickerDialog(QDate from, QDate to, QWidget* parent, QDate today)
    : Dialog(QStringLiteral("Sélectionner une période"), parent)
    , m_headline(new QLabel)
    , m_calendar(new CalendarView(CalendarView::Mode::Range, today))
{
    m_headline->setFont(bodyFont(24));
    m_headline->setStyleSheet(QStringLiteral("color: #16324A;"));
    bodyLayout()->addWidget(m_headline);
    bodyLayout()->addWidget(m_calendar);
    // Each end falls back to today separately: a valid `from` is kept when only `to` is invalid.
    m_calendar->setRange(from.isValid() ? from : today, to.isValid() ? to : today);

    Button* cancel = addButton(QStringLiteral("Annuler"));
    Button* ok = addButton(QStringLiteral("OK"));
    connect(cancel, &Button::clicked, this, &QDialog::reject);
    connect(ok, &Button::clicked, this, &QDialog::accept);
    connect(m_calendar, &CalendarView::selectionChanged, this, &DateRangePickerDialog::updateHeadline);
    // The height is left at 0 to fit the content. In a window 400 wide, the margins of 24 on each
    // side leave 352, so the card narrows to that.
    setCardSize(360);
    updateHeadline();
    m_calendar->setFocus();
}

DateRangePickerDialog::~DateRangePickerDialog() = default;

QDate DateRangePickerDialog::from() const
{
    return m_calendar->from();
}

QDate DateRangePickerDialog::to() const
{
    return m_calendar->to();
}

void DateRangePickerDialog::updateHeadline()
{
    const QLocale french(QLocale::French, QLocale::France);
    const QString format = QStringLiteral("d MMM yyyy");
    // Until the second day is picked the end shows as an ellipsis, as in "5 mars 2024 – …", so an
    // unfinished period does not look like a chosen one.
    const QString end = m_calendar->isRangeComplete() ? french.toString(m_calendar->to(), format) : QStringLiteral("…");
    const QString text = french.toString(m_calendar->from(), format) + QStringLiteral(" – ") + end;
    m_headline->setText(text);
    m_headline->setAccessibleName(text);
}

}  // namespace ledravine::ui
