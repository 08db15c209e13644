#include "print/print_queue.h"

#include "cash_api/cash_error.h"

#include "platform/loaded_library.h"

#include <cups/cups.h>

#include <algorithm>

namespace ledravine {

namespace {

// How long the availability probe may wait for a connection: the shared
// default connection would wait for the system's much longer limit.
constexpr int kProbeTimeoutMs = 3000;

// The document goes to the server in slices of this size, straight from memory.
constexpr qsizetype kChunkSize = qsizetype{64} * 1024;

// libcups is opened for the first job, not with the program: with its TLS,
// Kerberos and Avahi dependencies it would be the largest share of what the
// dynamic loader does before the first window appears.
struct CupsLibrary final : LoadedLibrary
{
    CupsLibrary()
        : LoadedLibrary(QStringLiteral("cups"), 2)
    {
    }

    LEDRAVINE_LOADED_FUNCTION(cupsFreeOptions);
    LEDRAVINE_LOADED_FUNCTION(cupsAddOption);
    LEDRAVINE_LOADED_FUNCTION(cupsLastErrorString);
    LEDRAVINE_LOADED_FUNCTION(cupsLastError);
    LEDRAVINE_LOADED_FUNCTION(cupsGetNamedDest);
    LEDRAVINE_LOADED_FUNCTION(cupsFreeDests);
    LEDRAVINE_LOADED_FUNCTION(cupsCancelJob2);
    LEDRAVINE_LOADED_FUNCTION(httpConnect2);
    LEDRAVINE_LOADED_FUNCTION(cupsServer);
    LEDRAVINE_LOADED_FUNCTION(ippPort);
    LEDRAVINE_LOADED_FUNCTION(cupsEncryption);
    LEDRAVINE_LOADED_FUNCTION(cupsDoRequest);
    LEDRAVINE_LOADED_FUNCTION(ippNewRequest);
    LEDRAVINE_LOADED_FUNCTION(ippDelete);
    LEDRAVINE_LOADED_FUNCTION(httpClose);
    LEDRAVINE_LOADED_FUNCTION(cupsCreateJob);
    LEDRAVINE_LOADED_FUNCTION(cupsStartDocument);
    LEDRAVINE_LOADED_FUNCTION(cupsWriteRequestData);
    LEDRAVINE_LOADED_FUNCTION(cupsFinishDocument);
};

const CupsLibrary& cupsLibrary()
{
    static const CupsLibrary library;
    return library;
}

[[noreturn]] void fail(const QString& reason)
{
    throw CashError(QStringLiteral("Impression impossible : %1").arg(reason));
}

// Every use below goes through here once the library is known to be there.
const CupsLibrary& cups()
{
    const CupsLibrary& library = cupsLibrary();
    if (!library.usable())
        fail(QStringLiteral("le système d’impression CUPS (libcups) n’est pas installé sur ce poste."));
    return library;
}

// The option array libcups builds; freed whatever way the submission ends.
class JobOptions
{
public:
    JobOptions() = default;
    JobOptions(const JobOptions&) = delete;
    JobOptions& operator=(const JobOptions&) = delete;
    ~JobOptions() { cups().cupsFreeOptions(m_count, m_options); }

