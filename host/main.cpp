#include "host_window.h"
#include "ledravine_version.h"

#ifdef Q_OS_WIN
#include "windows/windows_host.h"
#endif

#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

#if defined(Q_OS_LINUX)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using StartFunction = QWidget* (*)(int argc, const char* const* argv);

int fail(const QString& message)
{
    QTextStream(stderr) << "ledravine: " << message << '\n';
    return 1;
}

// Without a display the toolkit would abort with its own message: say why in
// one line instead. Only where the window goes to an X display, the platform
// named in QT_QPA_PLATFORM ("xcb", often set on Wayland desktops) or the
// default one when neither it nor a Wayland display is set; nothing when the
// display looks usable.
class DisplayCheck final
{
public:
    DisplayCheck()
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        // "xcb" may carry options after a colon ("xcb:nograb").
        const bool namedX = platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("xcb");
        if (!namedX && (!platform.isEmpty() || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
            return;
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            m_problem = namedX ? QStringLiteral("aucun écran où ouvrir la fenêtre (QT_QPA_PLATFORM vaut xcb et DISPLAY "
                                                "n’est pas défini)")
                               : QStringLiteral("aucun écran où ouvrir la fenêtre (DISPLAY et WAYLAND_DISPLAY ne "
                                                "sont pas définis)");
            return;
        }
        // An X display that is named but does not answer: asked the way the
        // toolkit will ask, through libxcb, loaded only for this.
        using Connect = void* (*)(const char*, int*);
        using HasError = int (*)(void*);
        m_xcb.setFileNameAndVersion(QStringLiteral("xcb"), 1);
        const auto connect = reinterpret_cast<Connect>(m_xcb.resolve("xcb_connect"));
        const auto hasError = reinterpret_cast<HasError>(m_xcb.resolve("xcb_connection_has_error"));
        m_disconnect = reinterpret_cast<Disconnect>(m_xcb.resolve("xcb_disconnect"));
        if (!connect || !hasError || !m_disconnect)
            return;
        m_connection = connect(nullptr, nullptr);
        if (hasError(m_connection) != 0)
            m_problem = QStringLiteral("impossible de joindre l’écran %1").arg(qEnvironmentVariable("DISPLAY"));
#endif
    }
    ~DisplayCheck()
    {
        release();
    }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    QString problem() const
    {
        return m_problem;
    }

    // Closes the probe's connection. Called once the toolkit holds its own: an
    // X server left without clients resets itself, and the toolkit's
    // connection would wait for that (some 70 ms on Xvfb).
    void release()
    {
        if (m_connection)
            m_disconnect(m_connection);
        m_connection = nullptr;
    }

private:
    using Disconnect = void (*)(void*);
    QLibrary m_xcb;
    Disconnect m_disconnect = nullptr;
    void* m_connection = nullptr;
    QString m_problem;
};

// The directory of this program, known before the toolkit starts (the
// toolkit's own answer needs it running).
QString programDirectory()
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(ledravine::host::windows::executableDirectory());
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#endif
}

// Loading the application library and reading the system's font
// configuration take about as long as the toolkit's start (its connection to
// the display, its platform plugin), and need neither: they run on a second
// thread meanwhile. The library is only used once that thread is done.
class EarlyLoad final
{
public:
    explicit EarlyLoad(const QString& libraryPath)
        : m_library(libraryPath)
        , m_thread([this] {
            m_library.load();
#if defined(Q_OS_LINUX)
            // The toolkit reads the same configuration at its first text.
            FcInit();
#endif
        })
    {
    }
    ~EarlyLoad()
    {
        wait();
    }
    EarlyLoad(const EarlyLoad&) = delete;
    EarlyLoad& operator=(const EarlyLoad&) = delete;

    QLibrary& library()
    {
        wait();
        return m_library;
    }

private:
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QLibrary m_library;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // Messages reach the console the program was started from.
    ledravine::host::windows::attachConsole();
    const ledravine::host::windows::ComApartment com;
    // The arguments after the program name, in UTF-8 (argv is in the ANSI
    // code page on Windows).
    const std::vector<std::string> arguments = ledravine::host::windows::commandLineArguments();
#else
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
#endif
    std::vector<const char*> entryArguments;
    entryArguments.reserve(arguments.size());
    for (const std::string& argument : arguments)
        entryArguments.push_back(argument.c_str());
    // The application lives in data/ beside the program, never on a search
    // path, so no other library of the same name can be picked up.
    EarlyLoad early(programDirectory() + QStringLiteral("/data/app"));
    DisplayCheck display;
    if (const QString problem = display.problem(); !problem.isEmpty())
        return fail(problem);
    QApplication application(argc, argv);
    display.release();
    QApplication::setOrganizationName(QStringLiteral("LEDRAVINE"));
    QApplication::setApplicationName(QStringLiteral("ledravine"));
    QApplication::setApplicationVersion(QStringLiteral(LEDRAVINE_VERSION_TEXT));

    QLibrary& library = early.library();
    if (!library.isLoaded())
        return fail(QStringLiteral("impossible de charger l’application : %1").arg(library.errorString()));
    const auto start = reinterpret_cast<StartFunction>(library.resolve("ledravine_start"));
    if (!start)
        return fail(QStringLiteral("la bibliothèque de l’application n’a pas de point d’entrée"));
    QWidget* content = start(int(entryArguments.size()), entryArguments.data());
    if (!content)
        return fail(QStringLiteral("l’application n’a pas pu démarrer"));

    ledravine::host::HostWindow window(content);
    window.showWhenDrawn();
    return application.exec();
}
