#pragma once

#include "ui/icons.h"

#include <QColor>
#include <QWidget>

namespace ledravine::ui {

// An icon on a coloured disc or rounded square: the entry/exit mark of a
// movement card, the kind of a new entry, the cash-register tile of the top
// bar and of the login screen.
class Badge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Badge)

public:
    enum class Shape { Circle, Square };

    Badge(Icon icon, const QColor& background, const QColor& foreground, int size = 40, Shape shape = Shape::Circle,
          QWidget* parent = nullptr);
    ~Badge() override;

    Icon icon() const { return m_icon; }
    void setIcon(Icon icon);
    void setColors(const QColor& background, const QColor& foreground);
    QColor background() const { return m_background; }
    Shape shape() const { return m_shape; }

    QSize sizeHint() const override;

    // The same drawing for delegates that paint badges without a widget; the
    // icon takes about 55 % of the badge.
    static void paint(QPainter& painter, const QRectF& rect, Icon icon, const QColor& background,
                      const QColor& foreground, Shape shape = Shape::Circle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_background;
    QColor m_foreground;
    int m_size;
    Shape m_shape;
};

}  // namespace ledravine::ui
