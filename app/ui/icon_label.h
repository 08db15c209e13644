#pragma once

#include "ui/icons.h"

#include <QWidget>

namespace ledravine::ui {

// A decorative icon at a fixed size, for rows and banners. It takes no focus
// and has no accessible name of its own: the text beside it says the meaning.
class IconLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLabel)

public:
    explicit IconLabel(Icon icon, int pixelSize = 24, const QColor& color = QColor(), QWidget* parent = nullptr);
    ~IconLabel() override;

    Icon icon() const { return m_icon; }
    void setIcon(Icon icon);
    // An invalid colour means the theme's navy.
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    int m_pixelSize;
    QColor m_color;
};

}  // namespace ledravine::ui
