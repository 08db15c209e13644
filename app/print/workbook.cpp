/*
 * Turns a report's content into the bytes of an xlsx workbook. The content is first laid out as
 * plain rows of cells, without the writer library, and buildExcel() then writes those rows to a
 * temporary file through libxlsxwriter and reads it back. The library is loaded on the first
 * export, and its absence is reported before any file is made. Failures leave as a CashError in
 * French, and once a workbook exists it is closed before the error is thrown, since closing is
 * what frees it.
 */
#include "print/workbook.h"

#include "cash_api/cash_error.h"
#include "platform/loaded_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace ledravine {

Cell amountCell(const Json& cents)
{
    if (cents.is_null())
        return {};
    if (!cents.is_number())
        throw CashError(QStringLiteral("Export Excel impossible : un montant reçu du serveur n’est pas un nombre."));
    // Cents become units only here: 1250 gives 12.5.
    return Cell::ofNumber(cents.get<double>() / 100.0);
}

// The position of the header row depends on the optional rows before it: index 4 with neither
// balances nor note, 7 with both. Code that needs that row cannot assume a fixed index.
QList<CellRow> workbookRows(const WorkbookContent& content)
{
    QList<CellRow> rows;
    rows.append({Cell::ofText(content.company), Cell::ofText(content.title)});
    rows.append({Cell::ofText(content.period)});
    rows.append({Cell::ofText(content.subtitle)});
    rows.append({Cell::ofText(QStringLiteral("Établi par ") + content.username)});
    if (content.opening && !content.opening->is_null()) {
        rows.append({Cell::ofText(QStringLiteral("Solde d’ouverture espèces")), amountCell(*content.opening)});
        // A missing closing balance becomes a null Json, so its label is still written beside an
        // empty cell.
        rows.append({Cell::ofText(QStringLiteral("Solde final espèces")),
                     amountCell(content.closing ? *content.closing : Json())});
    }
    if (!content.note.isEmpty())
        rows.append({Cell::ofText(content.note)});
    CellRow headers;
    for (const QString& header : content.headers)
        headers.append(Cell::ofText(header));
    // `headers` is appended as a single row, whereas content.rows is a list of rows and is
    // appended row by row.
    rows.append(headers);
    rows.append(content.rows);
    if (!content.details.isEmpty()) {
        rows.append({Cell::ofText(QStringLiteral("Totaux par mode de paiement"))});
        rows.append(content.details);
    }
    return rows;
}

namespace {

// Opened for the first workbook rather than with the program.
struct XlsxWriterLibrary final : LoadedLibrary
{
    XlsxWriterLibrary()
        : LoadedLibrary(QStringLiteral("xlsxwriter"), 4)
    {
    }

    // These are the writer functions buildExcel() calls through the library object; calling
    // another one needs its own line here.
    LEDRAVINE_LOADED_FUNCTION(workbook_new_opt);
    LEDRAVINE_LOADED_FUNCTION(workbook_add_worksheet);
    LEDRAVINE_LOADED_FUNCTION(workbook_add_format);
    LEDRAVINE_LOADED_FUNCTION(workbook_close);
    LEDRAVINE_LOADED_FUNCTION(worksheet_write_string);
    LEDRAVINE_LOADED_FUNCTION(worksheet_write_number);
};

const XlsxWriterLibrary& xlsxWriter()
{
    // Constructed once, by the first call, and kept until the program ends; the test below runs on
    // every call.
    static const XlsxWriterLibrary library;
    if (!library.usable())
        throw CashError(QStringLiteral(
            "Export Excel impossible : la bibliothèque libxlsxwriter n’est pas installée sur ce poste."));
    return library;
}

// The writer's own texts are English: the failures a report can meet get a
// French reason, any other its number.
[[noreturn]] void failWith(lxw_error error)
{
    QString reason;
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        reason = QStringLiteral("un texte dépasse les 32 767 caractères qu’une cellule peut contenir.");
        break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        reason = QStringLiteral("le rapport dépasse le nombre de lignes d’une feuille.");
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = QStringLiteral("mémoire insuffisante.");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
        reason = QStringLiteral("le fichier temporaire du classeur n’a pas pu être créé.");
        break;
    default:
        reason = QStringLiteral("libxlsxwriter a échoué (erreur %1).").arg(int(error));
        break;
    }
    throw CashError(QStringLiteral("Export Excel impossible : ") + reason);
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        failWith(error);
}

}  // namespace

