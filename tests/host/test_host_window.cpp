#include "host_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// The scale the test runs at (CTest runs it at 1 and at 1.5).
double scaleFactor()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

struct HostRun
{
    int exitCode = -1;
    bool crashed = false;
    QStringList errorLines;
};

HostRun runHost(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    process.waitForFinished(30000);
    HostRun run;
    run.exitCode = process.exitCode();
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.errorLines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Qt's own notices about the runtime folder are not ours.
    run.errorLines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths:")); });
    return run;
}

// A content that tells when it is shown and whether it has been painted.
class PaintWatcher final : public QLabel
{
public:
    PaintWatcher()
        : QLabel(QStringLiteral("contenu"))
    {
    }

    std::function<void()> onShow;
    bool painted = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        if (onShow)
            onShow();
    }
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        painted = true;
    }
};

}  // namespace

// The desktop window host: the window's size and place at the monitor's
// scale, no window seen before its first frame, and how the program ends
// when it cannot open its window.
class TestHostWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeAndPlaceFollowTheScale()
    {
        ledravine::host::HostWindow window(new QLabel(QStringLiteral("contenu")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double scale = scaleFactor();
        QCOMPARE(window.windowTitle(), QStringLiteral("LEDRAVINE"));
        QCOMPARE(window.geometry(), QRect(10, 10, 1280, 720));
        QCOMPARE(window.windowHandle()->devicePixelRatio(), scale);
        // In device pixels: 1920 × 1080 at (15, 15) at 150 %.
        const QRectF pixels(QPointF(window.geometry().topLeft()) * scale, QSizeF(window.geometry().size()) * scale);
        QCOMPARE(pixels.toRect(),
                 QRect(qRound(10 * scale), qRound(10 * scale), qRound(1280 * scale), qRound(720 * scale)));
    }

    // The window is transparent until its first frame is painted, also when
    // an opaque content covers it whole (the window itself gets no paint).
    void notSeenBeforeItsFirstFrame_data()
    {
        QTest::addColumn<bool>("opaqueContent");
        QTest::newRow("label") << false;
        QTest::newRow("opaque content") << true;
    }

    void notSeenBeforeItsFirstFrame()
    {
        QFETCH(bool, opaqueContent);
        auto* content = new QLabel(QStringLiteral("contenu"));
        content->setAutoFillBackground(opaqueContent);
        content->setAttribute(Qt::WA_OpaquePaintEvent, opaqueContent);
        ledravine::host::HostWindow window(content);
        window.showWhenDrawn();
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowOpacity(), 0.0);
        QVERIFY(!window.drawn());
        QTRY_VERIFY(window.drawn());
        QCOMPARE(window.windowOpacity(), 1.0);
    }

    // Work the screens queued before the first paint (layouts, data) runs
    // after the window is uncovered: the frame is on screen without waiting
    // for it.
    void uncoveredAheadOfQueuedWork()
    {
        auto* content = new PaintWatcher;
        ledravine::host::HostWindow window(content);
        bool checked = false;
        bool drawnThen = false;
        // Queued from the content's show, before any paint, and queued again
        // until the content has been painted.
        std::function<void()> check = [&] {
            if (!content->painted) {
                QMetaObject::invokeMethod(content, check, Qt::QueuedConnection);
                return;
            }
            checked = true;
            drawnThen = window.drawn();
        };
        content->onShow = [&] { QMetaObject::invokeMethod(content, check, Qt::QueuedConnection); };
        window.showWhenDrawn();
        QTRY_VERIFY(checked);
        QVERIFY(drawnThen);
    }

    void closingTheWindowEndsWithZero()
    {
        auto* window = new ledravine::host::HostWindow(new QLabel(QStringLiteral("contenu")));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showWhenDrawn();
        QTimer::singleShot(200, window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
    }

    void programWithoutItsApplicationEndsWithOne()
    {
        // The program alone in a folder: no data/app beside it.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("ledravine"));
        QVERIFY(QFile::copy(QStringLiteral(LEDRAVINE_HOST_PATH), program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const HostRun run = runHost(program, environment);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errorLines.size(), 1);
        QVERIFY2(run.errorLines.first().startsWith(QStringLiteral("ledravine: impossible de charger l’application : ")),
                 qPrintable(run.errorLines.join(QLatin1Char('\n'))));
    }

    void programWithoutDisplayEndsWithOne_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("said");
        const QString noDisplay = QStringLiteral(
            "ledravine: aucun écran où ouvrir la fenêtre (DISPLAY et WAYLAND_DISPLAY ne sont pas définis)");
        const QString noXDisplay = QStringLiteral(
            "ledravine: aucun écran où ouvrir la fenêtre (QT_QPA_PLATFORM vaut xcb et DISPLAY n’est pas défini)");
        const QString unanswered = QStringLiteral("ledravine: impossible de joindre l’écran :4242");
        QTest::newRow("no display named") << QString() << QString() << noDisplay;
        QTest::newRow("a display that does not answer") << QString() << ":4242" << unanswered;
        // Set on many Wayland desktops; the toolkit would abort.
        QTest::newRow("xcb without a display") << "xcb" << QString() << noXDisplay;
        QTest::newRow("xcb with options, display unanswered") << "xcb:nograb"
                                                              << ":4242" << unanswered;
    }

    void programWithoutDisplayEndsWithOne()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, said);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty()) {
            // As on a Wayland desktop where X is asked for by name.
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        }
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        const HostRun run = runHost(QStringLiteral(LEDRAVINE_HOST_PATH), environment);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errorLines, QStringList{said});
    }
};

QTEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
