/*
 * Parks the focus on m_root when work starts and gives it back when work ends, each time only if
 * the focus lies within that root.
 */
#include "ui/busy_focus.h"

#include <QApplication>

namespace ledravine::ui {

namespace {

bool canTakeFocus(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

}  // namespace

BusyFocus::BusyFocus(QWidget* root, QWidget* fallback)
    : m_root(root)
    , m_fallback(fallback)
{
}

void BusyFocus::setBusy(bool busy)
{
    // A repeated call must stop here: a second setBusy(true) would find the focus on m_root and
    // store that in m_before, losing the control to return to.
    if (busy == m_busy || !m_root)
        return;
    m_busy = busy;
    QWidget* focused = QApplication::focusWidget();
    const bool focusInside = focused && (focused == m_root || m_root->isAncestorOf(focused));
    if (busy) {
        m_before = focusInside ? focused : nullptr;
        if (focusInside)
            m_root->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Only take the focus back when it is still ours to give.
    if (!focusInside)
        return;
    QWidget* target = canTakeFocus(m_before) ? m_before.data() : m_fallback.data();
    if (canTakeFocus(target))
        target->setFocus(Qt::OtherFocusReason);
}

}  // namespace ledravine::ui
