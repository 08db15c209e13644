#pragma once

#include "ui/icons.h"

#include <QColor>
#include <QWidget>

namespace ledravine::ui {

// A tinted tile that shows one key figure: its icon, the figure in large
// bold condensed type, and what it is. The tile takes the width its layout
// gives it. Its accessible name reads the label then the figure.
class FigureTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FigureTile)

public:
    // tint: the tile's light background; accent: the icon's colour.
    FigureTile(Icon icon, const QString& label, const QColor& tint, const QColor& accent, QWidget* parent = nullptr);
    ~FigureTile() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString figure() const { return m_figure; }
    void setFigure(const QString& figure);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleName();

    Icon m_icon;
    QString m_label;
    QString m_figure;
    QColor m_tint;
    QColor m_accent;
};

}  // namespace ledravine::ui
