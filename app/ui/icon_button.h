#pragma once

#include "ui/icons.h"
#include "ui/pressable.h"

namespace ledravine::ui {

// A round 40-unit button (48 with its focus margin) showing one icon. Its tooltip is also its
// accessible name, so a screen reader says what the bare icon means.
class IconButton final : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconButton)

public:
    IconButton(Icon icon, const QString& toolTip, QWidget* parent = nullptr);
    ~IconButton() override;

    Icon glyph() const { return m_icon; }
    void setGlyph(Icon icon);
    // Navy by default; the disabled look is derived from it.
    void setIconColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
};

}  // namespace ledravine::ui
