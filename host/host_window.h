#pragma once

#include <QWidget>

namespace ledravine::host {

// The main window: titled "LEDRAVINE", 1280 × 720 logical units at (10, 10),
// filled by the application's root widget.
class HostWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    explicit HostWindow(QWidget* content);
};

}  // namespace ledravine::host
