#pragma once

#include <QEvent>
#include <QWidget>

namespace ledravine::host {

// The main window: titled "LEDRAVINE", 1280 × 720 logical units at (10, 10)
// (Qt scales them to the monitor's DPI), filled by the application's root
// widget.
class HostWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    explicit HostWindow(QWidget* content);

    // Shows the window transparent and makes it opaque once its first frame
    // is drawn, so that no blank or half-drawn window is ever seen (where
    // the window system supports transparency).
    void showWhenDrawn();

    // The first frame has been drawn.
    bool drawn() const { return m_drawn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
#ifdef Q_OS_WIN
    // The title bar follows the system's light or dark setting, again when
    // the user changes it.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    // Posted once the first frame is drawn.
    static QEvent::Type frameDrawnEvent();

    bool m_waitingForFrame = false;
    bool m_drawn = false;
};

}  // namespace ledravine::host
