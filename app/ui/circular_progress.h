#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace ledravine::ui {

// A small indeterminate spinner: an arc that turns while the widget is shown.
// Used in place of a button's icon while its work runs, and alone for a page
// that is loading.
class CircularProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CircularProgress)

public:
    // diameter in units; the stroke is about a tenth of it.
    explicit CircularProgress(int diameter = 20, QWidget* parent = nullptr);
    ~CircularProgress() override;

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    int diameter() const { return m_diameter; }
    // True while shown: the animation runs only then.
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    QVariantAnimation* m_animation;
};

}  // namespace ledravine::ui
