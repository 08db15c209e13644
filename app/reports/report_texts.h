#pragma once

#include "cash_api/json.h"
#include "seams/report_request.h"
#include "ui/icon.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// The five report cards of the reports section, in order.
struct ReportCard
{
    enum class Report { Journal, Payments, Expenses, Unsettled, Settled };

    Report report;
    QString title;
    QString subtitle;
    ui::Icon icon;
};
const QList<ReportCard>& reportCards();

// "Journal : … • Documents : … [• Recherche : …]"; "" when no filter is set.
QString filterLine(const QString& kindFilter, const QString& typeFilter, const QString& search);

// "Solde espèces attendu : " and the summary's expected balance.
QString expectedBalanceLine(const JsonObject& summary);
// "Journée clôturée • Compté " and the counted cash; "" while the day is
// open (no closing, or a null one).
QString closedDayLine(const JsonObject& summary);
bool dayIsOpen(const JsonObject& summary);

// One recent closing: "day • counted F", then "Attendu … F • Écart … F".
QString closingTitle(const JsonObject& closing);
QString closingSubtitle(const JsonObject& closing);

// The amount the closing dialog opens with: the expected balance written by
// money() without blanks and with a decimal point ("12345.50").
QString closingPrefill(const JsonObject& summary);

// "Écart avec le solde attendu : " and the signed difference between the
// amount readTypedAmount() reads in `typed` and the expected balance; "" when
// it reads none.
QString countedDifferenceLine(const QString& typed, const JsonObject& summary);

}  // namespace ledravine
