/*
 * Runs one report export from the command line and turns its outcome into the process exit code.
 * The arguments are parsed first; help goes to standard output and a usage error to standard
 * error, and neither starts an export.
 */
#include "export_command.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The PDF writer needs a GUI application for its fonts, but a scheduled
    // job has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Read after the application is built, because Qt first removes the options it handles itself.
    const ledravine::ParsedExportCommand parsed = ledravine::parseExportCommand(QCoreApplication::arguments().mid(1));
    switch (parsed.outcome) {
    case ledravine::ParsedExportCommand::Outcome::Help:
        out << ledravine::exportUsage();
        return ledravine::kExportDone;
    case ledravine::ParsedExportCommand::Outcome::UsageError:
        err << ledravine::exportUsage() << "\nledravine-export : " << parsed.reason << '\n';
        return ledravine::kExportUsage;
    case ledravine::ParsedExportCommand::Outcome::Run:
        break;
    }

    const ledravine::ExportMessages tell = [&err](const QString& line) { err << line << Qt::endl; };
    // Blocks until the coroutine completes, so the stream captured by reference in tell outlives
    // it.
    return QCoro::waitFor(ledravine::runExport(parsed.command, tell));
}
