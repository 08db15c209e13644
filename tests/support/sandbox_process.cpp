#include "sandbox_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>

namespace ledravine {

SandboxProcess::SandboxProcess()
    : SandboxProcess(Options{})
{
}

SandboxProcess::SandboxProcess(Options options)
    : m_options(std::move(options))
{
}

SandboxProcess::~SandboxProcess()
{
    kill();
}

QString SandboxProcess::binaryPath()
{
    return QStringLiteral(LEDRAVINE_SANDBOX_BINARY);
}

QString SandboxProcess::databasePath() const
{
    return m_folder.filePath(QStringLiteral("sandbox.db"));
}

QUrl SandboxProcess::baseUrl() const
{
    // Port 0 stands for a server that is not running, and gives an empty URL.
    return m_port == 0 ? QUrl() : QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

bool SandboxProcess::start(int timeoutMs)
{
    // Makes a repeated call start afresh: an earlier process must let go of the port and the
    // database first.
    kill();
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_folder.errorString());
        return false;
    }
    // The template is copied only when there is no database yet, so a restart keeps what the
    // server wrote before.
    if (!m_options.databaseTemplate.isEmpty() && !QFile::exists(databasePath())
        && !QFile::copy(m_options.databaseTemplate, databasePath())) {
        m_error = QStringLiteral("cannot copy the database %1").arg(m_options.databaseTemplate);
        return false;
    }
    QStringList arguments{QStringLiteral("--host"),
                          QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"),
                          QString::number(m_boundPort),
                          QStringLiteral("--udp-port"),
                          QString::number(m_options.udpPort),
                          QStringLiteral("--db"),
                          databasePath(),
                          QStringLiteral("--sync-delay-ms"),
                          QString::number(m_options.syncDelayMs),
                          QStringLiteral("--demo-password"),
                          demoPassword(),
                          QStringLiteral("--quiet")};
    if (!m_options.seed.isEmpty())
        arguments << QStringLiteral("--seed") << m_options.seed;
    if (m_options.testHooks)
        arguments << QStringLiteral("--test-hooks");
    arguments << m_options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // The server's own complaints land in the test log.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes never reaches the destructor: the server must not
    // outlive it, holding a port and the test runner's output pipe.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(binaryPath(), arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binaryPath(), m_process->errorString());
        return false;
    }

    static const QRegularExpression listening(QStringLiteral("^listening on http://[^:]+:(\\d+)\\s*$"));
    // Counted apart from the wait for the process to start, so the whole call can last about twice
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    QString seen;
    while (!deadline.hasExpired()) {
        // Takes whole lines only; half a line stays in the process buffer until its end arrives,
        // so a port number is never read cut short.
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine());
            seen += line;
            const auto match = listening.match(line);
            if (match.hasMatch()) {
                m_port = static_cast<quint16>(match.captured(1).toUInt());
                m_boundPort = m_port;
                return true;
            }
        }
        // Checked after the lines have been read, so what the program printed before it ended is
        // part of the error text.
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("the sandbox stopped before listening:\n%1").arg(seen);
            return false;
        }
        // Wakes early on new output. The lower bound of 1 keeps the argument positive, as a
        // negative one would mean waiting without limit.
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    m_error = QStringLiteral("the sandbox did not announce its address in time:\n%1").arg(seen);
    // The process may still be running at this point; the next start(), kill() or the destructor
    // ends it.
    return false;
}

void SandboxProcess::kill()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // Waits for the end, so the port and the database file are released before a new process
        // asks for them.
        m_process->waitForFinished(10000);
    }
    m_process.reset();
    m_port = 0;
}

bool SandboxProcess::stop(int timeoutMs)
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return true;
    m_process->terminate();
    // A clean stop means ending in time, not by a signal, and with exit code 0.
    const bool stopped = m_process->waitForFinished(timeoutMs) && m_process->exitStatus() == QProcess::NormalExit
        && m_process->exitCode() == 0;
    if (!stopped)
        m_error = QStringLiteral("the sandbox did not stop cleanly");
    kill();
    return stopped;
}

bool SandboxProcess::restart(int timeoutMs)
{
    kill();
    return start(timeoutMs);
}

namespace {

// POSTs the JSON body to the server and waits for the whole reply.
QByteArray postAndWait(const QUrl& address, const QByteArray& body, bool* succeeded = nullptr)
{
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    // The timeout aborts the request, which also emits finished, so the loop below ends even if
    // the server never answers.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Error statuses such as 404 or 500 count as network errors too, so this is true only for a
    // request the server accepted.
    if (succeeded)
        *succeeded = reply->error() == QNetworkReply::NoError;
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

}  // namespace

QString SandboxProcess::login(const QString& username, const QString& password) const
{
    const QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    const QByteArray answer = postAndWait(baseUrl().resolved(QUrl(QStringLiteral("/api/v1/auth/login"))),
                                          QJsonDocument(body).toJson(QJsonDocument::Compact));
    // A failed request or an answer that is not JSON yields an empty object, and so an empty
    // string instead of a token.
    return QJsonDocument::fromJson(answer).object().value(QStringLiteral("token")).toString();
}

bool SandboxProcess::armHook(const QByteArray& hook) const
{
    bool armed = false;
    postAndWait(baseUrl().resolved(QUrl(QStringLiteral("/__test/hooks"))), hook, &armed);
    return armed;
}

}  // namespace ledravine