    void add(const char* name, const QByteArray& value)
    {
        m_count = cups().cupsAddOption(name, value.constData(), m_count, &m_options);
    }
    int count() const { return m_count; }
    cups_option_t* options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// What libcups last reported; read before any further request replaces it.
struct Refusal
{
    ipp_status_t status;
    QString serverText;
};

Refusal lastRefusal()
{
    QString text = QString::fromUtf8(cups().cupsLastErrorString());
    // It goes in brackets before our own full stop.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return {cups().cupsLastError(), text};
}

// The server's own text is English; it stays in brackets as the detail of a
// French explanation.
QString explain(const Refusal& refusal, const QString& printer)
{
    switch (refusal.status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l’imprimante « %1 » est inconnue du serveur d’impression.").arg(printer);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l’imprimante « %1 » n’accepte pas de travaux pour le moment.").arg(printer);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le serveur d’impression ne répond pas (%1).").arg(refusal.serverText);
    case IPP_STATUS_ERROR_BAD_REQUEST:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
        return QStringLiteral("le serveur d’impression refuse les options du travail (%1).").arg(refusal.serverText);
    default:
        return QStringLiteral("le serveur d’impression a refusé le travail (%1).").arg(refusal.serverText);
    }
}

bool queueExists(const QByteArray& printer)
{
    cups_dest_t* dest = cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    cups().cupsFreeDests(dest ? 1 : 0, dest);
    return dest != nullptr;
}

// cupsCreateJob looks the queue up before creating the job, and when that
// fails it reports an unknown queue and an unreachable server alike: an
// internal error carrying an unrelated errno text. Asking again tells them
// apart; this only costs time on the failure path.
Refusal creationRefusal(const QByteArray& printer)
{
    Refusal refusal = lastRefusal();
    if (refusal.status == IPP_STATUS_ERROR_INTERNAL) {
        if (!cupsAvailable())
            refusal.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        else if (!queueExists(printer))
            refusal.status = IPP_STATUS_ERROR_NOT_FOUND;
    }
    return refusal;
}

// A job created but not fully sent would otherwise wait forever on the
// server for the rest of its document.
[[noreturn]] void cancelAndFail(const QByteArray& printer, int jobId, const QString& reason)
{
    cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
    fail(reason);
}

}  // namespace

bool cupsAvailable()
{
    if (!cupsLibrary().usable())
        return false;
    const CupsLibrary& lib = cups();
    http_t* http = lib.httpConnect2(lib.cupsServer(), lib.ippPort(), nullptr, AF_UNSPEC, lib.cupsEncryption(), 1,
                                    kProbeTimeoutMs, nullptr);
    if (!http)
        return false;
    // Any IPP answer counts, "no default printer" included: something that
    // merely accepts connections is not a print server.
    ipp_t* response = lib.cupsDoRequest(http, lib.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr;
    lib.ippDelete(response);
    lib.httpClose(http);
    return answered;
}

int submitPdf(const QByteArray& pdf, const PrintJob& job)
{
    if (job.printer.isEmpty())
        fail(QStringLiteral("aucune imprimante n’est choisie."));
    if (job.copies < 1)
        fail(QStringLiteral("le nombre d’exemplaires doit être d’au moins 1."));
    if (pdf.isEmpty())
        fail(QStringLiteral("le document est vide."));

    const QByteArray printer = job.printer.toUtf8();
    const QByteArray title = job.title.toUtf8();

    JobOptions options;
    options.add("copies", QByteArray::number(job.copies));
    const QString pageRanges = job.pageRanges.trimmed();
    if (!pageRanges.isEmpty())
        options.add("page-ranges", pageRanges.toUtf8());

    // The default connection follows CUPS_SERVER and the user's client.conf.
    const int jobId = cups().cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), options.count(),
                                           options.options());
    if (jobId <= 0)
        fail(explain(creationRefusal(printer), job.printer));

    // `last` = 1: this one document is the whole job.
    if (cups().cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), jobId, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString reason = explain(lastRefusal(), job.printer);
        cancelAndFail(printer, jobId, reason);
    }

    for (qsizetype offset = 0; offset < pdf.size(); offset += kChunkSize) {
        const qsizetype length = std::min(kChunkSize, pdf.size() - offset);
        if (cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + offset, static_cast<size_t>(length))
            != HTTP_STATUS_CONTINUE) {
            // Reading the response ends the request cleanly and tells why.
            cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            const QString reason = explain(lastRefusal(), job.printer);
            cancelAndFail(printer, jobId, reason);
        }
    }

    if (cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) > IPP_STATUS_OK_CONFLICTING) {
        const QString reason = explain(lastRefusal(), job.printer);
        cancelAndFail(printer, jobId, reason);
    }
    return jobId;
}

}  // namespace ledravine
