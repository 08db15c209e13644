#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QTimer;

namespace ledravine::ui {

// The transient message bar: a dark rounded bar at the bottom centre of its
// host that shows one message for a while, then hides. A new message
// replaces the one shown and starts its own display time. The bar follows
// the host when it is resized and lets clicks beside it through.
class Snackbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Snackbar)

public:
    static constexpr std::chrono::milliseconds kDefaultDisplayTime{4000};

    // host: the widget the bar floats over (usually the page); it owns the bar.
    explicit Snackbar(QWidget* host);
    ~Snackbar() override;

    // Shows message for displayTime, then hides.
    void showMessage(const QString& message, std::chrono::milliseconds displayTime = kDefaultDisplayTime);
    QString message() const;
    // The display time of the message shown last.
    std::chrono::milliseconds displayTime() const { return m_displayTime; }

    // Keeps the bar this far above the host's bottom edge (for example above
    // a bottom navigation bar); 16 by default.
    void setBottomOffset(int offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_text;
    QTimer* m_timer;
    std::chrono::milliseconds m_displayTime = kDefaultDisplayTime;
    int m_bottomOffset = 16;
};

}  // namespace ledravine::ui
