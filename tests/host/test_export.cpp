/*
 * Runs ledravine-export as a child process and judges it by what it leaves: exit code, standard
 * output, error lines and the written PDF or workbook; the argument parser alone is also called
 * directly. initTestCase starts the sandbox server and stores a session under m_config, and run()
 * leads the program to it through environment variables. Expected counts and titles come from
 * asking the same server through m_api, while a few tests store a session on a small HTTP server
 * of this process instead. Qt Test runs the slots in the order they are declared, which matters
 * because closingSheets_data closes a day and serverGone kills the sandbox.
 */
#include "export_command.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/records.h"
#include "common/drawer_count.h"
#include "print/workbook_reading.h"
#include "sandbox_process.h"
#include "support/local_http_server.h"
#include "support/stored_session.h"
#include "support/wait_for.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ledravine;

// Lets a whole ExportCommand travel as a column of a test table, through addColumn and QFETCH. The
// macro specialises a Qt template, so it stands outside the namespaces and takes the full type
// name.
Q_DECLARE_METATYPE(ledravine::ExportCommand)

namespace {

// Negative numbers go back in time: on 2024-03-01, isoDay(-1) gives "2024-02-29". The result has
// the yyyy-MM-dd form that both the program's options and the server's queries use here.
QString isoDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// What one run of the program left.
struct ExportRun
{
    // Stays false after a crash or when run() has to stop the program at its time limit, so the
    // tests check it before they look at exitCode.
    bool finished = false;
    int exitCode = -1;
    QString out;
    // Empty lines are already dropped, so a test may compare the whole list with the exact
    // messages it expects.
    QStringList errLines;

