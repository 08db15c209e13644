#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ledravine::testsupport {

// An xlsx workbook read back by a real reader (openpyxl), as a spreadsheet
// program sees it.
class WorkbookReading
{
public:
    explicit WorkbookReading(const QByteArray& workbook);

    // False when the reader could not open it; `error()` says why.
    bool valid() const { return m_valid; }
    const QString& error() const { return m_error; }
    const QStringList& sheetNames() const { return m_sheets; }
    // Rows of the first sheet (from 1), as many as it has.
    int rowCount() const { return int(m_rows.size()); }
    // The value of a cell (row and column from 1): a QString, a qint64, a
    // double, or an invalid QVariant for an empty cell.
    QVariant cell(int row, int column) const;
    // "Établi par caisse1|12345.5|(vide)": one row as text, to compare whole.
    QString rowText(int row) const;
    // Every row of the first sheet as rowText() writes it.
    QStringList rowTexts() const;
    // Whether the first sheet's XML holds the cell ("A3"), even with no value:
    // an empty text is such a cell, an empty cell is none.
    bool holds(const QString& reference) const { return m_written.contains(reference); }

private:
    bool m_valid = false;
    QString m_error;
    QStringList m_sheets;
    QJsonArray m_rows;
    QStringList m_written;
};

}  // namespace ledravine::testsupport
