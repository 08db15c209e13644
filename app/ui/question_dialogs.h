#pragma once

#include "seams/questions.h"

class QWidget;

namespace ledravine::ui {

// The questions of the operations as dialogs drawn in `host`'s window. A
// dialog whose host is gone answers no (or nothing).

// Title, text, then the no button and the main yes button.
Confirmer confirmerOver(QWidget* host);

// Title, the optional tinted notice, a one-line field focused at opening,
// then the back button and the main confirm button, which answers the text
// exactly as typed.
TextAsker textAskerOver(QWidget* host);

}  // namespace ledravine::ui
