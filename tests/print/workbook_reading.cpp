/*
 * Hands an xlsx workbook to a Python process through a temporary file and keeps the JSON it
 * prints. The constructor does the whole exchange, so the other methods just look up the rows it
 * stored. Numbers from 1 in the interface become indexes from 0 in cell() and rowText(), and
 * rowTexts() is built on rowText().
 */
#include "print/workbook_reading.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

namespace ledravine::testsupport {

namespace {

// Every cell of the first sheet with its type: strings, integers and floats
// kept apart, empty cells as null; and the cells the sheet's XML holds, which
// the reader alone does not tell from missing ones.
const char* const kReader = R"(
import json, sys, zipfile, openpyxl
import xml.etree.ElementTree as tree
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows(values_only=True):
    cells = []
    for value in row:
        if value is None:
            cells.append(None)
        elif isinstance(value, bool):
            cells.append({"s": str(value)})
        elif isinstance(value, int):
            cells.append({"i": value})
        elif isinstance(value, float):
            cells.append({"f": value})
        else:
            cells.append({"s": str(value)})
    while cells and cells[-1] is None:
        cells.pop()
    rows.append(cells)
with zipfile.ZipFile(sys.argv[1]) as archive:
    xml = tree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
cell = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}c"
written = [c.get("r") for c in xml.iter(cell)]
print(json.dumps({"sheets": book.sheetnames, "rows": rows, "written": written}))
)";

}  // namespace

WorkbookReading::WorkbookReading(const QByteArray& workbook)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/reading-XXXXXX.xlsx"));
    if (!file.open()) {
        m_error = QStringLiteral("no temporary file");
        return;
    }
    file.write(workbook);
    // The other process opens the file by name, so the bytes still in Qt's buffer have to reach
    // the disk first.
    file.flush();
    // Debian's interpreter, where python3-openpyxl is installed, before any
    // other python3 on the PATH.
    const QString debianPython = QStringLiteral("/usr/bin/python3");
    QProcess python;
    python.start(QFile::exists(debianPython) ? debianPython : QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReader), file.fileName()});
    // A script that raises exits with a non-zero code, and its traceback becomes the error text.
    // The wait is bounded to one minute.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        m_error = QString::fromUtf8(python.readAllStandardError());
        return;
    }
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue& name : read.value(QStringLiteral("sheets")).toArray())
        m_sheets << name.toString();
    m_rows = read.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& reference : read.value(QStringLiteral("written")).toArray())
        m_written << reference.toString();
    // Set last, so that both early returns leave the reading invalid.
    m_valid = true;
}

QVariant WorkbookReading::cell(int row, int column) const
{
    // An index out of range gives an undefined JSON value, which turns into an empty array or
    // object. A missing row, a missing column and a null cell therefore all end in the invalid
    // QVariant below.
    const QJsonObject value = m_rows.at(row - 1).toArray().at(column - 1).toObject();
    if (value.contains(QStringLiteral("s")))
        return value.value(QStringLiteral("s")).toString();
    if (value.contains(QStringLiteral("i")))
        return qint64(value.value(QStringLiteral("i")).toDouble());
    if (value.contains(QStringLiteral("f")))
        return value.value(QStringLiteral("f")).toDouble();
    return {};
}

QStringList WorkbookReading::rowTexts() const
{
    QStringList rows;
    for (int row = 1; row <= rowCount(); ++row)
        rows << rowText(row);
    return rows;
}

QString WorkbookReading::rowText(int row) const
{
    QStringList cells;
    // The script drops the empty cells at a row's end, so "(vide)" marks gaps before a filled
    // cell: a, nothing, b gives "a|(vide)|b", and a row without values gives an empty text.
    const qsizetype count = m_rows.at(row - 1).toArray().size();
    for (int column = 1; column <= count; ++column) {
        const QVariant value = cell(row, column);
        cells << (value.isValid() ? value.toString() : QStringLiteral("(vide)"));
    }
    return cells.join(QLatin1Char('|'));
}

}  // namespace ledravine::testsupport
