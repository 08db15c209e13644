#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace ledravine {

// A private CUPS scheduler for one test: cupsd run as a child process with its
// configuration, spool, state and logs in a temporary folder, reachable only
// through a Unix socket in that folder. While it runs, CUPS_SERVER points
// libcups at it. Its queues write every job's document, unchanged, to a file
// in the same folder. Works as root (filters then run as the "lp" user) and
// as an ordinary user.
class CupsServer final
{
public:
    CupsServer();
    // Stops cupsd and gives CUPS_SERVER back its previous value.
    ~CupsServer();
    Q_DISABLE_COPY_MOVE(CupsServer)

    // The cupsd program, or "" when the CUPS scheduler is not installed.
    static QString daemonPath();

    // Writes the configuration, starts cupsd and waits until it answers.
    bool start(QString* error);
    // A queue that prints to outputFile(name), byte for byte.
    bool addFileQueue(const QString& name, QString* error);
    QString outputFile(const QString& name) const;
    // What "cupsreject" does: the queue refuses every new job.
    bool rejectJobs(const QString& name, QString* error);
    QString socketPath() const;
    QString folder() const { return m_dir.path(); }

    // Waits until the job has left the queue. True when it completed: its
    // output file is then fully written.
    bool waitForJob(int jobId, int timeoutMs, QString* error) const;

    // One attribute of a job as the server holds it, in libcups' text form
    // ("2" for copies, "1-3,5-5" for page-ranges); nullopt when the job does
    // not have it.
    std::optional<QString> jobAttribute(int jobId, const QByteArray& name, QString* error) const;

    // The end of cupsd's own log, to explain a failure.
    QString logTail() const;

private:
    bool writeConfiguration(QString* error);
    bool waitUntilAnswering(QString* error);
    QString path(const QString& name) const;

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    std::optional<QByteArray> m_previousServer;
    bool m_serverSet = false;
};

}  // namespace ledravine
