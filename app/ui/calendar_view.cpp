/*
 * Holds one day or a period in m_from and m_to and shows it on a QCalendarWidget whose cells are
 * painted here. Clicks, Enter and, in single mode, keyboard moves go through choose(), which
 * refuses days outside the bounds; setDate() and setRange() clamp instead. These paths store the
 * days first, then call syncGrid() to bring the grid's cursor, its page and the header in line,
 * and emit selectionChanged() last, so listeners see a consistent state.
 */
#include "ui/calendar_view.h"

#include "ui/button.h"
#include "ui/icon_button.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kDayDiameter = 36;

QLocale french()
{
    return QLocale(QLocale::French, QLocale::France);
}

}  // namespace

// The grid of days; CalendarView draws every cell.
class MonthGrid final : public QCalendarWidget
{
public:
    explicit MonthGrid(CalendarView* view)
        : QCalendarWidget(view)
        , m_view(view)
    {
    }

    // Repaints every day, after the selection drawn by CalendarView changed.
    void repaintDays() { updateCells(); }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        m_view->paintDay(*painter, rect, date);
    }

private:
    CalendarView* m_view;
};

CalendarView::CalendarView(Mode mode, QDate today, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_today(today)
    , m_first(earliestDay())
    , m_last(today)
    , m_from(today)
    , m_grid(new MonthGrid(this))
    , m_monthButton(new Button(QString(), Button::Variant::Text))
    , m_previous(new IconButton(icons::chevronLeft, QStringLiteral("Mois précédent")))
    , m_next(new IconButton(icons::chevronRight, QStringLiteral("Mois suivant")))
{
    m_grid->setLocale(french());
    m_grid->setFirstDayOfWeek(Qt::Monday);
    m_grid->setNavigationBarVisible(false);
    m_grid->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_grid->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_grid->setGridVisible(false);
    m_grid->setFont(bodyFont(14));
    QTextCharFormat header;
    header.setForeground(colors::muted);
    header.setBackground(Qt::white);
    header.setFont(bodyFont(13, QFont::DemiBold));
    m_grid->setHeaderTextFormat(header);
    // Only the day names use these formats (the days are painted here), so
    // the weekend gets no colour of its own.
    QTextCharFormat weekend;
    weekend.setForeground(colors::muted);
    m_grid->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_grid->setWeekdayTextFormat(Qt::Sunday, weekend);
    m_grid->setMinimumSize(7 * 44, 7 * 40);
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; selection-background-color: transparent; }"));
    m_grid->setAccessibleName(mode == Mode::Single ? QStringLiteral("Calendrier")
                                                   : QStringLiteral("Calendrier de la période"));

    m_monthButton->setToolTip(QStringLiteral("Choisir l’année"));
    auto* header_row = new QHBoxLayout;
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->addWidget(m_monthButton);
    header_row->addStretch(1);
    header_row->addWidget(m_previous);
    header_row->addWidget(m_next);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(header_row);
    column->addWidget(m_grid);
    // Focusing the calendar focuses the grid, which is the part that handles the arrow keys.
    setFocusProxy(m_grid);

    connect(m_previous, &IconButton::clicked, m_grid, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &IconButton::clicked, m_grid, &QCalendarWidget::showNextMonth);
    connect(m_monthButton, &Button::clicked, this, &CalendarView::chooseYear);
    connect(m_grid, &QCalendarWidget::currentPageChanged, this, &CalendarView::updateHeader);
    connect(m_grid, &QCalendarWidget::clicked, this, &CalendarView::choose);
    // Range mode never emits activated() here: Enter just picks an end of the period. In single
    // mode, choose() also accepts the day already chosen, so confirming it still emits.
    connect(m_grid, &QCalendarWidget::activated, this, [this](QDate day) {
        if (choose(day) && m_mode == Mode::Single)
            Q_EMIT activated(day);
    });
    // In single mode the keyboard cursor is the chosen day; in range mode it
    // only moves until Enter picks.
    connect(m_grid, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_mode == Mode::Single)
            choose(m_grid->selectedDate());
    });

    // Passes the starting bounds to the grid and, through syncGrid(), fills the month button,
    // which was created without text.
    setBounds(m_first, m_last);
}

CalendarView::~CalendarView() = default;

QDate CalendarView::earliestDay()
{
    return {2000, 1, 1};
}

// An invalid day becomes m_last. std::clamp needs m_first <= m_last, which setBounds() ensures.
QDate CalendarView::clamp(QDate day) const
{
    if (!day.isValid())
        return m_last;
    return std::clamp(day, m_first, m_last);
}

void CalendarView::setBounds(QDate first, QDate last)
{
    m_first = first;
    // A last day before the first is raised to it, which leaves one selectable day.
    m_last = std::max(first, last);
    m_grid->setDateRange(m_first, m_last);
    // Clamping both ends keeps them in order: a period from 5 to 20 March under new bounds of 10
    // to 15 March becomes 10 to 15. An open period stays open, since clamping an invalid m_to
    // would close it.
    m_from = clamp(m_from);
    if (m_to.isValid())
        m_to = clamp(m_to);
    syncGrid();
}

// Clears m_to, so in range mode this leaves a period still waiting for its last day. The signal is
// sent even when the day is unchanged.
void CalendarView::setDate(QDate day)
{
    m_from = clamp(day);
    m_to = QDate();
    syncGrid();
    Q_EMIT selectionChanged();
}

// Reversed ends are swapped, and an invalid `to` gives a one-day period. m_to ends up valid either
// way, so the period counts as complete.
void CalendarView::setRange(QDate from, QDate to)
{
    from = clamp(from);
    to = clamp(to.isValid() ? to : from);
    m_from = std::min(from, to);
    m_to = std::max(from, to);
    syncGrid();
    Q_EMIT selectionChanged();
}

