#pragma once

#include "cash_api/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledravine {

// One cell of a report workbook.
struct Cell
{
    enum class Kind { empty, text, integer, number };

    Kind kind = Kind::empty;
    QString text;
    qint64 integer = 0;
    // Currency units.
    double number = 0;

    static Cell ofText(QString text) { return {Kind::text, std::move(text), 0, 0}; }
    static Cell ofInteger(qint64 value) { return {Kind::integer, {}, value, 0}; }
    static Cell ofNumber(double value) { return {Kind::number, {}, 0, value}; }

    bool operator==(const Cell&) const = default;
};

using CellRow = QList<Cell>;

// An amount in cents as a number cell in currency units (cents / 100); an
// empty cell for null or an absent value. Fails with a CashError for a value
// that is present but not a JSON number.
Cell amountCell(const Json& cents);

// The rows of a report workbook, top to bottom, in its one sheet "Rapport":
// company and title, period, subtitle (written even when empty), "Établi
// par …", the two cash balances when there is an opening balance, the note
// when there is one, the headers, the rows, then "Totaux par mode de
// paiement" and the details when there are some.
struct WorkbookContent
{
    QString company;
    QString title;
    QString period;
    QString subtitle;
    QString username;
    QStringList headers;
    QList<CellRow> rows;
    // Cents; the balance rows are written only with an opening balance.
    std::optional<Json> opening;
    std::optional<Json> closing;
    // Their own header row first.
    QList<CellRow> details;
    QString note;
};

// The workbook's cells as they are written, row by row (no blank row).
QList<CellRow> workbookRows(const WorkbookContent& content);

// The encoded xlsx workbook. Fails with a CashError when the workbook cannot
// be written or comes out empty: an empty file is never handed over as a
// workbook.
QByteArray buildExcel(const WorkbookContent& content);

}  // namespace ledravine