    // The reason of a failure is expected at the end, after any usage text or progress lines. The
    // guard is needed because last() may not be called on an empty list.
    QString lastLine() const { return errLines.isEmpty() ? QString() : errLines.last(); }
};

// The progress lines of a run's standard error.
QStringList progressLines(const QStringList& errLines)
{
    // Anchored at both ends, so a message that merely contains such words is not counted as
    // progress. The optional "s" accepts both "page 1 : 1 mouvement" and "page 3 : 2001
    // mouvements".
    static const QRegularExpression progress(QStringLiteral("^page [0-9]+ : [0-9]+ (mouvement|document)s?$"));
    QStringList lines;
    for (const QString& line : errLines)
        if (progress.match(line).hasMatch())
            lines << line;
    return lines;
}

// The last progress line of a list of `count` records read 1000 a page.
QString lastProgress(qint64 count, const QString& noun)
{
    // Rounds up to whole pages: 1000 records give 1999 / 1000 = 1 page, and 2001 give 3000 / 1000
    // = 3. An empty list would give 999 / 1000 = 0, which qMax raises to 1, because the one page
    // that was read is still reported.
    const qint64 pages = qMax<qint64>(1, (count + 999) / 1000);
    // The last call fills %3 with the noun and %4 with its plural ending. As French has it, zero
    // and one stay singular: "page 1 : 0 mouvement", but "page 1 : 2 mouvements".
    return QStringLiteral("page %1 : %2 %3%4")
        .arg(pages)
        .arg(count)
        .arg(noun, count > 1 ? QStringLiteral("s") : QString());
}

// A file that cannot be opened gives the same empty bytes as an empty file. The callers look for
// some content, so either case fails their checks.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a PDF as pdftotext reads it; empty when it cannot.
QString pdfText(const QString& path)
{
    QProcess reader;
    // The final "-" sends the text to standard output instead of a file, and -layout keeps what
    // stands side by side on the page on one line of text.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A missing tool, a reading longer than 30 seconds and a file pdftotext refuses all give an
    // empty text, so the caller's search for an expected phrase fails.
    if (!reader.waitForFinished(30'000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

QString describe(const ExportCommand& command)
{
    // Each arg call fills the lowest markers still left: the report takes %1, the seven strings
    // together %2 to %8, then the id %9 and the output %10. The calls must therefore keep this
    // order.
    return QStringLiteral("report %1 from %2 to %3 kind %4 status %5 type %6 search %7 day %8 id %9 output %10")
        .arg(int(command.report))
        .arg(command.firstDay, command.lastDay, command.kind, command.status, command.typeCode, command.search,
             command.day)
        .arg(command.movementId)
        .arg(command.output);
}

}  // namespace

// ledravine-export against the sandbox server, run as a scheduled job would
// run it: a separate process, no display, the session the application
// stored in the preferences.
class TestExport final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Becomes XDG_RUNTIME_DIR of the program. QTemporaryDir makes a folder private to its user, as
    // Qt expects there; a Qt warning about that folder would add a line to errLines, which some
    // tests compare as a whole.
    QTemporaryDir m_runtime;
    // Created by initTestCase and killed by serverGone. It is declared before m_api, so the client
    // is destroyed while this object still exists.
    std::unique_ptr<SandboxProcess> m_sandbox;
    // The stored session, read back in this process to ask the server what
    // the reports should hold.
    std::unique_ptr<CashApi> m_api;
    // The folder given to the program as XDG_CONFIG_HOME unless a test passes another one to
    // run(). It holds the session of caisse1 on the sandbox.
    QString m_config;
    // XDG_DATA_HOME of this process and of the program alike. Both need the same one, since the
    // token is stored here and read there.
    QString m_data;
    // A corrected customer payment of a past day and why it was corrected.
    QString m_paymentDay;
    // Stays 0 until initTestCase finds a payment, and 0 fails its check. It goes together with
    // m_paymentDay, as the voucher command is given both the day and the number.
    qint64 m_paymentId = 0;
    QString m_correctionReason;

    // Only builds the name; nothing is created. What is written there disappears with m_folder at
    // the end.
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // The program's environment: the preferences under `config`, the key of
    // the stored secrets under m_data, and neither display nor platform.
    QProcessEnvironment environment(const QString& config) const
    {
        // Starts from the environment of the tests so that PATH and library paths still hold, then
        // replaces what decides where preferences are found.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // Stays m_data whatever `config` is, because the sessions written by localSession are
        // stored by this process too, with its own XDG_DATA_HOME.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Removed rather than inherited: a test run often sets a platform such as offscreen, which
        // would hide that the program had come to need a display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

    // Starts the program, waits for its end and collects what it said. An empty `config` means the
    // sandbox session in m_config; noStoredSession and the tests with a local server pass their
    // own folder.
    ExportRun run(const QStringList& arguments, const QString& config = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(config.isEmpty() ? m_config : config));
        // Relative outputs such as the "out.pdf" of badArguments would land here, which is where
        // that test looks for a file that should not exist.
        process.setWorkingDirectory(m_folder.path());
        // The event loop turns while the program runs, so that a server of
        // this process answers it.
        QEventLoop loop;
        // The return to NotRunning is signalled both when the program ends and when it cannot be
        // started, whereas finished() is not emitted for a failed start. Waiting on the state
        // covers both without running into the time limit.
        connect(&process, &QProcess::stateChanged, &loop, [&loop](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                loop.quit();
        });
        // Two minutes at most for one run. The loop is the timer's context object, so a timer that
        // has not fired yet is dropped when this function returns.
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        process.start(QStringLiteral(LEDRAVINE_EXPORT_PATH), arguments);
        // A start that fails at once has already called quit(), which has no effect on a loop that
        // is not running yet. Entering the loop then would wait the full two minutes.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        ExportRun result;
        // On time-out the state is still Running, and after a crash the exit status is CrashExit;
        // either one makes this false.
        result.finished = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
        if (!result.finished) {
            // Ends a program that outlived the limit and waits for it, so that no child outlives
            // the QProcess object. The output gathered so far is still read below and can be shown
            // in the failure message. After a crash there is nothing left to kill.
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        // Read after the end, so it holds the complete output. Splitting would leave an empty part
        // after the final line break, which SkipEmptyParts removes.
        result.errLines =
            QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    // A cash server of this process that knows one payment, number 5 of
    // 2024-06-07, labelled `label`.
    static void servePayment(testsupport::LocalHttpServer& server, const QString& label)
    {
        // The server must listen before localSession is called, since that helper writes the
        // server's address into the preferences.
        QVERIFY(server.listen());
        // voucherReadsTheCompanyBlockFirst looks for this company name in the PDF and counts the
        // requests to this path.
        server.route("GET", QStringLiteral("/api/v1/caisse/meta"),
                     testsupport::HttpReply::json(200, R"({"societe":{"raison":"Quincaillerie du Plateau"}})"));
        // The number and the day must stay those of voucherOfThePayment, or the program would not
        // find the movement. The amount is in cents: 150000 is 1 500 F.
        const Json payment{{"id", 5},
                           {"operation_day", "2024-06-07"},
                           {"kind", "versement"},
                           {"method", "especes"},
                           {"amount_cents", 150000},
                           {"label", label.toStdString()}};
        // Building the reply with Json rather than by hand keeps it valid whatever the label
        // holds. The total of 1 agrees with the single item, so the list is complete after one
        // page.
        server.route("GET", QStringLiteral("/api/v1/caisse/mouvements"),
                     testsupport::HttpReply::json(
                         200, QByteArray::fromStdString(Json{{"items", Json::array({payment})}, {"total", 1}}.dump())));
        // Other requests, such as those for a movement's history, get an empty list and status 200
        // rather than an error that would end the run.
        server.setFallback(testsupport::HttpReply::json(200, R"({"items":[],"total":0})"));
    }

    // The preferences of a session on `server`, as the program reads them.
    QString localSession(const testsupport::LocalHttpServer& server) const
    {
        // One folder for each test function, so that a session on one local server does not
        // replace that of another test or the sandbox session in m_config.
        const QString config = path(QStringLiteral("local-config-%1").arg(QTest::currentTestFunction()));
        // The returned client is not kept; what counts is the preferences file, placed where the
        // program looks for it under XDG_CONFIG_HOME.
        testsupport::restoredSession(config + QStringLiteral("/LEDRAVINE/ledravine.conf"),
                                     {.baseUrl = server.baseUrl(),
                                      .token = QStringLiteral("jeton-local"),
                                      .username = QStringLiteral("caisse1")});
        return config;
    }

    // Day and number are those of the payment that servePayment offers; only the format and the
    // output file vary.
    static QStringList voucherOfThePayment(const QString& output, const QString& format)
    {
        return {QStringLiteral("voucher"),
                QStringLiteral("--day"),
                QStringLiteral("2024-06-07"),
                QStringLiteral("--id"),
                QStringLiteral("5"),
                QStringLiteral("--format"),
                format,
                QStringLiteral("--output"),
                output};
    }

    // The server's "total" of a list with `query`.
    qint64 totalOf(const QString& listPath, Query query) const
    {
        // The total counts the whole list whatever the page size, so one record is enough to learn
        // it. The query is taken by value, so the caller's own stays without this limit.
        query.append({QStringLiteral("limit"), QStringLiteral("1")});
        // A reply without a total gives -1, which the `> 0` checks in reports_data refuse.
        return integerAt(testsupport::waitFor(m_api->get(listPath, query)), "total", -1);
    }

private Q_SLOTS:
    // Qt Test calls this once before the other slots and runs none of them if it fails. The steps
    // depend on each other: the data folder is set, the server started, the user logged in, the
    // session stored, and then a payment is looked up through it.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_runtime.isValid());
        // Checked at the start because pdfText returns an empty text when the tool is missing, and
        // each PDF test would then fail with a misleading "absent from" message.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is needed to read the reports back");
        m_config = path(QStringLiteral("config"));
        m_data = path(QStringLiteral("data"));
        // The key protecting the stored token goes where the program looks
        // for it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data));

        m_sandbox = std::make_unique<SandboxProcess>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const QString token = m_sandbox->login(QStringLiteral("caisse1"));
        QVERIFY(!token.isEmpty());
        // The paths asked below begin with a slash, so the base address is taken without its own
        // to avoid a double one.
        const QString base = m_sandbox->baseUrl().toString(QUrl::StripTrailingSlash);
        CashApi::Options options;
        options.cloudBaseUrl = base;
        // Where the application's own preferences live under m_config.
        m_api = testsupport::restoredSession(m_config + QStringLiteral("/LEDRAVINE/ledravine.conf"),
                                             {.baseUrl = base, .token = token, .username = QStringLiteral("caisse1")},
                                             options);
        // Shows that the session came through its storage unharmed. Otherwise each later run would
        // fail for a reason unrelated to the reports.
        QCOMPARE(m_api->token(), token);

        // Ends two days ago, so the payment found is neither of yesterday, which
        // closingSheets_data closes, nor of today, which must stay open for
        // closingSheetOfAnOpenDay.
        const Query pastDays{{QStringLiteral("date_from"), isoDay(-30)},
                             {QStringLiteral("date_to"), isoDay(-2)},
                             {QStringLiteral("kind"), QStringLiteral("versement")},
                             {QStringLiteral("limit"), QStringLiteral("1000")}};
        const JsonObject page = testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/mouvements"), pastDays));
        // A corrected one, so that its voucher shows the fetched history.
        for (const JsonObject& movement : listOf(valueAt(page, "items"))) {
            const MovementRecord record(movement);
            // The first payment that has a number, is not voided and has a revision above 0 is
            // kept. The number is tested first because it is optional and is dereferenced just
            // below.
            if (record.id() && !record.voided() && integerOf(record.revision()) > 0) {
                m_paymentId = *record.id();
                m_paymentDay = record.operationDay();
                break;
            }
        }
        QVERIFY2(m_paymentId > 0, "the demo seed has no corrected payment in the last month");
        const JsonObject corrections = testsupport::waitFor(
            m_api->get(QStringLiteral("/api/v1/caisse/mouvements/%1/modifications").arg(m_paymentId)));
        const JsonList edits = listOf(valueAt(corrections, "items"));
        // front() needs at least one entry.
        QVERIFY(!edits.empty());
        m_correctionReason = textAt(edits.front(), "reason");
        // An empty reason would be found in any text, so the voucher row of reports() would no
        // longer prove that the history was printed.
        QVERIFY(!m_correctionReason.isEmpty());
    }

    void acceptedCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // QFETCH finds a column by its name and type, so both must agree with those used in
        // acceptedCommands().
        QTest::addColumn<ExportCommand>("expected");

        // The report and the format are not set here, so the row also expects an ExportCommand to
        // start as a journal in PDF form, the result when no --format is given.
        ExportCommand journal;
        journal.firstDay = QStringLiteral("2024-03-01");
        journal.lastDay = QStringLiteral("2024-03-31");
        journal.output = QStringLiteral("mars.pdf");
        QTest::newRow("journal of every kind")
            << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),     QStringLiteral("2024-03-01"),
                           QStringLiteral("--to"),    QStringLiteral("2024-03-31"), QStringLiteral("--output"),
                           QStringLiteral("mars.pdf")}
            << journal;

        // A copy of the journal, so the format and the output are the only fields that differ.
        ExportCommand workbook = journal;
        workbook.format = CashReportFormat::excel;
        workbook.output = QStringLiteral("mars.xlsx");
        QTest::newRow("journal as a workbook")
            << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),     QStringLiteral("2024-03-01"),
                           QStringLiteral("--to"),    QStringLiteral("2024-03-31"), QStringLiteral("--format"),
                           QStringLiteral("xlsx"),    QStringLiteral("--output"),   QStringLiteral("mars.xlsx")}
            << workbook;

        // Mixes "--name=value" with "--name value" and changes the order of the options. The
        // period starts and ends on the same day, which is allowed, and 29 February exists in
        // 2024.
        ExportCommand expenses = journal;
        expenses.kind = QStringLiteral("depense");
        expenses.firstDay = QStringLiteral("2024-02-29");
        expenses.lastDay = QStringLiteral("2024-02-29");
        expenses.output = QStringLiteral("/srv/exports/depenses.pdf");
        QTest::newRow("expenses of one leap day, values after =")
            << QStringList{QStringLiteral("journal"),
                           QStringLiteral("--output=/srv/exports/depenses.pdf"),
                           QStringLiteral("--kind=depense"),
                           QStringLiteral("--format"),
                           QStringLiteral("pdf"),
                           QStringLiteral("--to=2024-02-29"),
                           QStringLiteral("--from"),
                           QStringLiteral("2024-02-29")}
            << expenses;

        ExportCommand documents;
        documents.report = ExportCommand::Report::Documents;
        documents.status = QStringLiteral("non_soldee");
        documents.firstDay = QStringLiteral("2023-12-01");
        documents.lastDay = QStringLiteral("2024-01-15");
        documents.typeCode = QStringLiteral("3");
        // After --search, "--DUPONT" is taken as the value although it starts with dashes. The row
        // "option instead of a value" of badArguments shows the other side: --to after --from is
        // not swallowed as a date.
        documents.search = QStringLiteral("--DUPONT");
        documents.output = QStringLiteral("bl.pdf");
        QTest::newRow("delivery notes with a search starting with dashes")
            << QStringList{QStringLiteral("documents"),  QStringLiteral("--status"),   QStringLiteral("non_soldee"),
                           QStringLiteral("--from"),     QStringLiteral("2023-12-01"), QStringLiteral("--to"),
                           QStringLiteral("2024-01-15"), QStringLiteral("--type"),     QStringLiteral("3"),
                           QStringLiteral("--search"),   QStringLiteral("--DUPONT"),   QStringLiteral("--output"),
                           QStringLiteral("bl.pdf")}
            << documents;

        ExportCommand voucher;
        voucher.report = ExportCommand::Report::Voucher;
        voucher.day = QStringLiteral("2024-06-07");
        // Larger than 32 bits can hold: cut to 32 bits it would become 410065409 and the
        // comparison would fail.
        voucher.movementId = 9'000'000'001;
        voucher.output = QStringLiteral("piece.pdf");
        ExportCommand closing;
        closing.report = ExportCommand::Report::Closing;
        closing.day = QStringLiteral("2024-02-29");
        closing.format = CashReportFormat::excel;
        closing.output = QStringLiteral("cloture.xlsx");
        QTest::newRow("closing sheet as a workbook")
            << QStringList{QStringLiteral("closing"),  QStringLiteral("--format=xlsx"),
                           QStringLiteral("--day"),    QStringLiteral("2024-02-29"),
                           QStringLiteral("--output"), QStringLiteral("cloture.xlsx")}
            << closing;

        QTest::newRow("voucher") << QStringList{QStringLiteral("voucher"),    QStringLiteral("--id"),
                                                QStringLiteral("9000000001"), QStringLiteral("--day"),
                                                QStringLiteral("2024-06-07"), QStringLiteral("--output"),
                                                QStringLiteral("piece.pdf")}
                                 << voucher;
    }

    void acceptedCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(ExportCommand, expected);
        // Parsing needs neither a server nor a session, so it is called in this process. The
        // outcome is compared first, so a refused command line fails there and not on the fields
        // of its command.
        const ParsedExportCommand parsed = parseExportCommand(arguments);
        QCOMPARE(parsed.outcome, ParsedExportCommand::Outcome::Run);
        QVERIFY2(parsed.command == expected, qPrintable(describe(parsed.command)));
    }

    void help()
    {
        // --help wins over the rest: the journal command lacks its dates and its output here, yet
        // the run succeeds and prints nothing on standard error.
        const ExportRun result = run({QStringLiteral("journal"), QStringLiteral("--help")});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        // The help covers the four commands even though it was asked after "journal". On failure
        // the message is the one that was not found.
        for (const char* command : {"journal --from", "documents --status", "voucher --day", "closing --day"})
            QVERIFY2(result.out.contains(QStringLiteral("ledravine-export ") + QLatin1String(command)), command);
        QCOMPARE(result.errLines, QStringList());
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");

        // A complete and valid journal command line, to which `extra` adds the one mistake of the
        // row. The reason given can then have no other cause.
        const auto journal = [](QStringList extra) {
            return QStringList{QStringLiteral("journal"), QStringLiteral("--from"),     QStringLiteral("2024-03-01"),
                               QStringLiteral("--to"),    QStringLiteral("2024-03-31"), QStringLiteral("--output"),
                               QStringLiteral("out.pdf")}
            + extra;
        };
        // The same for the documents command.
        const auto documents = [](QStringList extra) {
            return QStringList{QStringLiteral("documents"),  QStringLiteral("--status"),   QStringLiteral("soldee"),
                               QStringLiteral("--from"),     QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                               QStringLiteral("2024-03-31"), QStringLiteral("--output"),   QStringLiteral("out.pdf")}
            + extra;
        };
        // Ends with --id, so each row appends just the value to try.
        const QStringList voucher{QStringLiteral("voucher"),  QStringLiteral("--day"),   QStringLiteral("2024-03-01"),
                                  QStringLiteral("--output"), QStringLiteral("out.pdf"), QStringLiteral("--id")};

        QTest::newRow("no command") << QStringList{} << QStringLiteral("Commande manquante");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("ventes"), QStringLiteral("--output"),
                                                        QStringLiteral("out.pdf")}
                                         << QStringLiteral("Commande inconnue : « ventes »");
        QTest::newRow("unknown option") << journal({QStringLiteral("--couleur"), QStringLiteral("rouge")})
                                        << QStringLiteral("Option inconnue pour journal : --couleur");
        // --status is a valid option, but of the documents command: the options are checked for
        // each command separately.
        QTest::newRow("option of another command") << journal({QStringLiteral("--status"), QStringLiteral("soldee")})
                                                   << QStringLiteral("Option inconnue pour journal : --status");
        QTest::newRow("stray word") << journal({QStringLiteral("soldee")}) << QStringLiteral("Argument inattendu");
        // The helper has already given --to. A repeated option is refused instead of the last date
        // silently winning.
        QTest::newRow("option given twice") << journal({QStringLiteral("--to"), QStringLiteral("2024-04-30")})
                                            << QStringLiteral("--to est donnée deux fois");
        QTest::newRow("value missing at the end")
            << journal({QStringLiteral("--kind")}) << QStringLiteral("--kind attend une valeur");
        // --from is followed by another option, so its value is reported as missing rather than
        // "--to" being rejected as a date.
        QTest::newRow("option instead of a value")
            << QStringList{QStringLiteral("journal"),    QStringLiteral("--from"),   QStringLiteral("--to"),
                           QStringLiteral("2024-03-31"), QStringLiteral("--output"), QStringLiteral("out.pdf")}
            << QStringLiteral("--from attend une valeur");
        QTest::newRow("no output") << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),
                                                  QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                                                  QStringLiteral("2024-03-31")}
                                   << QStringLiteral("--output est obligatoire");
        QTest::newRow("no last day") << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),
                                                    QStringLiteral("2024-03-01"), QStringLiteral("--output"),
                                                    QStringLiteral("out.pdf")}
                                     << QStringLiteral("--to est obligatoire");
        QTest::newRow("no status") << QStringList{QStringLiteral("documents"),  QStringLiteral("--from"),
                                                  QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                                                  QStringLiteral("2024-03-31"), QStringLiteral("--output"),
                                                  QStringLiteral("out.pdf")}
                                   << QStringLiteral("--status est obligatoire");
        // The month has one digit. A lenient date reader might accept it, but the form must be
        // exactly yyyy-MM-dd.
        QTest::newRow("day without leading zero")
            << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),     QStringLiteral("2024-3-01"),
                           QStringLiteral("--to"),    QStringLiteral("2024-03-31"), QStringLiteral("--output"),
                           QStringLiteral("out.pdf")}
            << QStringLiteral("Date invalide pour --from : « 2024-3-01 »");
        // Well formed, but 2023 is not a leap year. The same day of 2024 is accepted in
        // acceptedCommands.
        QTest::newRow("day not in the calendar")
            << QStringList{QStringLiteral("journal"), QStringLiteral("--from"),     QStringLiteral("2024-03-01"),
                           QStringLiteral("--to"),    QStringLiteral("2023-02-29"), QStringLiteral("--output"),
                           QStringLiteral("out.pdf")}
            << QStringLiteral("Date invalide pour --to : « 2023-02-29 »");
        QTest::newRow("voucher day in French form")
            << QStringList{QStringLiteral("voucher"), QStringLiteral("--day"), QStringLiteral("01/03/2024"),
                           QStringLiteral("--id"),    QStringLiteral("12"),    QStringLiteral("--output"),
                           QStringLiteral("out.pdf")}
            << QStringLiteral("Date invalide pour --day");
        QTest::newRow("closing day in French form")
            << QStringList{QStringLiteral("closing"), QStringLiteral("--day"), QStringLiteral("05/03/2024"),
                           QStringLiteral("--output"), QStringLiteral("out.pdf")}
            << QStringLiteral("Date invalide pour --day : « 05/03/2024 »");
        QTest::newRow("closing day not in the calendar")
            << QStringList{QStringLiteral("closing"), QStringLiteral("--day=2023-02-29"), QStringLiteral("--output"),
                           QStringLiteral("out.pdf")}
            << QStringLiteral("Date invalide pour --day : « 2023-02-29 »");
        QTest::newRow("closing without its day")
            << QStringList{QStringLiteral("closing"), QStringLiteral("--output"), QStringLiteral("out.pdf")}
            << QStringLiteral("L’option --day est obligatoire.");
        QTest::newRow("closing with a period")
            << QStringList{QStringLiteral("closing"), QStringLiteral("--from"),     QStringLiteral("2024-03-01"),
                           QStringLiteral("--day"),   QStringLiteral("2024-03-01"), QStringLiteral("--output"),
                           QStringLiteral("out.pdf")}
            << QStringLiteral("Option inconnue pour closing : --from");
        // Each date is valid by itself; only their order is wrong, 1 April coming after 31 March.
        // Equal dates are accepted, as the leap day row shows.
        QTest::newRow("period upside down")
            << QStringList{QStringLiteral("documents"),  QStringLiteral("--status"),   QStringLiteral("soldee"),
                           QStringLiteral("--from"),     QStringLiteral("2024-04-01"), QStringLiteral("--to"),
                           QStringLiteral("2024-03-31"), QStringLiteral("--output"),   QStringLiteral("out.pdf")}
            << QStringLiteral("La période est inversée");
        QTest::newRow("unknown kind") << journal({QStringLiteral("--kind"), QStringLiteral("retrait")})
                                      << QStringLiteral("Type de mouvement inconnu : « retrait »");
        // An empty value is not the same as leaving the option out. Without --kind the journal
        // holds every kind, so taking "--kind=" that way would quietly widen the report.
        QTest::newRow("empty kind") << journal({QStringLiteral("--kind=")})
                                    << QStringLiteral("Type de mouvement inconnu");
        QTest::newRow("unknown status") << QStringList{QStringLiteral("documents"),  QStringLiteral("--status"),
                                                       QStringLiteral("payee"),      QStringLiteral("--from"),
                                                       QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                                                       QStringLiteral("2024-03-31"), QStringLiteral("--output"),
                                                       QStringLiteral("out.pdf")}
                                        << QStringLiteral("Statut inconnu : « payee »");
        // Type 3 is accepted in acceptedCommands, so being a number is not enough.
        QTest::newRow("unknown document type") << documents({QStringLiteral("--type"), QStringLiteral("2")})
                                               << QStringLiteral("Type de document inconnu : « 2 »");
        // The whole word must be a number; reading only its leading digits would export movement
        // 12.
        QTest::newRow("id with letters") << voucher + QStringList{QStringLiteral("12a")}
                                         << QStringLiteral("Numéro de mouvement invalide : « 12a »");
        // A single dash does not make it an option: the value is read and then refused as a
        // number, so the reason names "-4" and not a missing value.
        QTest::newRow("negative id") << voucher + QStringList{QStringLiteral("-4")}
                                     << QStringLiteral("Numéro de mouvement invalide : « -4 »");
        // Zero reads well as a number, so this row checks the lower bound: ids start at 1.
        QTest::newRow("id zero") << voucher + QStringList{QStringLiteral("0")}
                                 << QStringLiteral("Numéro de mouvement invalide : « 0 »");
        QTest::newRow("any other format")
            << documents({QStringLiteral("--format=csv")}) << QStringLiteral("Format « csv » inconnu : pdf ou xlsx.");
    }

    // Exit 2, the usage and the reason on the standard error, no file, and
    // no server asked (the reason comes before any session is read).
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const ExportRun result = run(arguments);
        QVERIFY(result.finished);
        // A wrong command line ends with 2, while a correct one that cannot be carried out ends
        // with 1, as the later tests expect. A scheduled job can tell them apart.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        QVERIFY(result.errLines.contains(QStringLiteral("Utilisation :")));
        // The last line starts with the program's name, as is usual for command line tools. The
        // reason column may hold just a part of the message, hence contains().
        QVERIFY2(result.lastLine().startsWith(QStringLiteral("ledravine-export : "))
                     && result.lastLine().contains(reason),
                 qPrintable(result.lastLine()));
        QVERIFY(!QFile::exists(path(QStringLiteral("out.pdf"))));
    }

    void reports_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("progress");

        const QString movements = QStringLiteral("/api/v1/caisse/mouvements");
        // Asks the server for the size of the list that the journal command should read, with the
        // same days and an empty kind for all kinds. The row then expects this number in the last
        // progress line.
        const qint64 periodCount = totalOf(movements,
                                           {{QStringLiteral("date_from"), isoDay(-40)},
                                            {QStringLiteral("date_to"), isoDay(0)},
                                            {QStringLiteral("kind"), QString()}});
        // An empty period would leave the report with nothing to show, and -1 would mean that no
        // total came back.
        QVERIFY(periodCount > 0);
        QTest::newRow("journal") << QStringList{QStringLiteral("journal"), QStringLiteral("--from"), isoDay(-40),
                                                QStringLiteral("--to"), isoDay(0)}
                                 << QStringList{QStringLiteral("Journal de caisse")}
                                 << lastProgress(periodCount, QStringLiteral("mouvement"));

        // The row gives neither --type nor --search, and its title is "Factures soldées". The
        // matching list therefore holds settled invoices alone, with an empty search text.
        const qint64 settledCount = totalOf(QStringLiteral("/api/v1/caisse/documents"),
                                            {{QStringLiteral("status"), QStringLiteral("soldee")},
                                             {QStringLiteral("invoices_only"), QStringLiteral("true")},
                                             {QStringLiteral("date_from"), isoDay(-60)},
                                             {QStringLiteral("date_to"), isoDay(0)},
                                             {QStringLiteral("q"), QString()}});
        QVERIFY(settledCount > 0);
        QTest::newRow("settled invoices") << QStringList{QStringLiteral("documents"),
                                                         QStringLiteral("--status"),
                                                         QStringLiteral("soldee"),
                                                         QStringLiteral("--from"),
                                                         isoDay(-60),
                                                         QStringLiteral("--to"),
                                                         isoDay(0),
                                                         QStringLiteral("--format"),
                                                         QStringLiteral("pdf")}
                                          << QStringList{QStringLiteral("Factures soldées")}
                                          << lastProgress(settledCount, QStringLiteral("document"));

        // The voucher is found by reading the movements of its day, so its progress counts the
        // whole day and not one record.
        const qint64 dayCount = totalOf(movements,
                                        {{QStringLiteral("date_from"), m_paymentDay},
                                         {QStringLiteral("date_to"), m_paymentDay},
                                         {QStringLiteral("kind"), QString()}});
        QTest::newRow("voucher of a payment")
            << QStringList{QStringLiteral("voucher"), QStringLiteral("--day"), m_paymentDay, QStringLiteral("--id"),
                           QString::number(m_paymentId)}
            << QStringList{QStringLiteral("N° %1").arg(m_paymentId), QStringLiteral("Modification"), m_correctionReason}
            << lastProgress(dayCount, QStringLiteral("mouvement"));
    }

    // The report replaces what the file held, and the loading was told page
    // by page.
    void reports()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, texts);
        QFETCH(QString, progress);
        // The row's name becomes part of the file name, spaces included, so the program also
        // receives an output path with spaces in it.
        const QString output = path(QStringLiteral("report-%1.pdf").arg(QTest::currentDataTag()));
        {
            // The inner block closes the file before the program starts, so the old text is really
            // on disk by then.
            QFile previous(output);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("export de la veille");
        }
        const ExportRun result = run(arguments + QStringList{QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errLines.join(QLatin1Char('\n'))));
        const QStringList told = progressLines(result.errLines);
        QVERIFY(!told.isEmpty());
        // Only the last line is compared: it holds the final page and the final count, whatever
        // was told on the way.
        QCOMPARE(told.last(), progress);
        // The earlier text does not start this way, so this shows that the file was replaced and
        // not added to.
        QVERIFY(contentOf(output).startsWith("%PDF"));
        const QString text = pdfText(output);
        for (const QString& expected : texts)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" absent from:\n") + text));
        // Nothing is left behind beside the file.
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("report-*")}, QDir::Files),
                 QStringList{QFileInfo(output).fileName()});
        QFile::remove(output);
    }

    void workbooks_data()
    {
        // The same three commands as in reports_data, without a format since workbooks() adds it.
        // The titles are full cell texts here, compared for equality and not searched for.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("title");
        QTest::newRow("journal") << QStringList{QStringLiteral("journal"), QStringLiteral("--from"), isoDay(-40),
                                                QStringLiteral("--to"), isoDay(0)}
                                 << QStringLiteral("Journal de caisse");
        QTest::newRow("settled invoices") << QStringList{QStringLiteral("documents"),
                                                         QStringLiteral("--status"),
                                                         QStringLiteral("soldee"),
                                                         QStringLiteral("--from"),
                                                         isoDay(-60),
                                                         QStringLiteral("--to"),
                                                         isoDay(0)}
                                          << QStringLiteral("Factures soldées");
        QTest::newRow("voucher of a payment")
            << QStringList{QStringLiteral("voucher"), QStringLiteral("--day"), m_paymentDay, QStringLiteral("--id"),
                           QString::number(m_paymentId)}
            << QStringLiteral("Versement N° %1").arg(m_paymentId);
    }

    // "--format xlsx" writes the workbook of the same report.
    void workbooks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, title);
        // Starts differently from the files of reports(), so a workbook left by a failed row
        // cannot upset a listing of "report-*".
        const QString output = path(QStringLiteral("classeur-%1.xlsx").arg(QTest::currentDataTag()));
        const ExportRun result =
            run(arguments
                + QStringList{QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errLines.join(QLatin1Char('\n'))));
        const testsupport::WorkbookReading book(contentOf(output));
        // Checked before any cell is read, so a missing or damaged file fails with the reader's
        // own message.
        QVERIFY2(book.valid(), qPrintable(book.error()));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Rapport")});
        QCOMPARE(book.cell(1, 2).toString(), title);
        // The user's name is not among the arguments; the program can only have it from the stored
        // session.
        QCOMPARE(book.cell(4, 1).toString(), QStringLiteral("Établi par caisse1"));
        QFile::remove(output);
    }

    // Yesterday, closed here by caisse1 with 1 500 F more than expected.
    void closingSheets_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("difference");

        const QString yesterday = isoDay(-1);
        const Query query{{QStringLiteral("day"), yesterday}};
        const JsonObject summary = testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/summary"), query));
        // The day must still be open. Had it been closed before, the difference on the sheet would
        // not be the one made below.
        QVERIFY(!DaySummary(summary).isClosed());
        const qint64 expected = integerOf(DaySummary(summary).balanceCents());
        // The balance is in cents, so adding 150'000 counts 1 500 F too much: with 2 000 000 cents
        // expected, 2 150 000 are declared.
        const JsonObject body{{"day", yesterday.toStdString()},
                              {"counted_amount", plainAmount(expected + 150'000).toStdString()}};
        // Waiting for the reply makes sure that the day is closed before the program asks for it.
        // Qt Test calls this function once for both rows, so the day is closed a single time.
        testsupport::waitFor(m_api->post(QStringLiteral("/api/v1/caisse/closings"), body));

        // The PDF shows the amount as formatted text with its sign and currency, whereas the
        // workbook row expects the plain number of its cell.
        QTest::newRow("closed by this test, PDF") << yesterday << "pdf"
                                                  << "+1 500,00 F";
        QTest::newRow("closed by this test, workbook") << yesterday << "xlsx"
                                                       << "1500";
    }

    // The sheet of a closed day, without a count: the program has none.
    void closingSheets()
    {
        QFETCH(QString, day);
        QFETCH(QString, format);
        QFETCH(QString, difference);
        const QString output = path(QStringLiteral("cloture-%1.%2").arg(day, format));
        const ExportRun result = run({QStringLiteral("closing"), QStringLiteral("--day"), day,
                                      QStringLiteral("--format"), format, QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.errLines.join(QLatin1Char('\n'))));
        const QString frenchDay = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
        if (format == QLatin1String("pdf")) {
            // Gaps between columns and line breaks become single spaces, so "Écart" and its amount
            // can be searched for as one phrase.
            const QString text = pdfText(output).simplified();
            for (const QString& expected :
                 {QStringLiteral("Fiche de clôture de caisse"), frenchDay, QStringLiteral("Écart ") + difference,
                  QStringLiteral("Clôturée par caisse1"), QStringLiteral("Billetage non saisi sur ce poste."),
                  QStringLiteral("Le responsable")})
                QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" absent from: ") + text));
        } else {
            const testsupport::WorkbookReading book(contentOf(output));
            QVERIFY2(book.valid(), qPrintable(book.error()));
            QCOMPARE(book.cell(1, 2).toString(), QStringLiteral("Fiche de clôture de caisse"));
            QCOMPARE(book.cell(2, 1).toString(), frenchDay);
            // rowText puts "|" between the cells, so the expected row is "Écart|1500": the label
            // and the difference in one row.
            QCOMPARE(book.rowText(8), QStringLiteral("Écart|") + difference);
            // The remark is looked for in the last row, however many rows the sheet has above it.
            QCOMPARE(book.rowText(book.rowCount()), QStringLiteral("Billetage non saisi sur ce poste."));
        }
        QFile::remove(output);
    }

    // Today is open: nothing is written and the reason is the program's own.
    void closingSheetOfAnOpenDay()
    {
        const QString output = path(QStringLiteral("cloture-ouverte.pdf"));
        const ExportRun result =
            run({QStringLiteral("closing"), QStringLiteral("--day"), isoDay(0), QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        const QString frenchDay = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // The whole list is compared: one line, with neither the usage nor any progress before it.
        QCOMPARE(result.errLines, QStringList{QStringLiteral("La journée du %1 n’est pas clôturée.").arg(frenchDay)});
        QVERIFY(!QFile::exists(output));
    }

    void voucherOfAnUnknownMovement()
    {
        const QString output = path(QStringLiteral("inconnu.pdf"));
        // A day that does have movements but a number that is not among them, so the failure comes
        // from the search and not from an empty day.
        const ExportRun result =
            run({QStringLiteral("voucher"), QStringLiteral("--day"), m_paymentDay, QStringLiteral("--id"),
                 QStringLiteral("987654321"), QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        const QString frenchDay = QDate::fromString(m_paymentDay, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(result.lastLine(), QStringLiteral("Mouvement 987654321 introuvable le %1.").arg(frenchDay));
        // The program must have read the day's movements before it says that the number is not
        // there.
        QVERIFY(!progressLines(result.errLines).isEmpty());
        QVERIFY(!QFile::exists(output));
    }

    void noStoredSession()
    {
        const QString output = path(QStringLiteral("sans-session.pdf"));
        // The folder "fresh-config" is never created, so there are no preferences. The key folder
        // is still m_data, which leaves the missing session as the sole reason to fail.
        const ExportRun result = run({QStringLiteral("journal"), QStringLiteral("--from"), isoDay(-1),
                                      QStringLiteral("--to"), isoDay(0), QStringLiteral("--output"), output},
                                     path(QStringLiteral("fresh-config")));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.errLines,
                 QStringList{QStringLiteral("Aucune session enregistrée : connectez-vous d’abord dans LEDRAVINE.")});
        QVERIFY(!QFile::exists(output));
    }

    void unwritableOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason");
        // No test creates this folder, and the program is expected to refuse it rather than create
        // it.
        const QString absent = path(QStringLiteral("absent"));
        QTest::newRow("folder missing") << absent + QStringLiteral("/journal.pdf") << "pdf"
                                        << QStringLiteral("le dossier %1 n’existe pas.").arg(absent);
        // The output is the temporary folder itself, which exists. The message must not depend on
        // the format, so the workbook row below expects the same text.
        QTest::newRow("a folder") << m_folder.path() << "pdf"
                                  << "c’est un dossier, pas un fichier.";
        QTest::newRow("a folder, as a workbook") << m_folder.path() << "xlsx"
                                                 << "c’est un dossier, pas un fichier.";
    }

    // The reason is the program's own French text, not the system's.
    void unwritableOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        const ExportRun result =
            run({QStringLiteral("journal"), QStringLiteral("--from"), isoDay(-1), QStringLiteral("--to"), isoDay(0),
                 QStringLiteral("--format"), format, QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.lastLine(), QStringLiteral("Impossible d’écrire %1 : %2").arg(output, reason));
        // Not QFile::exists(), because in two of the rows the output is a folder that does exist
        // and must stay.
        QVERIFY(!QFileInfo(output).isFile());
    }

    // Like the other reports, the voucher reads the company block before
    // anything else, and once.
    void voucherReadsTheCompanyBlockFirst()
    {
        testsupport::LocalHttpServer server;
        // Called before localSession, which needs the server to be listening. The server then
        // answers while run() turns its event loop.
        servePayment(server, QStringLiteral("Règlement"));
        const QString output = path(QStringLiteral("piece-locale.pdf"));
        const ExportRun result = run(voucherOfThePayment(output, QStringLiteral("pdf")), localSession(server));
        QVERIFY2(result.finished, qPrintable(result.errLines.join(QLatin1Char('\n'))));
        QVERIFY2(result.exitCode == 0, qPrintable(result.errLines.join(QLatin1Char('\n'))));
        // first() may not be called on an empty list, and an empty one would mean that the program
        // never reached this server.
        QVERIFY(!server.requests().isEmpty());
        QCOMPARE(server.requests().first().path, QStringLiteral("/api/v1/caisse/meta"));
        QCOMPARE(server.count("GET", QStringLiteral("/api/v1/caisse/meta")), 1);
        // Shows that the company block was printed and not merely requested.
        QVERIFY(pdfText(output).contains(QStringLiteral("Quincaillerie du Plateau")));
        QFile::remove(output);
    }

    // A label a spreadsheet cell cannot hold fails the workbook with a French
    // reason, and no file is written.
    void workbookFailureInFrench()
    {
        testsupport::LocalHttpServer server;
        // 40 000 characters exceed the 32 767 that an Excel cell can hold, so the reading succeeds
        // and the writing of the workbook fails.
        servePayment(server, QString(40'000, QLatin1Char('x')));
        const QString output = path(QStringLiteral("piece-longue.xlsx"));
        const ExportRun result = run(voucherOfThePayment(output, QStringLiteral("xlsx")), localSession(server));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        // The expected text names the limit and not the movement; the exit code is 1 because the
        // command line itself was correct.
        QCOMPARE(result.lastLine(),
                 QStringLiteral("Export Excel impossible : un texte dépasse les 32 767 caractères "
                                "qu’une cellule peut contenir."));
        QVERIFY(!QFile::exists(output));
    }

    // Last: the server goes away. The file of the previous run stays as it
    // was and the failure reads as the application would show it.
    void serverGone()
    {
        const QString output = path(QStringLiteral("nuit.pdf"));
        {
            // Stands for the export of the night before. Its text differs from any real report, so
            // even a successful rewrite would show.
            QFile previous(output);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("%PDF-1.4 export de la veille");
        }
        // Cannot be undone: from here on neither m_api nor the program reaches the sandbox, so a
        // test that needs it must be declared above.
        m_sandbox->kill();
        QString expected;
        // The same failure is provoked in this process to learn its wording, since the text of a
        // refused connection is not fixed here. Without an exception `expected` stays empty and
        // the check below fails.
        try {
            testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/meta")));
        } catch (const CashError& error) {
            expected = clean(error);
        }
        QVERIFY(!expected.isEmpty());

        const ExportRun result = run({QStringLiteral("journal"), QStringLiteral("--from"), isoDay(-7),
                                      QStringLiteral("--to"), isoDay(0), QStringLiteral("--output"), output});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.lastLine(), expected);
        // Compared byte for byte: the program may not empty or truncate the old file before it has
        // something to put in its place.
        QCOMPARE(contentOf(output), QByteArray("%PDF-1.4 export de la veille"));
        // A temporary file whose name starts with "nuit" would appear as a second entry.
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("nuit*")}, QDir::Files),
                 QStringList{QStringLiteral("nuit.pdf")});
    }
};

// Creates a QCoreApplication, which gives the event loop that run() and the local server need
// without asking for a display.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
