#pragma once

#include <QDate>
#include <QWidget>

namespace ledravine::ui {

class Button;
class IconButton;
class MonthGrid;

// A month grid in French (weeks start on Monday) between a first and a last
// selectable day, with a header to change month or jump to a year. In
// single mode it holds one day; in range mode a first and a last day: the
// first pick starts a period, the next pick on or after it ends it, and a
// pick before it starts a new period, so from() <= to() always holds.
// Days outside the bounds are drawn faded and cannot be picked, with the
// mouse or the keyboard (arrow keys move, Enter picks in range mode).
class CalendarView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarView)

public:
    enum class Mode { Single, Range };

    // The first selectable day unless setBounds() says otherwise: 2000-01-01.
    static QDate earliestDay();

    // today: the day marked as today, also the default last selectable day.
    explicit CalendarView(Mode mode, QDate today = QDate::currentDate(), QWidget* parent = nullptr);
    ~CalendarView() override;

    Mode mode() const { return m_mode; }
    QDate today() const { return m_today; }

    // The selectable days, both included; a selection outside them is
    // moved inside.
    void setBounds(QDate first, QDate last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

    // Single mode: the chosen day. Setting it clamps it to the bounds; an
    // invalid day selects the last day.
    QDate date() const { return m_from; }
    void setDate(QDate day);

    // Range mode: the period. to() equals from() until the last day is picked.
    QDate from() const { return m_from; }
    QDate to() const { return m_to.isValid() ? m_to : m_from; }
    // True when the period's last day has been picked (or set).
    bool isRangeComplete() const { return m_to.isValid(); }
    // Sets the period, in order and clamped to the bounds.
    void setRange(QDate from, QDate to);

    // Picks a day as a click would. Returns false, changing nothing, when the
    // day is invalid or outside the bounds.
    bool choose(QDate day);

    // The month on show, as its first day.
    QDate shownMonth() const;
    void showMonth(QDate day);

Q_SIGNALS:
    void selectionChanged();
    // Single mode: the user confirmed a day (double click or Enter).
    void activated(QDate day);

private:
    friend class MonthGrid;
    // What paintCell draws for one day.
    void paintDay(QPainter& painter, const QRect& rect, QDate day) const;
    void syncGrid();
    void updateHeader();
    void chooseYear();
    QDate clamp(QDate day) const;

    Mode m_mode;
    QDate m_today;
    QDate m_first;
    QDate m_last;
    QDate m_from;
    QDate m_to;  // range mode: invalid while the period has no last day
    MonthGrid* m_grid;
    Button* m_monthButton;
    IconButton* m_previous;
    IconButton* m_next;
};

}  // namespace ledravine::ui
