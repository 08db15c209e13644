#pragma once

#include <QtGlobal>

class QWidget;

// The application's entry point, called by the host once its QApplication
// exists: creates the one CashApi, waits for the stored session, and returns
// the root widget (the frame) for the host's window, or null when the toolkit
// is not up. The program's arguments after its name come in UTF-8; the
// application takes none.
extern "C" Q_DECL_EXPORT QWidget* ledravine_start(int argc, const char* const* argv);