// In range mode, with 20 March as the open start, picking 10 restarts at 10, picking 15 closes the
// period as 10 to 15, and picking 12 then opens a new one, because a complete period is replaced
// rather than adjusted.
bool CalendarView::choose(QDate day)
{
    if (!day.isValid() || day < m_first || day > m_last)
        return false;
    if (m_mode == Mode::Single) {
        // One click can arrive through both clicked and selectionChanged; the second call stops
        // here and sends no second signal.
        if (day == m_from)
            return true;
        m_from = day;
    } else if (!m_to.isValid() && day >= m_from) {
        m_to = day;
    } else {
        m_from = day;
        m_to = QDate();
    }
    syncGrid();
    Q_EMIT selectionChanged();
    return true;
}

QDate CalendarView::shownMonth() const
{
    return QDate(m_grid->yearShown(), m_grid->monthShown(), 1);
}

// Clamping keeps the page within the bounds: if they start on 15 March 2020, asking for January
// 2020 shows March.
void CalendarView::showMonth(QDate day)
{
    const QDate shown = clamp(day);
    m_grid->setCurrentPage(shown.year(), shown.month());
    updateHeader();
}

void CalendarView::syncGrid()
{
    // The cursor goes to the end of a complete period, otherwise to its start, and the page
    // follows it.
    const QDate cursor = m_mode == Mode::Range && m_to.isValid() ? m_to : m_from;
    {
        // Blocked so that these moves do not come back as user picks. This also silences
        // currentPageChanged, hence the direct call to updateHeader() below.
        const QSignalBlocker blocker(m_grid);
        m_grid->setSelectedDate(cursor);
        m_grid->setCurrentPage(cursor.year(), cursor.month());
    }
    updateHeader();
    m_grid->repaintDays();
}

void CalendarView::updateHeader()
{
    const QDate month = shownMonth();
    QString title = french().standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
    title[0] = title[0].toUpper();
    m_monthButton->setText(title);
    m_monthButton->setAccessibleName(title);
    m_monthButton->updateGeometry();
    // Compares first days of months, so with a first day of 15 March the button is disabled for
    // March and enabled from April on.
    m_previous->setEnabled(month > QDate(m_first.year(), m_first.month(), 1));
    m_next->setEnabled(month < QDate(m_last.year(), m_last.month(), 1));
}

void CalendarView::chooseYear()
{
    QMenu menu(this);
    styleMenu(menu);
    const QDate month = shownMonth();
    // Latest year first. Choosing one keeps the month on show, as far as showMonth() can within
    // the bounds.
    for (int year = m_last.year(); year >= m_first.year(); --year) {
        QAction* action = menu.addAction(QString::number(year));
        action->setCheckable(true);
        action->setChecked(year == month.year());
        connect(action, &QAction::triggered, this, [this, year, month] { showMonth(QDate(year, month.month(), 1)); });
    }
    // exec() returns once the menu closes, so the menu can live on the stack.
    menu.exec(m_monthButton->mapToGlobal(QPoint(0, m_monthButton->height())));
}

void CalendarView::paintDay(QPainter& painter, const QRect& rect, QDate day) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Qt::white);

    const bool selectable = day >= m_first && day <= m_last;
    const bool otherMonth = day.month() != m_grid->monthShown();
    // At most 36, less in small cells: a 44 by 40 cell gives 36, a 30 by 30 cell gives 28. The 0.5
    // below is needed because QRect::center() is a whole number, 22 for a 45-unit cell whose
    // middle is 22.5.
    const qreal diameter = std::min<qreal>(kDayDiameter, std::min(rect.width(), rect.height()) - 2);
    const QRectF circle(rect.center().x() - diameter / 2 + 0.5, rect.center().y() - diameter / 2 + 0.5, diameter,
                        diameter);

    const bool endpoint = day == m_from || (m_mode == Mode::Range && day == m_to);
    // A one-day period gets no band. For 10 to 12 March, the 10th fills its right half, the 11th
    // its whole cell and the 12th its left half; the circles are drawn afterwards and cover the
    // cut edges.
    if (m_mode == Mode::Range && m_to.isValid() && m_to != m_from && day >= m_from && day <= m_to && !otherMonth) {
        // The band joining the period's days; it stops at the circle's middle
        // on the first and last day.
        QRectF band(rect.left(), circle.top(), rect.width(), circle.height());
        if (day == m_from)
            band.setLeft(circle.center().x());
        if (day == m_to)
            band.setRight(circle.center().x());
        painter.fillRect(band, colors::tintBlue);
    }

    QColor text = colors::navy;
    QFont font = bodyFont(14);
    // A picked day wins over today, so today shows as a full disc when chosen. Days of
    // neighbouring months get neither mark.
    if (endpoint && !otherMonth) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::primary);
        painter.drawEllipse(circle);
        text = Qt::white;
        font.setWeight(QFont::DemiBold);
    } else if (day == m_today && !otherMonth) {
        painter.setPen(QPen(colors::primary, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        text = colors::primary.darker(115);
        font.setWeight(QFont::DemiBold);
    }
    // The keyboard cursor of range mode, when it is not on a picked day.
    if (m_mode == Mode::Range && m_grid->hasFocus() && day == m_grid->selectedDate() && !endpoint) {
        painter.setPen(QPen(colors::navy, 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // Comes after the marks so that it overrides their text colour: today keeps its ring but has
    // faded text when it lies outside the bounds.
    if (!selectable)
        text = withAlpha(colors::navy, 0.28);
    else if (otherMonth)
        text = withAlpha(colors::navy, 0.4);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
    painter.restore();
}

}  // namespace ledravine::ui