QByteArray buildExcel(const WorkbookContent& content)
{
    const XlsxWriterLibrary& lib = xlsxWriter();
    const QList<CellRow> rows = workbookRows(content);
    // The writer only writes files: the workbook goes through a private
    // temporary folder and is read back whole.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw CashError(QStringLiteral("Export Excel impossible : aucun dossier temporaire disponible."));
    // The writer takes narrow C strings. Both encoded paths are held in named variables because
    // the pointers handed over must not refer to temporaries that are already gone.
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("rapport.xlsx")));
    const QByteArray scratch = QFile::encodeName(QDir::toNativeSeparators(folder.path()));
    lxw_workbook_options options{};
    // In this mode the writer keeps only the current row in memory and flushes it when a later row
    // begins. Cells must therefore be written row by row from the top, as the loops below do;
    // going back to an earlier row would not work.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratch.constData());
    lxw_workbook* workbook = lib.workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw CashError(QStringLiteral("Export Excel impossible : le classeur n’a pas pu être créé."));
    lxw_worksheet* sheet = lib.workbook_add_worksheet(workbook, "Rapport");
    // The writer drops an empty text written without a format, and with it a
    // row such as an empty subtitle: with a format it keeps the cell, as a
    // blank one. This format sets nothing, so it shares the default style and
    // every other cell is written as without it.
    lxw_format* plain = sheet ? lib.workbook_add_format(workbook) : nullptr;
    if (!plain) {
        lib.workbook_close(workbook);
        throw CashError(QStringLiteral("Export Excel impossible : la feuille n’a pas pu être créée."));
    }
    // Both loops stop at the first failing cell, so the error kept is the original one and not a
    // later consequence.
    lxw_error failure = LXW_NO_ERROR;
    for (qsizetype row = 0; row < rows.size() && failure == LXW_NO_ERROR; ++row) {
        const CellRow& cells = rows[row];
        for (qsizetype column = 0; column < cells.size() && failure == LXW_NO_ERROR; ++column) {
            const Cell& cell = cells[column];
            const auto at = static_cast<lxw_row_t>(row);
            const auto col = static_cast<lxw_col_t>(column);
            switch (cell.kind) {
            case Cell::Kind::empty:
                break;
            case Cell::Kind::text:
                failure = lib.worksheet_write_string(sheet, at, col, cell.text.toUtf8().constData(), plain);
                break;
            case Cell::Kind::integer:
                // The writer stores numbers as doubles, so integers are exact up to 2^53.
                failure = lib.worksheet_write_number(sheet, at, col, double(cell.integer), nullptr);
                break;
            case Cell::Kind::number:
                failure = lib.worksheet_write_number(sheet, at, col, cell.number, nullptr);
                break;
            }
        }
    }
    // Closing writes the file and frees the workbook, whatever happened.
    const lxw_error closed = lib.workbook_close(workbook);
    // The cell error is checked first because it is the earlier cause; a failed close is reported
    // only when every cell was written. Neither check may move above the close, as both can throw.
    check(failure);
    check(closed);
    QFile written(QString::fromLocal8Bit(path));
    // A file that cannot be opened counts as an empty one and gets the same error. The bytes are
    // in memory by the time `folder` is destroyed and takes the file with it.
    QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    if (bytes.isEmpty())
        throw CashError(QStringLiteral("Export Excel impossible : le classeur produit est vide."));
    return bytes;
}

}  // namespace ledravine
