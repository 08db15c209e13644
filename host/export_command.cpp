/*
 * Turns the arguments of a command line into a checked export command, then carries it out.
 * parseExportCommand() splits the arguments into options and values, and faultOf() checks these
 * and fills the command, so a wrong argument is found before any exchange with the server.
 * runExport() restores the saved session first, then has CashPrint build the report and hand the
 * finished bytes to FileOutput, which writes them to the path the user gave. Progress and failures
 * both go out through the caller's message function, and the returned code tells success from
 * failure.
 */
#include "export_command.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/paged_list.h"
#include "cash_api/records.h"
#include "cash_api/movement_histories.h"
#include "print/cash_print.h"
#include "print/saved_file.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace ledravine {

namespace {

const QString kJournal = QStringLiteral("journal");
const QString kDocuments = QStringLiteral("documents");
const QString kVoucher = QStringLiteral("voucher");
const QString kClosing = QStringLiteral("closing");

// The options each command accepts, "--" included.
QStringList optionsOf(ExportCommand::Report report)
{
    switch (report) {
    case ExportCommand::Report::Journal:
        return {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--kind"), QStringLiteral("--format"),
                QStringLiteral("--output")};
    case ExportCommand::Report::Documents:
        return {QStringLiteral("--status"), QStringLiteral("--from"),   QStringLiteral("--to"),
                QStringLiteral("--type"),   QStringLiteral("--search"), QStringLiteral("--format"),
                QStringLiteral("--output")};
    case ExportCommand::Report::Voucher:
        return {QStringLiteral("--day"), QStringLiteral("--id"), QStringLiteral("--format"),
                QStringLiteral("--output")};
    case ExportCommand::Report::Closing:
        return {QStringLiteral("--day"), QStringLiteral("--format"), QStringLiteral("--output")};
    }
    // Reached only by a value outside the enum; with no option accepted, parsing then refuses
    // whatever option is given.
    return {};
}

// A real calendar day written "YYYY-MM-DD".
bool isCalendarDay(const QString& text)
{
    // Both tests are needed: the pattern holds the text to four, two and two ASCII digits, and the
    // date parse refuses days such as 2024-02-30. The fixed width is also what lets faultOf()
    // compare two days as text.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// "15/03/2024" for "2024-03-15".
QString frenchDay(const QString& isoDay)
{
    return QDate::fromString(isoDay, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
}

// Leaves the command as it was built: only an outcome of Run comes with one that was checked.
ParsedExportCommand usageError(QString reason)
{
    ParsedExportCommand parsed;
    parsed.outcome = ParsedExportCommand::Outcome::UsageError;
    parsed.reason = std::move(reason);
    return parsed;
}

// Checks the values of a command whose options were all read; the reason of
// the first fault, or nothing.
std::optional<QString> faultOf(ExportCommand& command, const QHash<QString, QString>& values)
{
    const auto missing = [&values](const QString& option) -> std::optional<QString> {
        if (!values.contains(option))
            return QStringLiteral("L’option %1 est obligatoire.").arg(option);
        return std::nullopt;
    };
    // An absent option reads as an empty text, which isCalendarDay() refuses too, so this holds
    // even without the check for missing options.
    const auto day = [&values](const QString& option) -> std::optional<QString> {
        if (!isCalendarDay(values.value(option)))
            return QStringLiteral("Date invalide pour %1 : « %2 » (une date du calendrier AAAA-MM-JJ est attendue).")
                .arg(option, values.value(option));
        return std::nullopt;
    };

    QStringList required;
    switch (command.report) {
    case ExportCommand::Report::Journal:
        required = {QStringLiteral("--from"), QStringLiteral("--to")};
        break;
    case ExportCommand::Report::Documents:
        required = {QStringLiteral("--status"), QStringLiteral("--from"), QStringLiteral("--to")};
        break;
    case ExportCommand::Report::Voucher:
        required = {QStringLiteral("--day"), QStringLiteral("--id")};
        break;
    case ExportCommand::Report::Closing:
        required = {QStringLiteral("--day")};
        break;
    }
    required.append(QStringLiteral("--output"));
    // The first one missing in list order is named, whatever order was typed: a bare "journal"
    // complains of --from.
    for (const QString& option : required)
        if (auto fault = missing(option))
            return fault;

    // Optional: without it, or with "pdf", the command keeps the format it was built with.
    if (values.contains(QStringLiteral("--format"))) {
        const QString format = values.value(QStringLiteral("--format"));
        if (format == QLatin1String("xlsx"))
            command.format = CashReportFormat::excel;
        else if (format != QLatin1String("pdf"))
            return QStringLiteral("Format « %1 » inconnu : pdf ou xlsx.").arg(format);
    }
    command.output = values.value(QStringLiteral("--output"));
    // "--output=" counts as given, so the check for missing options lets it through with an empty
    // value.
    if (command.output.isEmpty())
        return QStringLiteral("L’option --output attend un nom de fichier.");

    // Both reports of a single day return inside this block, so the code below deals only with the
    // two that take a period.
    if (command.report == ExportCommand::Report::Voucher || command.report == ExportCommand::Report::Closing) {
        if (auto fault = day(QStringLiteral("--day")))
            return fault;
        command.day = values.value(QStringLiteral("--day"));
        if (command.report == ExportCommand::Report::Closing)
            return std::nullopt;
        // toLongLong() alone would take a sign, so the pattern refuses "+5". In turn, the pattern
        // accepts 9223372036854775808, one above the largest qint64, which the conversion reports
        // through number. Zero passes both and is stopped by the last test.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        const QString id = values.value(QStringLiteral("--id"));
        bool number = false;
        command.movementId = id.toLongLong(&number);
        if (!digits.match(id).hasMatch() || !number || command.movementId <= 0)
            return QStringLiteral("Numéro de mouvement invalide : « %1 » (nombre entier positif attendu).").arg(id);
        return std::nullopt;
    }

    for (const QString& option : {QStringLiteral("--from"), QStringLiteral("--to")})
        if (auto fault = day(option))
            return fault;
    command.firstDay = values.value(QStringLiteral("--from"));
    command.lastDay = values.value(QStringLiteral("--to"));
    // Comparing the texts orders the days, as year, month and day come in that order at fixed
    // widths: "2024-03-31" sorts before "2024-04-01". Equal days pass, for a period of one day.
    if (command.firstDay > command.lastDay)
        return QStringLiteral("La période est inversée : --from (%1) est après --to (%2).")
            .arg(command.firstDay, command.lastDay);

    if (command.report == ExportCommand::Report::Journal) {
        command.kind = values.value(QStringLiteral("--kind"));
        static const QStringList kinds = {QStringLiteral("versement"), QStringLiteral("depense"),
                                          QStringLiteral("fonds"), QStringLiteral("sortie")};
        // Without --kind the text stays empty, which stands for all movements. "--kind=" is
        // refused, as it was given and the empty text is not in the list.
        if (values.contains(QStringLiteral("--kind")) && !kinds.contains(command.kind))
            return QStringLiteral("Type de mouvement inconnu : « %1 » (versement, depense, fonds ou sortie).")
                .arg(command.kind);
        return std::nullopt;
    }

    command.status = values.value(QStringLiteral("--status"));
    if (command.status != QLatin1String("soldee") && command.status != QLatin1String("non_soldee"))
        return QStringLiteral("Statut inconnu : « %1 » (soldee ou non_soldee).").arg(command.status);
    command.typeCode = values.value(QStringLiteral("--type"));
    static const QStringList types = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6"),
                                      QStringLiteral("7")};
    // Tested only when given, as for --kind: an absent --type leaves the code empty, while
    // "--type=" is an error.
    if (values.contains(QStringLiteral("--type")) && !types.contains(command.typeCode))
        return QStringLiteral("Type de document inconnu : « %1 » (1, 3, 6 ou 7).").arg(command.typeCode);
    command.search = values.value(QStringLiteral("--search"));
    return std::nullopt;
}

// Writes the finished PDF to one file: a temporary file beside it, renamed
// over it once complete, so an existing file is either replaced whole or
// left as it was.
class FileOutput final : public ReportOutput
{
public:
    explicit FileOutput(QString path)
        : m_path(std::move(path))
    {
    }

    // Nothing is awaited here: the file is written before the task completes, so a caller that
    // awaits it finds the write done.
    QCoro::Task<> print(PrintedReport report) override
    {
        writeFileAtomically(m_path, report.pdf);
        co_return;
    }

    // The suggested name is ignored: the path from --output is used as typed, with no extension
    // added or checked.
    QCoro::Task<> shareExcel(QByteArray workbook, QString /*fileName*/) override
    {
        writeFileAtomically(m_path, workbook);
        co_return;
    }

private:
    QString m_path;
};

// "page 3 : 3000 mouvements", with the singular for 0 and 1.
QString progressLine(int page, qsizetype loaded, const QString& noun)
{
    return QStringLiteral("page %1 : %2 %3%4")
        .arg(page)
        .arg(loaded)
        .arg(noun, loaded > 1 ? QStringLiteral("s") : QString());
}

// The movement numbered `id` among the movements of `day`, read a page at a
// time as the reports read them until it shows up, with its histories. Fails
// with a CashError when the day has no such movement.
QCoro::Task<JsonObject> movementOfDay(CashApi& api, QString day, qint64 id, LoadProgress progress)
{
    const Query query{{QStringLiteral("date_from"), day},
                      {QStringLiteral("date_to"), day},
                      {QStringLiteral("kind"), QString()}};
    qsizetype loaded = 0;
    std::optional<JsonObject> found;
    // Sees one page at a time and returns true once the movement is found, so that no further page
    // is read. It holds references to locals of this coroutine, which stay alive across the
    // co_await below. Items that are not an array add nothing to the count.
    const auto search = [&loaded, &found, &progress, id](int page, Json& items, qint64 total) {
        loaded += items.is_array() ? qsizetype(items.size()) : 0;
        if (progress)
            progress(page, loaded, total);
        for (const JsonObject& movement : listOf(items))
            if (!found && MovementRecord(movement).id() == id)
                found = movement;
        return found.has_value();
    };
    // Named rather than temporaries of the co_await: GCC 12 destroys such a
    // temporary twice.
    PagedList movements{endpoints::movements, query, "id", QStringLiteral("mouvements")};
    const PageReader reader = search;
    co_await readPages(api, std::move(movements), reader);
    if (!found)
        throw CashError(QStringLiteral("Mouvement %1 introuvable le %2.").arg(id).arg(frenchDay(day)));
    JsonObject detailed = co_await withHistories(api, std::move(*found));
    co_return detailed;
}

}  // namespace

ParsedExportCommand parseExportCommand(const QStringList& arguments)
{
    // Looked for among all the arguments before anything is checked, so help is given even after
    // an unknown command or next to a faulty option.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        ParsedExportCommand parsed;
        parsed.outcome = ParsedExportCommand::Outcome::Help;
        return parsed;
    }
    if (arguments.isEmpty())
        return usageError(QStringLiteral("Commande manquante : journal, documents, voucher ou closing."));

