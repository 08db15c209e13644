#pragma once

#include "ui/icons.h"
#include "ui/pressable.h"

namespace ledravine::ui {

// A pill-shaped chip the user presses to choose something: a detected bridge
// on the login screen, a filter. Not checkable by default (it only emits
// clicked()); once checkable it shows a check mark while checked, as a
// Material filter chip does.
class ChoiceChip final : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceChip)

public:
    explicit ChoiceChip(const QString& text, Icon icon = icons::none, QWidget* parent = nullptr);
    ~ChoiceChip() override;

    Icon leadingIcon() const { return m_icon; }
    void setLeadingIcon(Icon icon);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;

private:
    Icon shownIcon() const;

    Icon m_icon;
};

}  // namespace ledravine::ui
