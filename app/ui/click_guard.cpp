#include "ui/click_guard.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

namespace ledravine::ui {

ClickGuard::ClickGuard(QApplication& application)
    : QObject(&application)
{
    application.installEventFilter(this);
}

ClickGuard::~ClickGuard() = default;

bool ClickGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // A spontaneous change is the window system's (a minimised window
        // coming back): no click of the user's made it.
        if (!event->spontaneous() && qobject_cast<QDialog*>(watched)) {
            m_armed = m_lastClick != 0;
            m_armedAfter = m_lastClick;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Seen twice for a real click, at its window and at the widget the
        // window hands it to: eaten at the first, it never reaches the second.
        if (swallows(static_cast<const QMouseEvent&>(*event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ClickGuard::swallows(const QMouseEvent& event)
{
    if (event.type() == QEvent::MouseMove)
        return (event.buttons() & m_eaten) != Qt::NoButton;
    const quint64 time = event.timestamp();
    if (time == 0)
        return false;
    m_lastClick = time;
    if (event.type() == QEvent::MouseButtonRelease) {
        if (!(m_eaten & event.button()))
            return false;
        m_eaten &= ~event.button();
        return true;
    }
    // Unsigned: an earlier time, from another clock, is far from the click.
    if (m_armed && time - m_armedAfter < quint64(QApplication::doubleClickInterval())) {
        m_eaten |= event.button();
        return true;
    }
    m_armed = false;
    return false;
}

}  // namespace ledravine::ui
