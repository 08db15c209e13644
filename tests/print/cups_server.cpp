/*
 * Runs a private cupsd for a test and talks to it over IPP. start() writes the configuration and a
 * pass-through driver into the temporary folder, launches the daemon, points CUPS_SERVER at its
 * socket and polls until a request is answered. Queue and job calls then build an IPP request and
 * pass it to send(), which opens one connection per request, and succeeded() turns the outcome
 * into a bool and an error text. start() has to succeed before the queue and job calls can reach
 * anything. The destructor stops the daemon first and then restores the environment.
 */
#include "cups_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <cups/cups.h>

#include <sys/un.h>

#include <algorithm>
#include <memory>

namespace ledravine {

namespace {

using IppResponse = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// start() applies this limit twice, once to launching the process and once to waiting for an
// answer, so a failing start can take about twice as long.
constexpr int kStartTimeoutMs = 20000;
// Given to httpConnect2(), where it limits how long establishing the connection may take.
constexpr int kRequestTimeoutMs = 5000;

// A raw queue would be the natural choice, but cupsd (2.4) runs neither a
// filter nor a backend for a raw queue's single document when the device is
// a file: nothing is written and the job still "completes". So each queue
// gets a one-line driver whose only filter copies the document unchanged,
// which is what a raw queue does on a real device. cupsd hands the filter the
// spooled file as its 6th argument and opens the output file itself.
const QByteArray kPassThroughFilter =
    QByteArrayLiteral("#!/bin/sh\n"
                      "if [ -n \"$6\" ]; then exec cat -- \"$6\"; else exec cat; fi\n");

// The cupsFilter line holds a source type, a cost and a program. An absolute program path makes
// cupsd run the script in the temporary folder instead of looking in its own filter directory.
QByteArray passThroughPpd(const QString& filterPath)
{
    return QByteArrayLiteral("*PPD-Adobe: \"4.3\"\n"
                             "*FormatVersion: \"4.3\"\n"
                             "*FileVersion: \"1.0\"\n"
                             "*LanguageVersion: English\n"
                             "*LanguageEncoding: ISOLatin1\n"
                             "*PCFileName: \"FILEOUT.PPD\"\n"
                             "*Manufacturer: \"Test\"\n"
                             "*Product: \"(File output)\"\n"
                             "*ModelName: \"File output\"\n"
                             "*ShortNickName: \"File output\"\n"
                             "*NickName: \"File output\"\n"
                             "*cupsFilter: \"application/pdf 0 ")
        + QFile::encodeName(filterPath) + QByteArrayLiteral("\"\n");
}

// Access policy: anyone who can reach the socket may do anything, with no
// authentication. Only the owner of the temporary folder can reach it.
QString cupsdConf(const QString& folder)
{
    // An Order line of "deny,allow" with no Deny below it admits everybody. The JobPrivate lines
    // keep all attributes of a job readable, which jobAttribute() depends on, and the debug level
    // gives logTail() something to show.
    return QStringLiteral("Listen %1/cups.sock\n"
                          "Browsing No\n"
                          "BrowseLocalProtocols none\n"
                          "DefaultShared No\n"
                          "WebInterface No\n"
                          "LogLevel debug\n"
                          "DefaultPolicy open\n"
                          "<Policy open>\n"
                          "  JobPrivateAccess all\n"
                          "  JobPrivateValues none\n"
                          "  SubscriptionPrivateAccess all\n"
                          "  SubscriptionPrivateValues none\n"
                          "  <Limit All>\n"
                          "    Order deny,allow\n"
                          "  </Limit>\n"
                          "</Policy>\n"
                          "<Location />\n"
                          "  Order deny,allow\n"
                          "</Location>\n")
        .arg(folder);
}

// DataDir and ServerBin stay the installed ones (mime.types, cups-exec).
// TempDir must exist before cupsd reads this file.
QString cupsFilesConf(const QString& folder)
{
    return QStringLiteral("ServerRoot %1\n"
                          "RequestRoot %1/spool\n"
                          "TempDir %1/spool/tmp\n"
                          "CacheDir %1/cache\n"
                          "StateDir %1/state\n"
                          "ErrorLog %1/log/error_log\n"
                          "AccessLog %1/log/access_log\n"
                          "PageLog %1/log/page_log\n"
                          "Printcap %1/printcap\n"
                          "FileDevice Yes\n")
        .arg(folder);
}

// Creates or overwrites a file and then gives it exactly the permissions asked for.
bool writeFile(const QString& path, const QByteArray& contents, QFileDevice::Permissions permissions, QString* error)
{
    QFile file(path);
    // The write is tried only once the file is open, and a short write counts as a failure like a
    // refused one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    // Setting the mode explicitly keeps the umask of the test process from deciding who can read
    // or run the file.
    return file.setPermissions(permissions);
}

// One request to the private server on a connection of its own, which leaves
// the default connection of the code under test alone. `request` is consumed;
// the response comes back whatever its IPP status, null only when the server
// could not be reached.
IppResponse send(const QString& socket, ipp_t* request, const char* resource, const QString& attachedFile = {})
{
    // A host name that begins with "/" makes libcups connect to a Unix socket, so the port has no
    // effect. The 1 asks for a blocking connection.
    http_t* http = httpConnect2(QFile::encodeName(socket).constData(), ippPort(), nullptr, AF_LOCAL,
                                HTTP_ENCRYPTION_NEVER, 1, kRequestTimeoutMs, nullptr);
    if (!http) {
        // cupsDoRequest() and cupsDoFileRequest() free the request themselves. When neither is
        // reached it has to be freed here.
        ippDelete(request);
        return IppResponse(nullptr, ippDelete);
    }
    ipp_t* response = attachedFile.isEmpty()
        ? cupsDoRequest(http, request, resource)
        : cupsDoFileRequest(http, request, resource, QFile::encodeName(attachedFile).constData());
    // The response is a separate object, so it stays usable after its connection is closed.
    httpClose(http);
    return IppResponse(response, ippDelete);
}

// Call it straight after send(): the error text is libcups' record of the last request on this
// thread, and another request would replace it. Statuses up to IPP_STATUS_OK_CONFLICTING are the
// successful ones, including those where the server ignored or substituted an attribute.
bool succeeded(const IppResponse& response, QString* error)
{
    if (response && ippGetStatusCode(response.get()) <= IPP_STATUS_OK_CONFLICTING)
        return true;
    *error = QString::fromUtf8(cupsLastErrorString());
    return false;
}

}  // namespace

// The folder is created here, with the X's replaced by random characters. A failure to create it
// is only reported by start().
CupsServer::CupsServer()
    : m_dir(QDir::tempPath() + QStringLiteral("/ledravine-cups-XXXXXX"))
{
    // With both channels merged, one readAll() returns what cupsd wrote to standard error as well.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
}

// cupsd has to be gone before the members are destroyed, because m_dir then deletes the folder it
// works in. It gets ten seconds to end by itself and is killed after that.
CupsServer::~CupsServer()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // Nothing is restored unless start() got as far as changing the variable. An empty
    // m_previousServer means it was unset before, which differs from being set to an empty value.
    if (m_serverSet) {
        if (m_previousServer)
            qputenv("CUPS_SERVER", *m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
        // Comes after the variable is restored, so that the next libcups call on this thread reads
        // the restored value and not the private socket.
        cupsSetServer(nullptr);
    }
}

// The sbin folders are searched first because they are often missing from an ordinary user's PATH,
// which is the fallback.
QString CupsServer::daemonPath()
{
    const QString inSbin = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
    return inSbin.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("cupsd")) : inSbin;
}

