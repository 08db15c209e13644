#include "host_window.h"

#ifdef Q_OS_WIN
#include "windows/windows_host.h"
#endif

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <cstdio>

namespace ledravine::host {

HostWindow::HostWindow(QWidget* content)
{
    setWindowTitle(QStringLiteral("LEDRAVINE"));
    setAccessibleName(QStringLiteral("LEDRAVINE"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Logical units: Qt scales them to the monitor's DPI.
    setGeometry(10, 10, 1280, 720);
    setMinimumSize(360, 480);
}

void HostWindow::showWhenDrawn()
{
    m_waitingForFrame = true;
    setWindowOpacity(0.0);
#ifdef Q_OS_WIN
    windows::applyTitleBarTheme(reinterpret_cast<HWND>(winId()));
#endif
    // The first paint of any widget of this window: the window itself gets
    // none when its content covers it.
    QCoreApplication::instance()->installEventFilter(this);
    show();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_waitingForFrame && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        m_waitingForFrame = false;
        QCoreApplication::instance()->removeEventFilter(this);
        // The whole tree is painted and flushed in the same pass as this
        // first paint: the window is uncovered as soon as that pass returns,
        // ahead of whatever else the screens have queued meanwhile (work
        // that may wait for the display server, which is still taking the
        // frame).
        QCoreApplication::postEvent(this, new QEvent(frameDrawnEvent()), Qt::HighEventPriority);
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::customEvent(QEvent* event)
{
    if (event->type() != frameDrawnEvent()) {
        QWidget::customEvent(event);
        return;
    }
    m_drawn = true;
    setWindowOpacity(1.0);
    // For the start-up benchmark, which times the program from its start to
    // this line.
    if (qEnvironmentVariableIsSet("LEDRAVINE_REPORT_FIRST_FRAME"))
        std::fprintf(stderr, "ledravine: first frame drawn\n");
}

QEvent::Type HostWindow::frameDrawnEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

#ifdef Q_OS_WIN
bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* windowMessage = static_cast<const MSG*>(message);
    if (windowMessage->message == WM_DWMCOLORIZATIONCOLORCHANGED || windowMessage->message == WM_SETTINGCHANGE
        || windowMessage->message == WM_THEMECHANGED)
        windows::applyTitleBarTheme(windowMessage->hwnd);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

}  // namespace ledravine::host
