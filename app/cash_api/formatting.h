#pragma once

#include "cash_api/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ledravine {

// Cents written the French way: "-1 234,56". A number is cut toward zero; a
// text must be a whole decimal number (one sign at most, surrounding blanks
// allowed); anything unreadable, and any amount beyond the 64-bit signed
// range, counts as 0. Never fails.
QString money(const Json& cents);

// Plain digits grouped by thousands as money() groups them: "28767" gives
// "28 767".
QString groupThousands(QString digits);

// The cents money() reads from `value`: 0 for anything unreadable.
qint64 centsOf(const Json& value);

// The cents of an amount as a cashier types it. The rule, which the cash
// server applies to the same text:
// - blanks around the text are ignored (space, tab, line breaks, no-break,
//   narrow no-break and thin spaces);
// - an optional "-" right before the digits; never a "+";
// - the units as plain digits, or grouped by thousands: a first group of one
//   to three digits, then groups of exactly three, each after one space,
//   no-break space, narrow no-break space or thin space; twelve digits at most;
// - then optionally "," or "." and one or two decimals.
// So "12 345,50", "12345.50" and "-12,5" read; "+12", "1 2 3", "12,345",
// ".5" and "12." do not (a point or comma always has units before it and
// decimals after it). Nothing when the text does not read.
std::optional<qint64> readTypedAmount(const QString& text);

// money() followed by " F".
QString displayAmount(const Json& cents);

// displayAmount() with a "+" before a positive amount: a difference
// ("+1 500,00 F", "-500,00 F", "0,00 F").
QString signedAmount(qint64 cents);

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