QString CupsServer::path(const QString& name) const
{
    return m_dir.filePath(name);
}

// Must name the same file as the Listen line of cupsdConf().
QString CupsServer::socketPath() const
{
    return path(QStringLiteral("cups.sock"));
}

// addFileQueue() builds the device URI from this path, so cupsd writes where the test reads. The
// queue "office" prints to out-office.prn.
QString CupsServer::outputFile(const QString& name) const
{
    return path(QStringLiteral("out-%1.prn").arg(name));
}

// Checks the folder's path first, then creates the subfolders, opens up the permissions and writes
// the four files. The subfolders must be there before cupsd is launched.
bool CupsServer::writeConfiguration(QString* error)
{
    const QString folder = m_dir.path();
    // Configuration values and the PPD's filter line are split on spaces.
    if (folder.contains(QLatin1Char(' '))) {
        *error = QStringLiteral("the temporary folder %1 contains a space").arg(folder);
        return false;
    }
    // The limit is in encoded bytes and includes the terminating null. Where sun_path holds 108
    // bytes, as on Linux, a path of 107 fits and one of 108 is refused.
    if (static_cast<size_t>(QFile::encodeName(socketPath()).size()) >= sizeof(sockaddr_un::sun_path)) {
        *error = QStringLiteral("socket path too long: %1").arg(socketPath());
        return false;
    }
    const QDir dir(folder);
    for (const QString& sub :
         {QStringLiteral("spool/tmp"), QStringLiteral("cache"), QStringLiteral("state"), QStringLiteral("log")}) {
        // mkpath() also creates missing parents, so "spool/tmp" brings "spool" with it.
        if (!dir.mkpath(sub)) {
            *error = QStringLiteral("cannot create %1").arg(dir.filePath(sub));
            return false;
        }
    }
    // Run as root, cupsd starts filters as "lp", who must be able to reach
    // the filter; it also refuses filters that others may modify.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // With WriteOwner added below, plain files get mode 0644, and the folder and the filter get
    // 0755. Group and others never get write access.
    const auto executable = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (!QFile::setPermissions(folder, executable | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("cannot open %1 to the lp user").arg(folder);
        return false;
    }
    const QString filter = path(QStringLiteral("pass-through"));
    // The chain stops at the first file that fails, so a later one cannot overwrite its error.
    return writeFile(path(QStringLiteral("cupsd.conf")), cupsdConf(folder).toUtf8(), readable | QFileDevice::WriteOwner,
                     error)
        && writeFile(path(QStringLiteral("cups-files.conf")), cupsFilesConf(folder).toUtf8(),
                     readable | QFileDevice::WriteOwner, error)
        && writeFile(filter, kPassThroughFilter, executable | QFileDevice::WriteOwner, error)
        && writeFile(path(QStringLiteral("file-output.ppd")), passThroughPpd(filter),
                     readable | QFileDevice::WriteOwner, error);
}

// The order matters: the configuration must exist before the launch, and CUPS_SERVER is changed
// only once the process runs, so an earlier failure leaves the environment untouched.
bool CupsServer::start(QString* error)
{
    const QString daemon = daemonPath();
    if (daemon.isEmpty()) {
        *error = QStringLiteral("cupsd is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("cannot create a temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    if (!writeConfiguration(error))
        return false;

    m_cupsd.setProgram(daemon);
    // "-f" keeps cupsd in the foreground. Otherwise it would detach, and m_cupsd would no longer
    // be the process the destructor has to stop.
    m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                          QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    m_cupsd.start();
    // This only tells that the program was launched. Whether it listens yet is left to
    // waitUntilAnswering().
    if (!m_cupsd.waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("cannot run %1: %2").arg(daemon, m_cupsd.errorString());
        return false;
    }

    // Saved on the first start only. A second start would find the private socket in the variable
    // and take it for the value to restore.
    if (!m_serverSet) {
        if (qEnvironmentVariableIsSet("CUPS_SERVER"))
            m_previousServer = qgetenv("CUPS_SERVER");
        // Set before the wait below, so the destructor restores the variable even when cupsd never
        // answers.
        m_serverSet = true;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    // libcups reads CUPS_SERVER once per thread and keeps the server and its
    // connection; this makes it read the variable again.
    cupsSetServer(nullptr);
    return waitUntilAnswering(error);
}

// Polls every 50 ms with a harmless request, since a socket file that exists does not prove that
// anyone answers on it.
bool CupsServer::waitUntilAnswering(QString* error)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (m_cupsd.state() == QProcess::NotRunning) {
            *error = QStringLiteral("cupsd stopped (exit code %1): %2\n%3")
                         .arg(m_cupsd.exitCode())
                         .arg(QString::fromLocal8Bit(m_cupsd.readAll()), logTail());
            return false;
        }
        // Any answer will do: with no queue yet this one is "not found".
        if (QFile::exists(socketPath()) && send(socketPath(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"))
            return true;
        // Checked after an attempt, so at least one is made however slow the launch was.
        if (timer.hasExpired(kStartTimeoutMs)) {
            *error = QStringLiteral("cupsd does not answer on %1\n%2").arg(socketPath(), logTail());
            return false;
        }
        QThread::msleep(50);
    }
}

// The operation adds a queue or modifies an existing one, so a second call with the same name is
// no error. All queues share one PPD and differ in their device URI.
bool CupsServer::addFileQueue(const QString& name, QString* error)
{
    // The host in this URI only identifies the queue. The connection itself goes through the
    // socket given to send().
    const QByteArray printerUri = "ipp://localhost/printers/" + name.toUtf8();
    const QByteArray deviceUri = "file://" + QFile::encodeName(outputFile(name));
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.constData());
    // What "lpadmin -E" does in two more requests: enabled and accepting.
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    const IppResponse response = send(socketPath(), request, "/admin/", path(QStringLiteral("file-output.ppd")));
    // On failure the short libcups text is wrapped with the queue name and the log. arg() with
    // several strings replaces them in one pass, so a percent sign in the log is left as it is.
    if (succeeded(response, error))
        return true;
    *error = QStringLiteral("cannot add queue %1: %2\n%3").arg(name, *error, logTail());
    return false;
}

// The queue must exist, or the server answers with an error. Only new jobs are refused; those
// already accepted stay in the queue.
bool CupsServer::rejectJobs(const QString& name, QString* error)
{
    const QByteArray printerUri = "ipp://localhost/printers/" + name.toUtf8();
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_REJECT_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const IppResponse response = send(socketPath(), request, "/admin/");
    if (succeeded(response, error))
        return true;
    *error = QStringLiteral("cannot make queue %1 reject jobs: %2\n%3").arg(name, *error, logTail());
    return false;
}

// nullopt has two meanings, told apart by `error`: empty when the job lacks the attribute, filled
// when the request failed.
std::optional<QString> CupsServer::jobAttribute(int jobId, const QByteArray& name, QString* error) const
{
    // Without this, a text left by an earlier call would make a missing attribute look like a
    // failed request.
    error->clear();
    const QByteArray jobUri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name.constData());
    const IppResponse response = send(socketPath(), request, "/");
    if (!succeeded(response, error)) {
        *error =
            QStringLiteral("Get-Job-Attributes %1 for job %2: %3").arg(QString::fromUtf8(name)).arg(jobId).arg(*error);
        return std::nullopt;
    }
    // IPP_TAG_ZERO accepts a value of any type, so one method serves integers, ranges, enums and
    // keywords.
    ipp_attribute_t* attribute = ippFindAttribute(response.get(), name.constData(), IPP_TAG_ZERO);
    if (!attribute)
        return std::nullopt;
    // The first call only measures, without the terminating null, and the second one writes. The
    // text "2" has length 1 and needs a buffer of 2, which is then cut back to 1.
    const size_t length = ippAttributeString(attribute, nullptr, 0);
    QByteArray text(static_cast<qsizetype>(length + 1), '\0');
    ippAttributeString(attribute, text.data(), length + 1);
    text.truncate(static_cast<qsizetype>(length));
    return QString::fromUtf8(text);
}

// Asks for the job's state every 50 ms. libcups turns the job-state enum into the words compared
// here, and pending, held, processing or stopped jobs are waited for.
bool CupsServer::waitForJob(int jobId, int timeoutMs, QString* error) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const std::optional<QString> state = jobAttribute(jobId, "job-state", error);
        if (!state) {
            // An empty error means the request worked but brought no job-state, so the message has
            // to be made here.
            if (error->isEmpty())
                *error = QStringLiteral("job %1 has no job-state").arg(jobId);
            return false;
        }
        if (*state == QLatin1String("completed"))
            return true;
        if (*state == QLatin1String("aborted") || *state == QLatin1String("canceled")) {
            *error = QStringLiteral("job %1 ended %2\n%3").arg(jobId).arg(*state, logTail());
            return false;
        }
        // Tested after the state, so even a timeout of 0 looks once, and a negative one never
        // expires. The log is inserted last because chained arg() calls would otherwise search it
        // for place markers.
        if (timer.hasExpired(timeoutMs)) {
            *error =
                QStringLiteral("job %1 still %2 after %3 ms\n%4").arg(jobId).arg(*state).arg(timeoutMs).arg(logTail());
            return false;
        }
        QThread::msleep(50);
    }
}

QString CupsServer::logTail() const
{
    QFile log(path(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no cupsd log)");
    const QByteArray all = log.readAll();
    // A log that ends in a newline yields an empty last element, so the 40 kept are 39 lines and
    // that one.
    const QList<QByteArray> lines = all.split('\n');
    constexpr qsizetype kLines = 40;
    // The lower bound of 0 is for short logs: 10 lines would otherwise give a start of -30.
    return QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - kLines)).join('\n'));
}

}  // namespace ledravine
