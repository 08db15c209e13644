#pragma once

#include <QWidget>

class QVariantAnimation;

namespace ledravine::ui {

// The thin indeterminate bar shown across the width while data loads: a
// light track with a blue segment that sweeps across while the bar is shown.
class LinearProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinearProgress)

public:
    // thickness in units (2 under the top bar).
    explicit LinearProgress(int thickness = 2, QWidget* parent = nullptr);
    ~LinearProgress() override;

    // True while shown: the animation runs only then.
    bool isRunning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_thickness;
    QVariantAnimation* m_animation;
};

}  // namespace ledravine::ui
