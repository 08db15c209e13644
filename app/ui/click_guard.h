#pragma once

#include <QObject>

class QApplication;
class QMouseEvent;

namespace ledravine::ui {

// Keeps the rest of a click from going through a dialog that appears or goes
// away under the pointer: the second click of the double click that opened a
// dialog does not press the button now under it, and the second click of the
// one that closed a dialog does not open what the dialog uncovered.
//
// Installed once on the application, which owns it, it notes the time of
// every mouse press and release. When a dialog (ours or one Qt draws, such as
// the save dialog) is shown or hidden by the program, the next presses
// anywhere in the application that come within the double-click interval of
// the last press or release before that moment are eaten, each with its
// double click, drag and release; the first press later than that ends the
// guard. A click already under way when the dialog changed needs nothing: Qt
// gives its release to the widget that took its press. Times are those the
// events carry, the clock Qt measures double clicks on (and QTest spaces
// separate clicks on); an event without a time is let through.
class ClickGuard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickGuard)

public:
    explicit ClickGuard(QApplication& application);
    ~ClickGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether to eat this press, release, double click or drag.
    bool swallows(const QMouseEvent& event);

    // The time of the last press or release seen, 0 before the first.
    quint64 m_lastClick = 0;
    // While armed, the time of the click that the presses to eat follow.
    quint64 m_armedAfter = 0;
    bool m_armed = false;
    // Buttons whose press was eaten: their drag and release go too.
    Qt::MouseButtons m_eaten;
};

}  // namespace ledravine::ui
