#pragma once

#include "seams/choosers.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// The first day a movement may be booked on: 2000-01-01.
QDate firstBookingDay();

// The day and the period every section of the home screen reads: the day
// of the day view and the closing, and the period of the journal, the
// documents and the reports. Both start on today; changed() follows every
// change the user makes.
class HomePeriod final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePeriod)

public:
    // The local time; tests fix it.
    using Clock = std::function<QDateTime()>;

    explicit HomePeriod(Clock clock = {}, QObject* parent = nullptr);
    ~HomePeriod() override;

    // YYYY-MM-DD.
    const QString& day() const { return m_day; }
    const QString& dateFrom() const { return m_dateFrom; }
    const QString& dateTo() const { return m_dateTo; }
    // Today in the period's clock, YYYY-MM-DD.
    QString today() const;

    // The day picker `pick`: a chosen day becomes the day and the whole
    // period. Dismissed: nothing changes.
    QCoro::Task<> selectDay(DateChooser pick);
    // The period picker `pick`: a chosen period is stored (a single day also
    // moves the day). Dismissed: nothing changes.
    QCoro::Task<> selectRange(RangeChooser pick);
    // "Aujourd’hui": day and period become today.
    void showToday();
    // The period is exactly today to today ("Aujourd’hui" is then absent).
    bool periodIsToday() const;
    // "Du DD/MM/YYYY au DD/MM/YYYY".
    QString rangeLabel() const;

Q_SIGNALS:
    void changed();

private:
    void setDayAndPeriod(const QString& day);

    Clock m_clock;
    QString m_day;
    QString m_dateFrom;
    QString m_dateTo;
};

}  // namespace ledravine