    ExportCommand command;
    const QString& name = arguments.first();
    if (name == kJournal)
        command.report = ExportCommand::Report::Journal;
    else if (name == kDocuments)
        command.report = ExportCommand::Report::Documents;
    else if (name == kVoucher)
        command.report = ExportCommand::Report::Voucher;
    else if (name == kClosing)
        command.report = ExportCommand::Report::Closing;
    else
        return usageError(
            QStringLiteral("Commande inconnue : « %1 » (journal, documents, voucher ou closing).").arg(name));

    const QStringList accepted = optionsOf(command.report);
    // Holds only the options given, so contains() can tell an absent option from one with an empty
    // value, a difference faultOf() relies on.
    QHash<QString, QString> values;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments.at(at);
        QString option = argument;
        std::optional<QString> value;
        // Only the first "=" splits, so "--search=a=b" searches for "a=b". "--output=" yields an
        // empty value rather than none, which keeps the next argument from being taken in its
        // place.
        if (const qsizetype equals = argument.indexOf(QLatin1Char('='));
            argument.startsWith(QLatin1String("--")) && equals > 0) {
            option = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (!option.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("Argument inattendu : « %1 ».").arg(argument));
        if (!accepted.contains(option))
            return usageError(QStringLiteral("Option inconnue pour %1 : %2.").arg(name, option));
        if (values.contains(option))
            return usageError(QStringLiteral("L’option %1 est donnée deux fois.").arg(option));
        if (!value) {
            // The search text may start with dashes; any other value that
            // does is an option that came instead of the value.
            const bool hasNext = at + 1 < arguments.size();
            // "--output --format pdf" is thus refused instead of writing to a file named
            // "--format". The form with "=" never gets here, so a value with leading dashes can
            // still be given as "--output=--x".
            if (!hasNext
                || (option != QLatin1String("--search") && arguments.at(at + 1).startsWith(QLatin1String("--"))))
                return usageError(QStringLiteral("L’option %1 attend une valeur.").arg(option));
            // Moving at forward uses up the value; otherwise the next turn would read it as an
            // argument of its own.
            value = arguments.at(++at);
        }
        values.insert(option, *value);
    }

