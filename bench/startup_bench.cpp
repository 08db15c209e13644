// Start-up of ledravine: the time from the process start to the first drawn
// frame of the login screen (no stored session) and of the home screen (a
// stored session on the sandbox), side by side with a bare Qt Widgets
// program, and the resident memory and processor time two seconds after the
// start (a program that keeps working while it waits shows there). Run by
// hand under a display (xvfb-run -a -s "-screen 0 1920x1080x24"
// build/bin/startup_bench); results in startup_results.md.

#include "sandbox_process.h"
#include "support/stored_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledravine;

namespace {

struct Start
{
    double firstFrameMs = -1;
    double residentMb = 0;
    double processorMs = 0;
};

// User and system time the process has used, from /proc/PID/stat.
double processorMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name, which is in parentheses and may
    // itself contain spaces: utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts `program` and waits for its first frame; then, after two idle
// seconds, reads its resident memory and ends it.
Start startOnce(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(program, {});
    Start start;
    QByteArray told;
    while (timer.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        told += process.readAllStandardError();
        if (told.contains("first frame drawn")) {
            start.firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    QThread::msleep(2000);
    start.residentMb = residentMegabytes(process.processId());
    start.processorMs = processorMilliseconds(process.processId());
    process.kill();
    process.waitForFinished();
    // The display server resets once its last client has gone: the next
    // program must not wait for that.
    QThread::msleep(500);
    return start;
}

struct Series
{
    std::vector<double> times;
    double residentMb = 0;
    double processorMs = 0;

    void add(const Start& start)
    {
        times.push_back(start.firstFrameMs);
        residentMb = std::max(residentMb, start.residentMb);
        processorMs = std::max(processorMs, start.processorMs);
    }
    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double best() const { return *std::min_element(times.begin(), times.end()); }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "startup_bench: run it under a display (xvfb-run)\n");
        return 2;
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const int rounds = 15;

    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "startup_bench: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    QTemporaryDir loginHome;
    QTemporaryDir sessionHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LEDRAVINE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcessEnvironment login = environment;
    login.insert(QStringLiteral("XDG_CONFIG_HOME"), loginHome.filePath(QStringLiteral("config")));
    login.insert(QStringLiteral("XDG_DATA_HOME"), loginHome.filePath(QStringLiteral("data")));

    // The home screen: a session stored where the program reads it.
    QProcessEnvironment home = environment;
    home.insert(QStringLiteral("XDG_CONFIG_HOME"), sessionHome.filePath(QStringLiteral("config")));
    home.insert(QStringLiteral("XDG_DATA_HOME"), sessionHome.filePath(QStringLiteral("data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sessionHome.filePath(QStringLiteral("data"))));
    const QString base = sandbox.baseUrl().toString(QUrl::StripTrailingSlash);
    const QString token = sandbox.login(QStringLiteral("caisse1"));
    CashApi::Options options;
    options.cloudBaseUrl = base;
    const auto stored =
        testsupport::restoredSession(sessionHome.filePath(QStringLiteral("config/LEDRAVINE/ledravine.conf")),
                                     {.baseUrl = base, .token = token, .username = QStringLiteral("caisse1")}, options);

    // The three programs take turns, so that a change in the machine's load
    // during the run weighs on each of them alike.
    Series bare;
    Series loginScreen;
    Series homeScreen;
    for (int round = 0; round < rounds; ++round) {
        bare.add(startOnce(bin + QStringLiteral("/bare_window"), environment));
        loginScreen.add(startOnce(bin + QStringLiteral("/ledravine"), login));
        homeScreen.add(startOnce(bin + QStringLiteral("/ledravine"), home));
    }

    std::printf("| Program | First frame, median of %d (best) | Ratio to the bare program | Resident memory after 2 s "
                "| Processor time by then (most) |\n",
                rounds);
    std::printf("|---|---:|---:|---:|---:|\n");
    const auto line = [&bare](const char* name, const Series& measured) {
        std::printf("| %s | %.0f ms (%.0f ms) | %.2f × | %.0f MB | %.0f ms |\n", name, measured.median(),
                    measured.best(), measured.median() / bare.median(), measured.residentMb, measured.processorMs);
    };
    line("bare Qt Widgets window", bare);
    line("ledravine, login screen", loginScreen);
    line("ledravine, home screen (stored session)", homeScreen);
    return 0;
}
