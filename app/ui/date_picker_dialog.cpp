/*
 * Builds a dialog around a single-day calendar, which holds the only copy of the selected day.
 * Each selection change rewrites the headline from the calendar, and selectedDate() reads the same
 * place, so the two agree.
 */
#include "ui/date_picker_dialog.h"

#include "ui/calendar_view.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledravine::ui {

DatePickerDialog::DatePickerDialog(QDate initial, QWidget* parent, QDate today)
    : Dialog(QStringLiteral("Sélectionner une date"), parent)
    , m_headline(new QLabel)
    , m_calendar(new CalendarView(CalendarView::Mode::Single, today))
{
    m_headline->setFont(bodyFont(28));
    m_headline->setStyleSheet(QStringLiteral("color: #16324A;"));
    bodyLayout()->addWidget(m_headline);
    bodyLayout()->addWidget(m_calendar);
    m_calendar->setDate(initial.isValid() ? initial : today);

    Button* cancel = addButton(QStringLiteral("Annuler"));
    Button* ok = addButton(QStringLiteral("OK"));
    connect(cancel, &Button::clicked, this, &QDialog::reject);
    connect(ok, &Button::clicked, this, &QDialog::accept);
    connect(m_calendar, &CalendarView::selectionChanged, this, &DatePickerDialog::updateHeadline);
    // Activating a day confirms at once, without going through OK.
    connect(m_calendar, &CalendarView::activated, this, &QDialog::accept);
    setCardSize(360);
    // The first day was set before selectionChanged was connected, so the headline has to be
    // filled here.
    updateHeadline();
    // Dialog::focusStart() keeps a focus already given inside the dialog, so opening starts on the
    // calendar.
    m_calendar->setFocus();
}

DatePickerDialog::~DatePickerDialog() = default;

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->date();
}

void DatePickerDialog::updateHeadline()
{
    const QString text =
        QLocale(QLocale::French, QLocale::France).toString(m_calendar->date(), QStringLiteral("ddd d MMM yyyy"));
    m_headline->setText(text);
    m_headline->setAccessibleName(text);
}

}  // namespace ledravine::ui