    // faultOf() fills the command while checking it, so after a fault it is only partly filled and
    // is dropped here.
    if (const std::optional<QString> fault = faultOf(command, values))
        return usageError(*fault);
    ParsedExportCommand parsed;
    parsed.outcome = ParsedExportCommand::Outcome::Run;
    parsed.command = std::move(command);
    return parsed;
}

// The options and values are written out by hand: a change in optionsOf() or faultOf() has to be
// made here as well.
QString exportUsage()
{
    return QStringLiteral(
        "Utilisation :\n"
        "  ledravine-export journal --from AAAA-MM-JJ --to AAAA-MM-JJ\n"
        "      [--kind versement|depense|fonds|sortie] [--format pdf|xlsx] --output FICHIER\n"
        "  ledravine-export documents --status soldee|non_soldee --from AAAA-MM-JJ --to AAAA-MM-JJ\n"
        "      [--type 1|3|6|7] [--search TEXTE] [--format pdf|xlsx] --output FICHIER\n"
        "  ledravine-export voucher --day AAAA-MM-JJ --id N [--format pdf|xlsx] --output FICHIER\n"
        "  ledravine-export closing --day AAAA-MM-JJ [--format pdf|xlsx] --output FICHIER\n"
        "  ledravine-export --help\n"
        "\n"
        "Exporte un rapport (PDF, ou classeur xlsx avec --format xlsx) avec la session enregistrée\n"
        "par LEDRAVINE sur ce poste :\n"
        "  journal    le journal de caisse d’une période, tous les mouvements ou un seul type ;\n"
        "  documents  les documents soldés ou non soldés d’une période (--type : 1 bons de commande,\n"
        "             3 bons de livraison, 6 factures, 7 factures comptabilisées ; sans --type,\n"
        "             toutes les factures) ;\n"
        "  voucher    le bon d’un mouvement, cherché parmi les mouvements du jour donné ;\n"
        "  closing    la fiche de clôture d’une journée clôturée (sans le billetage, saisi\n"
        "             seulement dans LEDRAVINE).\n"
        "Le fichier est remplacé d’un seul coup une fois le rapport complet ; en cas d’échec,\n"
        "un fichier existant reste tel quel.\n"
        "\n"
        "Codes de sortie : 0 fichier écrit, 1 échec (motif sur la sortie d’erreur),\n"
        "2 arguments invalides.\n");
}

