#pragma once

#include "ui/navigation_control.h"

namespace ledravine::ui {

// The navigation of narrow windows: an 80-unit bar at the bottom with every
// destination's icon over its short label, sharing the width evenly.
class BottomNavigationBar final : public NavigationControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomNavigationBar)

public:
    explicit BottomNavigationBar(QWidget* parent = nullptr);
    ~BottomNavigationBar() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ledravine::ui
