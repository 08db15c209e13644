#pragma once

#include "seams/report_format.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// One report asked on the command line of ledravine-export.
struct ExportCommand
{
    enum class Report { Journal, Documents, Voucher, Closing };

    Report report = Report::Journal;
    // Journal and documents: the period, "YYYY-MM-DD", first day not after
    // the last.
    QString firstDay;
    QString lastDay;
    // Journal: "versement", "depense", "fonds", "sortie", or "" for all.
    QString kind;
    // Documents: "soldee" or "non_soldee", the type ("1", "3", "6", "7" or ""
    // for every invoice) and the search text.
    QString status;
    QString typeCode;
    QString search;
    // Voucher: the day of the movement and its number. Closing: the closed
    // day.
    QString day;
    qint64 movementId = 0;
    // The PDF (default) or the workbook, and where it goes.
    CashReportFormat format = CashReportFormat::pdf;
    QString output;

    bool operator==(const ExportCommand&) const = default;
};

// What the command line asks for: a report, the usage, or nothing valid.
struct ParsedExportCommand
{
    enum class Outcome { Run, Help, UsageError };

    Outcome outcome = Outcome::UsageError;
    // Run: the report.
    ExportCommand command;
    // UsageError: one French line saying what is wrong.
    QString reason;
};

// Reads the arguments that follow the program name. "--help" anywhere asks
// for the usage; options take their value as the next argument or after "=".
ParsedExportCommand parseExportCommand(const QStringList& arguments);

// The French usage text, ending with a line break.
QString exportUsage();

// Exit codes of the program.
inline constexpr int kExportDone = 0;
inline constexpr int kExportFailed = 1;
inline constexpr int kExportUsage = 2;

// Receives each line for the standard error: progress and the reason of a
// failure.
using ExportMessages = std::function<void(const QString& line)>;

// Restores the session stored by the application, builds the report and
// writes it to the output file. Completes with kExportDone when the file is
// written, kExportFailed otherwise (the reason told through `tell`); never
// fails itself.
QCoro::Task<int> runExport(ExportCommand command, ExportMessages tell);

}  // namespace ledravine