// The command and the message function are taken by value, so they live in the coroutine and
// outlast each suspension.
QCoro::Task<int> runExport(ExportCommand command, ExportMessages tell)
{
    CashApi api;
    co_await api.restore();
    // Asked only once restore() is over. Either a token or an active LAN link is enough to go on;
    // with neither, a notice left by the restore is told in preference to the general message.
    if (api.token().isEmpty() && !api.lanActive()) {
        const QString notice = api.takeRestoreNotice();
        tell(notice.isEmpty() ? QStringLiteral("Aucune session enregistrée : connectez-vous d’abord dans LEDRAVINE.")
                              : notice);
        co_return kExportFailed;
    }

    // Declared before print, which is handed a reference to it, and so destroyed after it.
    FileOutput output(command.output);
    QString noun = QStringLiteral("mouvement");
    if (command.report == ExportCommand::Report::Documents)
        noun = QStringLiteral("document");
    // Captures copies, so a copy of this function passed on to movementOfDay() depends on no local
    // of this coroutine.
    const LoadProgress progress = [tell, noun](int page, qsizetype loaded, qint64) {
        tell(progressLine(page, loaded, noun));
    };
    CashPrint print(api, output, progress);

    QString failure;
    try {
        switch (command.report) {
        case ExportCommand::Report::Journal:
            co_await print.period(command.firstDay, command.lastDay, command.kind, command.format);
            break;
        case ExportCommand::Report::Documents:
            // The search text sits between the first and last day. All but the format are strings,
            // so the compiler would not notice two of them swapped.
            co_await print.documents(command.status, command.format, command.firstDay, command.search, command.lastDay,
                                     command.typeCode);
            break;
        case ExportCommand::Report::Voucher: {
            // Named rather than a temporary of the co_await: GCC 12 destroys
            // such a temporary twice.
            const CashPrint::MovementFetch fetch = [&api, &command, &progress] {
                return movementOfDay(api, command.day, command.movementId, progress);
            };
            co_await print.fetchedVoucher(fetch, command.format);
            break;
        }
        case ExportCommand::Report::Closing: {
            // The drawer count is kept by the application that made it, not
            // by the server: the sheet goes without it. Named rather than a
            // temporary of the co_await (see above).
            QCoro::Task<> sheet = print.closing(command.day, std::nullopt, command.format);
            co_await std::move(sheet);
            break;
        }
        }
    } catch (const CashError& error) {
        // The user's message; a time-out also says which limit was reached.
        failure = clean(error);
        // For a time-out the result is the user's message followed by the error's own in brackets,
        // "message (limit)".
        if (error.isTimeout())
            failure += QStringLiteral(" (%1)").arg(error.message());
    } catch (const std::exception& error) {
        failure = clean(error);
    }
    if (!failure.isEmpty()) {
        tell(failure);
        co_return kExportFailed;
    }
    co_return kExportDone;
}

}  // namespace ledravine
