#pragma once

#include <QtGlobal>

class QWidget;

// The application's entry point, called by the host once its QApplication
// exists: creates the one CashApi, waits for the stored session, and returns
// the root widget (the frame) for the host's window, or null when the toolkit
// is not up.
extern "C" Q_DECL_EXPORT QWidget* ledravine_start();
