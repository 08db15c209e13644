#include "host_window.h"

#include <QVBoxLayout>

namespace ledravine::host {

HostWindow::HostWindow(QWidget* content)
{
    setWindowTitle(QStringLiteral("LEDRAVINE"));
    setAccessibleName(QStringLiteral("LEDRAVINE"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Logical units: Qt scales them to the monitor's DPI.
    setGeometry(10, 10, 1280, 720);
    setMinimumSize(360, 480);
}

}  // namespace ledravine::host
