#pragma once

// LibreOffice as the benchmarks' yardstick: the journal's rows as a CSV it
// reads, and the arguments that turn that CSV into a PDF.

#include "print/report_contents.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace ledravine::bench {

// The same nine columns as the PDF's table, one row per movement.
inline void writeJournalCsv(const JsonList& movements, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    out << "Date;N°;Type;Libellé / pièce;Mode;Entrée;Sortie;Valeur facture;Reste actuel\n";
    for (const JsonObject& movement : movements) {
        QStringList cells = journalRow(movement);
        for (QString& cell : cells)
            cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out << cells.join(QLatin1Char(';')) << '\n';
    }
}

// `soffice` converting `csv` to a PDF in `outDir`.
inline QStringList officeToPdf(const QString& csv, const QString& outDir)
{
    return {QStringLiteral("--headless"),
            QStringLiteral("--infilter=CSV:59,34,76"),
            QStringLiteral("--convert-to"),
            QStringLiteral("pdf"),
            QStringLiteral("--outdir"),
            outDir,
            csv};
}

}  // namespace ledravine::bench
