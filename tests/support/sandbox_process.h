#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace ledravine {

// The sandbox cash server run for one test: a real process on 127.0.0.1 with a
// free port and a fresh database in a temporary folder. The process is killed
// when the object goes away.
class SandboxProcess final
{
public:
    struct Options
    {
        // "demo", "bench" or "" (an empty database: no account can log in).
        QString seed = QStringLiteral("demo");
        // Enables POST/DELETE /__test/hooks (fault injection, see the sandbox's
        // test_hooks.h).
        bool testHooks = false;
        // UDP port of the discovery responder; 0 for none.
        quint16 udpPort = 0;
        // Time a Sage read request takes; 0 means complete at once.
        int syncDelayMs = 0;
        // Appended to the command line as given (for instance the bench sizes).
        QStringList extraArguments;
        // A database file (left by stop()) copied in place of the fresh
        // database before the first start, so that a test seeds once and
        // starts many servers from the same data; the seed is then skipped.
        QString databaseTemplate;
    };

    SandboxProcess();
    explicit SandboxProcess(Options options);
    ~SandboxProcess();
    Q_DISABLE_COPY_MOVE(SandboxProcess)

    // Starts the server and waits until it announces its address. False, with
    // errorString(), when it exits or stays silent for `timeoutMs`. After a
    // first start the server listens on the same port again, so that a client
    // keeps the address it logged in with.
    bool start(int timeoutMs = 60000);
    // Ends the process at once with SIGKILL, as a crash would.
    void kill();
    // Asks the server to stop (SIGTERM) and waits until it has closed its
    // database; false when it did not exit cleanly in time.
    bool stop(int timeoutMs = 30000);
    // kill(), then start() again on the same database and port (the seed is
    // not applied twice: the database is no longer empty).
    bool restart(int timeoutMs = 60000);

    // "http://127.0.0.1:<port>"; empty before a successful start().
    QUrl baseUrl() const;
    quint16 port() const { return m_port; }
    QString databasePath() const;
    QString errorString() const { return m_error; }

    // POST /api/v1/auth/login; the bearer token, or "" when the login fails.
    QString login(const QString& username, const QString& password = demoPassword()) const;

    // POST /__test/hooks with this JSON hook (the server must run with
    // `testHooks`); true once the server has armed it.
    bool armHook(const QByteArray& hook) const;

    // Password of the seeded accounts.
    static QString demoPassword() { return QStringLiteral("demo1234"); }
    // Where the build put ledravine-sandbox.
    static QString binaryPath();

private:
    Options m_options;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    // The port of the first start; 0 (any free port) before it.
    quint16 m_boundPort = 0;
    QString m_error;
};

}  // namespace ledravine
