#pragma once

#include "ui/navigation_control.h"

namespace ledravine::ui {

// The vertical navigation at the left of wide windows. Icons only (80 wide,
// the label as tooltip) or extended (about 264 wide, labels beside the
// icons). The selected destination sits on a pill-shaped indicator.
class NavigationRail final : public NavigationControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationRail)

public:
    explicit NavigationRail(QWidget* parent = nullptr);
    ~NavigationRail() override;

    bool isExtended() const { return itemLayout() == NavigationItem::Layout::RailExtended; }
    void setExtended(bool extended);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ledravine::ui
