#pragma once

#include "ui/pressable.h"

class QVariantAnimation;

namespace ledravine::ui {

// A Material 3 on/off switch. It is a checkable button: toggled(bool) says
// the new value, whether the user clicked, pressed Space/Enter or the owner
// called setChecked(). Give it an accessible name (the title of its row)
// since it shows no text of its own.
class Switch final : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Switch)

public:
    explicit Switch(const QString& accessibleName = {}, QWidget* parent = nullptr);
    ~Switch() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation* m_slide;  // 0 = off position, 1 = on position
};

}  // namespace ledravine::ui
