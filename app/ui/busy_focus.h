#pragma once

#include <QPointer>
#include <QWidget>

namespace ledravine::ui {

// Keeps the keyboard focus safe while a form is busy. The button that starts
// a save is disabled while it runs, and Qt would hand its focus to the next
// control, such as a close cross that Enter would then press, throwing the
// form away. While busy the focus rests on `root` itself, where no key does
// anything; when the work ends it returns to the control that had it, or to
// `fallback` when that control is gone, hidden or disabled.
class BusyFocus final
{
public:
    BusyFocus(QWidget* root, QWidget* fallback);

    // Call with every change of the form's busy flag.
    void setBusy(bool busy);

private:
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_fallback;
    QPointer<QWidget> m_before;
    bool m_busy = false;
};

}  // namespace ledravine::ui
