/*
 * Holds one day and one date range as ISO text and changes them from pickers or from the clock.
 * The pickers are passed in: each select method awaits one, stores the answer and emits changed().
 * Choosing a day also resets the range, while choosing a range moves the day only when it covers a
 * single date.
 */
#include "common/home_period.h"

#include "cash_api/formatting.h"

#include <QPointer>

namespace ledravine {

namespace {

QDate dateOf(const QString& day, const QDate& fallback)
{
    // Text that is no real date, such as "2024-02-30", gives an invalid QDate, and the picker then
    // opens on the fallback.
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? date : fallback;
}

QString dayText(const QDate& date)
{
    return date.toString(Qt::ISODate).left(10);
}

}  // namespace

QDate firstBookingDay()
{
    return QDate(2000, 1, 1);
}

HomePeriod::HomePeriod(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    setDayAndPeriod(today());
}

HomePeriod::~HomePeriod() = default;

QString HomePeriod::today() const
{
    return ledravine::today(m_clock());
}

void HomePeriod::setDayAndPeriod(const QString& day)
{
    m_day = day;
    m_dateFrom = day;
    m_dateTo = day;
}

QCoro::Task<> HomePeriod::selectDay(DateChooser pick)
{
    // This object can be destroyed while the picker is open, so the guard is checked before any
    // member is written.
    QPointer<HomePeriod> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen = co_await pick(dateOf(m_day, last), firstBookingDay(), last);
    if (!guard || !chosen)
        co_return;
    setDayAndPeriod(dayText(*chosen));
    Q_EMIT changed();
}

QCoro::Task<> HomePeriod::selectRange(RangeChooser pick)
{
    QPointer<HomePeriod> guard(this);
    const QDate last = dateOf(today(), QDate::currentDate());
    const auto chosen = co_await pick(dateOf(m_dateFrom, last), dateOf(m_dateTo, last), firstBookingDay(), last);
    if (!guard || !chosen)
        co_return;
    m_dateFrom = dayText(chosen->first);
    m_dateTo = dayText(chosen->second);
    // 2024-03-05 to 2024-03-05 moves the day; 2024-03-01 to 2024-03-05 leaves it where it was.
    if (m_dateFrom == m_dateTo)
        m_day = m_dateFrom;
    Q_EMIT changed();
}

void HomePeriod::showToday()
{
    setDayAndPeriod(today());
    Q_EMIT changed();
}

bool HomePeriod::periodIsToday() const
{
    const QString now = today();
    return m_dateFrom == now && m_dateTo == now;
}

QString HomePeriod::rangeLabel() const
{
    return QStringLiteral("Du ") + shortDay(m_dateFrom) + QStringLiteral(" au ") + shortDay(m_dateTo);
}

}  // namespace ledravine
