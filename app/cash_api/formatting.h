#pragma once

#include "cash_api/json.h"

#include <QDateTime>
#include <QString>

namespace ledravine {

// Cents written the French way: "-1 234,56". A number is cut toward zero; a
// text must be a whole decimal number (one sign at most, surrounding blanks
// allowed); anything unreadable, and any amount beyond the 64-bit signed
// range, counts as 0. Never fails.
QString money(const Json& cents);

// The cents money() reads from `value`: 0 for anything unreadable.
qint64 centsOf(const Json& value);

// money() followed by " F".
QString displayAmount(const Json& cents);

// The French label of a payment-method code; any other value unchanged (its
// text form, "" when absent).
QString methodLabel(const Json& code);

// The date of `localNow` as year-month-day (10 characters). `localNow` is the
// current local time unless a test injects another clock.
QString today(const QDateTime& localNow = QDateTime::currentDateTime());

// An ISO date or date-time as day/month/year; a date-time with a zone counts
// in UTC. Text that does not read as a date comes back unchanged.
QString shortDay(const QString& isoText);

}  // namespace ledravine
