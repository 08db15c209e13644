#pragma once

#include "seams/choosers.h"

class QWidget;

namespace ledravine::ui {

// The day picker (DatePickerDialog) opened over `host`, offering first..last.
// Answers nothing when the user dismisses it or `host` is gone.
DateChooser dayChooserOver(QWidget* host);

// The period picker (DateRangePickerDialog) opened over `host`, likewise.
RangeChooser rangeChooserOver(QWidget* host);

}  // namespace ledravine::ui
