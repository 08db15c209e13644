#include "host_window.h"

#ifdef Q_OS_WIN
#include "windows/windows_host.h"
#endif

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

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
    show();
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

bool HostWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && m_waitingForFrame) {
        m_waitingForFrame = false;
        // The whole tree is painted and flushed in the same pass as this
        // window's own paint: uncover it right after.
        QTimer::singleShot(0, this, [this] {
            m_drawn = true;
            setWindowOpacity(1.0);
        });
    }
    return handled;
}

}  // namespace ledravine::host
